// Exchange refusals as the real library words them, read back into the exchange's own text.
#include <gtest/gtest.h>

#include <QDir>

#include "CcxtTestSupport.h"
#include "services/brokers/ccxt/wrapper/CCXTErrors.h"
#include "services/brokers/ccxt/wrapper/CCXTWrapper.h"
#include "support/AsyncTestSupport.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// One exchange reply, fed through the library's error handling, and the plain text that
// CCXTErrors::plainMessage must read out of the resulting error.
struct RefusalCase {
    const char* exchange;  // the library's exchange id
    // Passed unchanged as the HTTP status to handleErrors; several cases refuse with 200, so only
    // the body shows the failure.
    int status;
    const char* body;      // the exchange's reply
    const char* words;     // what the trader reads
};

// Each case's reply goes through the exchange class's own error handling, which throws what
// its requests throw; the error's text arrives as the script bridge gives it.
const QString handleErrorsScript = QStringLiteral(R"JS(
return args.map((c) => {
  const exchange = new ccxt[c.exchange]();
  let response;
  try { response = JSON.parse(c.body); } catch (e) { response = undefined; }
  try {
    exchange.handleErrors(c.status, 'Bad Request', 'https://127.0.0.1/api', 'POST', {}, c.body, response, {}, '');
    return null;
  } catch (e) {
    return { errorClass: e.name, message: e.message };
  }
});
)JS");

// Loads the real library bundle from the npm folder, not the stub, so every error text below is
// the one the library itself builds.
TEST(CcxtRefusals, EachExchangesOwnWordsAreReadOutOfTheLibrarysError) {
    // The expected words show the rules under test: the exchange's message is kept, a trailing
    // space is dropped ("posSide error "), Kraken's "EOrder:" style prefixes are cut, and two
    // Kraken errors are joined with "; ".
    const RefusalCase cases[] = {
        {"okx", 200,
         R"({"code":"1","data":[{"clOrdId":"a1","ordId":"","sCode":"51008","sMsg":"Order failed. Insufficient USDT balance in account.","tag":""}],"msg":"All operations failed"})",
         "Order failed. Insufficient USDT balance in account."},
        {"okx", 401, R"({"msg":"Invalid OK-ACCESS-KEY","code":"50111"})", "Invalid OK-ACCESS-KEY"},
        {"myokx", 200, R"({"code":"51000","data":[],"msg":"Parameter posSide error "})", "Parameter posSide error"},
        {"kucoin", 200, R"({"code":"200004","msg":"Balance insufficient!"})", "Balance insufficient!"},
        {"bybit", 200,
         R"({"retCode":110007,"retMsg":"ab not enough for new order","result":{},"retExtInfo":{},"time":1700000000000})",
         "ab not enough for new order"},
        {"bitget", 400, R"({"code":"43012","msg":"Insufficient balance","requestTime":1700000000000,"data":null})",
         "Insufficient balance"},
        {"kraken", 200, R"({"error":["EOrder:Insufficient funds"]})", "Insufficient funds"},
        {"kraken", 200, R"({"error":["EGeneral:Invalid arguments:volume minimum not met","EOrder:Orders limit exceeded"]})",
         "Invalid arguments:volume minimum not met; Orders limit exceeded"},
        {"bitfinex", 500, R"(["error",10001,"Invalid order: not enough exchange balance for 0.1 BTCUSD at 30000"])",
         "Invalid order: not enough exchange balance for 0.1 BTCUSD at 30000"},
        {"bitfinex", 400, R"({"message":"apikey: invalid"})", "apikey: invalid"},
    };
    CCXTBridgeOptions options;
    // Requires the npm packages to be installed; without the file, initializeJSEngine cannot load
    // the library.
    options.bundlePath = QDir(npmDir()).filePath(QStringLiteral("node_modules/ccxt/dist/ccxt.browser.min.js"));
    // The full library bundle is large, so its startup is given 30 seconds.
    options.runtime.startupAllowance = 30000ms;
    // The script builds each case's exchange itself with `new ccxt[c.exchange]()`, so the id given
    // here does not choose the class that handles a case.
    CCXTWrapper wrapper(QStringLiteral("okx"), options);
    // The engine must be running before evaluate can be called.
    awaitTask(wrapper.initializeJSEngine());
    Json args = Json::array();
    // Only exchange, status and body go to the script; `words` stays on this side as the
    // expectation.
    for (const RefusalCase& c : cases) args.push_back({{"exchange", c.exchange}, {"status", c.status}, {"body", c.body}});
    // One evaluation covers every case; the script returns one entry per case, in order, with null
    // where handleErrors did not throw.
    const JsEvaluationResult thrown = awaitTask(wrapper.evaluate(handleErrorsScript, args));
    // isError means the script itself failed; a refusal comes back as an ordinary value, not as an
    // error.
    ASSERT_FALSE(thrown.isError) << thrown.text.toStdString();
    // Checked before indexing so that a short reply cannot be read past its end.
    ASSERT_EQ(thrown.value.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Json& error = thrown.value[i];
        // A null entry means handleErrors accepted the reply, so there is no message to read.
        ASSERT_TRUE(error.is_object()) << cases[i].exchange << ": the library let the reply pass";
        // Adds the "Eval failed: " prefix that a failed evaluation's text carries, so plainMessage
        // sees the same form it gets from the wrapper.
        const QString text = QStringLiteral("Eval failed: ") + QString::fromStdString(error["message"].get<std::string>());
        EXPECT_EQ(CCXTErrors::plainMessage(text), cases[i].words) << text.toStdString();
    }

    // Texts without a reply: Bitfinex's order status, and the library's own checks, which lose
    // only the bridge's words.
    EXPECT_EQ(CCXTErrors::plainMessage(
                  "Eval failed: bitfinex ERROR: Invalid order: minimum size for BTC/USD is 0.0002 (#undefined)"),
              "Invalid order: minimum size for BTC/USD is 0.0002");
    // Unlike the Bitfinex text above, this one keeps the exchange id; only the leading "Eval
    // failed: " is removed.
    EXPECT_EQ(CCXTErrors::plainMessage("Eval failed: okx amount of BTC/USDT must be greater than minimum amount precision of 1"),
              "okx amount of BTC/USDT must be greater than minimum amount precision of 1");
    // A reply without words of the exchange keeps the library's text.
    EXPECT_EQ(CCXTErrors::plainMessage(R"(Eval failed: okx {"code":"50011","msg":"","data":[]})"),
              R"(okx {"code":"50011","msg":"","data":[]})");
    // A text without the prefix and without a reply comes back unchanged.
    EXPECT_EQ(CCXTErrors::plainMessage("The script process did not answer"), "The script process did not answer");
}

}  // namespace
