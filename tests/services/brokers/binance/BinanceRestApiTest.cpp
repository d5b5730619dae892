/*
 * Tests the Binance REST layer: request signing, where the clock offset goes in signed requests,
 * how refusals map to messages, and the retry rules. `BinanceRest` builds a `BinanceSpotApi` over
 * the fixture's settings, clock and a shared `BinanceServerTime`. `connectApi` measures the
 * exchange's time once, and later signed requests subtract that offset from the clock.
 * `BinanceRelayed` sends the same API through a `SmartHttpClient` over a `CorsProxyHttpClient`.
 * This shows that signing, drift handling, Retry-After and error texts behave the same through the
 * relay. The last tests check the relay's own failures: health reports, notices and messages.
 */
#include "services/brokers/binance/BinanceRestApi.h"

#include <QUrlQuery>

#include "BinanceTestSupport.h"
#include "services/brokers/RelayFunctionsStandIn.h"
#include "core/http/CorsProxyHttpClient.h"
#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpErrors.h"
#include "core/result/ServerException.h"
#include "services/brokers/binance/BinanceSpotApi.h"

namespace zt {
namespace {

using test::BinanceStandIn;
using test::param;
using test::paramNames;

// The exchange's published signing example.
const QString docSecret = QStringLiteral("NhqMdurVZNhDcYAxH3XZu3Mcz5G0HFvS2l1XCnSvHtJF41MWplbaD0D1H7pFTf7v");

// Fixed parameters with an explicit timestamp and recvWindow, so the signature is deterministic.
// Only the symbol varies, which lets the same set be signed with ASCII and non-ASCII values.
WebHelper::Params docParams(const QString& symbol) {
    return {{QStringLiteral("symbol"), symbol},          {QStringLiteral("side"), QStringLiteral("BUY")},
            {QStringLiteral("type"), QStringLiteral("LIMIT")}, {QStringLiteral("timeInForce"), QStringLiteral("GTC")},
            {QStringLiteral("quantity"), QStringLiteral("1")}, {QStringLiteral("price"), QStringLiteral("0.1")},
            {QStringLiteral("recvWindow"), QStringLiteral("5000")},
            {QStringLiteral("timestamp"), QStringLiteral("1499827319559")}};
}

// `signedUrl` keeps the given parameter order and appends the signature as the last query item.
// The whole fully encoded URL is compared, not just the signature.
TEST(BinanceSigning, PublishedExamplesSignToTheirValues) {
    const QUrl plain = BinanceRestApi::signedUrl(QStringLiteral("https://api.binance.com"), QStringLiteral("/api/v3/order"),
                                                 docParams(QStringLiteral("LTCBTC")), docSecret);
    EXPECT_EQ(plain.toString(QUrl::FullyEncoded),
              QStringLiteral("https://api.binance.com/api/v3/order?symbol=LTCBTC&side=BUY&type=LIMIT&timeInForce=GTC"
                             "&quantity=1&price=0.1&recvWindow=5000&timestamp=1499827319559"
                             "&signature=c8db56825ae71d6d79447849e617115f4a920fa2acdcab2b053c4b2838bd6b71"));
    // Non-ASCII values are percent-encoded (UTF-8) and the encoded text is what is signed.
    const QUrl wide = BinanceRestApi::signedUrl(QStringLiteral("https://api.binance.com"), QStringLiteral("/api/v3/order"),
                                                docParams(QString::fromUtf8("１２３４５６")), docSecret);
    // The check uses the fully encoded form because that is the exact text the signature was
    // computed over.
    const QString text = wide.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(text.contains(QStringLiteral("symbol=%EF%BC%91%EF%BC%92%EF%BC%93%EF%BC%94%EF%BC%95%EF%BC%96&side=BUY")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("&signature=e1353ec6b14d888f1164ae9af8228a3dbd508bc82eb867db8ab6046442f33ef3")));
}

class BinanceRest : public test::BinanceFixture {
protected:
    // Shared with the API so the test can read the offset measured at connect time.
    std::shared_ptr<BinanceServerTime> serverTime = std::make_shared<BinanceServerTime>();
    std::unique_ptr<BinanceSpotApi> api;

    void SetUp() override {
        settings->apiKey = QString::fromLatin1(BinanceStandIn::apiKey);
        settings->apiSecret = QString::fromLatin1(BinanceStandIn::apiSecret);
        api = std::make_unique<BinanceSpotApi>(settings, clock, serverTime);
    }
    // With no client given, it connects through the fixture's direct `http` client.
    void connectApi(std::shared_ptr<HttpClient> client = {}) { run(api->connect(client ? client : http, settings)); }
};

TEST_F(BinanceRest, SignedRequestsPutTimestampAndWindowFirstAndTheSignatureLast) {
    // With the exchange 2500 ms behind, the measured difference is +2500. Signed timestamps then
    // become nowMs − 2500.
    exchange.drift = -2500;  // the exchange's clock is 2.5 s behind
    connectApi();
    ASSERT_EQ(serverTime->timestampDifference, 2500);
    run(api->httpGet(QStringLiteral("/api/v3/openOrders"), {{QStringLiteral("symbol"), QStringLiteral("BTC&USDT")}}, true));
    const auto call = exchange.callsTo(QStringLiteral("/api/v3/openOrders")).at(0);
    // timestamp and recvWindow go first, then the caller's parameters, and the signature is always
    // last.
    EXPECT_EQ(paramNames(call), (QStringList{"timestamp", "recvWindow", "symbol", "signature"}));
    EXPECT_EQ(param(call, "timestamp").toLongLong(), clock->nowMs() - 2500);
    EXPECT_EQ(param(call, "recvWindow"), QStringLiteral("50000"));
    // "&" in a value is encoded: it adds no parameter.
    EXPECT_EQ(param(call, "symbol"), QStringLiteral("BTC&USDT"));
    // 64 characters is a 32-byte digest written in hex.
    EXPECT_EQ(param(call, "signature").size(), 64);
    EXPECT_EQ(call.headers.contains({"X-MBX-APIKEY", BinanceStandIn::apiKey}), true);

    run(api->httpGet(QStringLiteral("/api/v3/exchangeInfo")));
    const auto unsignedCall = exchange.callsTo(QStringLiteral("/api/v3/exchangeInfo")).at(0);
    // An unsigned request adds no timestamp, window or signature, but still sends the API key
    // header.
    EXPECT_TRUE(unsignedCall.params.isEmpty());
    EXPECT_EQ(unsignedCall.headers.contains({"X-MBX-APIKEY", BinanceStandIn::apiKey}), true);

    // A second connection of the same process does not ask the time again.
    run(api->connect(http, settings));
    // The offset is already in the shared `serverTime`, so reconnecting does not ask /api/v3/time
    // again.
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/time")).size(), 1u);
}

TEST_F(BinanceRest, AnUnmeasuredOffsetSubtractsNothing) {
    // When the time request fails, the offset stays unset and signed timestamps use the local
    // clock exactly, rather than subtracting zero from a stale value.
    exchange.inject(QStringLiteral("GET /api/v3/time"), BinanceStandIn::json(404, {{"code", -1000}}));
    connectApi();
    EXPECT_FALSE(serverTime->timestampDifference.has_value());
    run(api->httpGet(QStringLiteral("/api/v3/account"), {}, true));
    EXPECT_EQ(param(exchange.callsTo(QStringLiteral("/api/v3/account")).at(0), "timestamp").toLongLong(), clock->nowMs());
}

// Known codes get fixed texts. -4020 prefixes the exchange's message with "New order rejected: ".
// -1013 uses its msg and falls back to "Unexpected error" without one. Bodies that are not JSON
// are named by status. A 429 with an empty body still reads as too many requests. A 418 puts its
// Retry-After seconds into the ban text.
TEST(BinanceErrors, RefusalsMapToTheirTexts) {
    struct Case {
        int status;
        QByteArray body;
        HttpHeaders headers;
        QString message;
    };
    const std::vector<Case> cases = {
        {400, R"({"code":-2242,"msg":"x"})", {}, "Invalid symbol."},
        {400, R"({"code":-2002,"msg":"x"})", {}, "Internal error, unable to process your request. Please try again."},
        {400, R"({"code":-2006})", {}, "Too many requests."},
        {400, R"({"code":-2030})", {}, "Too many new orders."},
        {400, R"({"code":-2222})", {}, "Precision is over the maximum defined for this asset."},
        {400, R"({"code":-2224})", {}, "No orders on book for symbol."},
        {400, R"({"code":-4022})", {}, "Cancel order rejected."},
        {400, R"({"code":-4026})", {}, "Order does not exist."},
        {400, R"({"code":-4020,"msg":"Account has insufficient balance."})", {},
         "New order rejected: Account has insufficient balance."},
        {400, R"({"code":-1013})", {}, "Unexpected error"},
        {400, R"({"code":-1013,"msg":"Filter failure: LOT_SIZE"})", {}, "Filter failure: LOT_SIZE"},
        {502, "<html>Bad gateway</html>", {}, "Binance answered with status 502"},
        {429, "", {}, "Too many requests."},
        {418, R"({"code":-1003,"msg":"Way too many requests; IP banned."})", {{"Retry-After", "120"}},
         "Binance has banned this address for 120 s after too many requests."},
    };
    // Every case must throw a ServerException. A case that passes is recorded as a failure, with
    // its body.
    for (const Case& c : cases) {
        try {
            BinanceRestApi::validateResponse(HttpResponse{c.status, c.headers, c.body});
            ADD_FAILURE() << c.body.toStdString() << " was accepted";
        } catch (const ServerException& e) {
            EXPECT_EQ(e.toString(), c.message) << c.body.toStdString();
        }
    }
    // A 200 with a JSON object body is accepted.
    EXPECT_NO_THROW(BinanceRestApi::validateResponse(HttpResponse{200, {}, "{}"}));
}

// The exchange's clock jumps after the offset was measured. The first signed call is refused, the
// time is measured again (2 time calls), and the call is resent once with a new timestamp. It
// therefore also gets a new signature.
TEST_F(BinanceRest, ClockDriftIsMeasuredAgainAndTheRequestRetried) {
    connectApi();
    exchange.drift = -30000;  // the exchange's clock moves 30 s back after the connection
    run(api->httpGet(QStringLiteral("/api/v3/account"), {}, true));
    const auto calls = exchange.callsTo(QStringLiteral("/api/v3/account"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/time")).size(), 2u);
    EXPECT_EQ(param(calls[1], "timestamp").toLongLong(), clock->nowMs() - 30000);
    EXPECT_NE(param(calls[0], "signature"), param(calls[1], "signature"));
}

// A drift that survives each new measurement stops after three sends, and the exchange's own
// refusal text is surfaced.
TEST_F(BinanceRest, LastingDriftFailsAfterThreeTriesWithTheExchangesMessage) {
    connectApi();
    exchange.lastingDrift = true;
    EXPECT_EQ(failureOf(api->httpPost(QStringLiteral("/api/v3/order"), {{"symbol", "BTCUSDT"}}, true)),
              QStringLiteral("Timestamp for this request is outside of the recvWindow."));
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/order")).size(), 3u);
}

// A 429 with Retry-After 30 fails the order with the exchange's message. It then blocks every
// request, including other paths, until 30 s pass. Blocked calls fail locally without being sent,
// and the message names the remaining wait.
TEST_F(BinanceRest, RetryAfterHoldsEveryRequestUntilItPasses) {
    connectApi();
    exchange.inject(QStringLiteral("POST /api/v3/order"),
                    BinanceStandIn::json(429, {{"code", -1003}, {"msg", "Too much request weight used."}}, {{"Retry-After", "30"}}));
    EXPECT_EQ(failureOf(api->httpPost(QStringLiteral("/api/v3/order"), {}, true)),
              QStringLiteral("Too much request weight used."));
    const size_t sent = exchange.calls().size();
    EXPECT_EQ(failureOf(api->httpGet(QStringLiteral("/api/v3/account"), {}, true)),
              QStringLiteral("Too many requests. Binance accepts requests again in 30 s."));
    EXPECT_EQ(exchange.calls().size(), sent);
    clock->advance(std::chrono::seconds(30));
    run(api->httpGet(QStringLiteral("/api/v3/account"), {}, true));
    EXPECT_EQ(exchange.calls().size(), sent + 1);

    // A 418 on an unsigned read: the ban text wins over any retry, and it names the 600 s wait.
    exchange.inject(QStringLiteral("GET /api/v3/exchangeInfo"),
                    BinanceStandIn::json(418, {{"code", -1003}, {"msg", "banned"}}, {{"Retry-After", "600"}}));
    // The stable client may try a read again; the ban's message names the wait.
    EXPECT_EQ(failureOf(api->httpGet(QStringLiteral("/api/v3/exchangeInfo"))),
              QStringLiteral("Binance has banned this address for 600 s after too many requests."));
}

// A read retried after a Retry-After longer than the receive window goes out signed for its
// own time, so the exchange takes it without a clock refusal.
TEST_F(BinanceRest, ARetriedReadIsSignedAgainForItsOwnTime) {
    // The 55 s Retry-After is longer than the receive window. The retried read must carry a
    // timestamp at least 55000 ms later and a fresh signature. It must not trigger another time
    // measurement.
    connectApi();
    exchange.inject(QStringLiteral("GET /api/v3/account"),
                    BinanceStandIn::json(429, {{"code", -1003}, {"msg", "Too much request weight used."}}, {{"Retry-After", "55"}}));
    EXPECT_EQ(run(api->httpGet(QStringLiteral("/api/v3/account"), {}, true)).statusCode, 200);
    const auto calls = exchange.callsTo(QStringLiteral("/api/v3/account"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_GE(param(calls[1], "timestamp").toLongLong() - param(calls[0], "timestamp").toLongLong(), 55000);
    EXPECT_NE(param(calls[0], "signature"), param(calls[1], "signature"));
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/time")).size(), 1u);
}

// A 503 on a POST order is sent only once, because the order may have been placed. The same 503 on
// a GET is retried, and the second answer succeeds.
TEST_F(BinanceRest, AServerErrorOnAnOrderIsNeverSentAgainWhileReadsAreRetried) {
    connectApi();
    exchange.inject(QStringLiteral("POST /api/v3/order"), BinanceStandIn::json(503, {{"msg", "Service unavailable"}}));
    EXPECT_EQ(failureOf(api->httpPost(QStringLiteral("/api/v3/order"), {{"symbol", "BTCUSDT"}}, true)),
              QStringLiteral("Service unavailable"));
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/order")).size(), 1u);

    exchange.inject(QStringLiteral("GET /api/v3/account"), BinanceStandIn::json(503, {{"msg", "Service unavailable"}}));
    run(api->httpGet(QStringLiteral("/api/v3/account"), {}, true));
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/account")).size(), 2u);
}

class BinanceRelayed : public BinanceRest {
protected:
    std::shared_ptr<test::RelayFunctionsStandIn> functions = std::make_shared<test::RelayFunctionsStandIn>();

    // The relay client uses the fixture's clock, so its waits and breaker follow the test's time.
    void connectThroughRelay() {
        SmartHttpClient::Options options;
        options.clock = clock;
        connectApi(std::make_shared<SmartHttpClient>(QStringLiteral("binance"),
                                                     std::make_shared<CorsProxyHttpClient>(functions), options));
    }
};

TEST_F(BinanceRelayed, RequestsPassThroughTheRelayUnchanged) {
    connectThroughRelay();
    const HttpResponse response = run(api->httpGet(QStringLiteral("/api/v3/account"), {}, true));
    EXPECT_EQ(response.statusCode, 200);  // the stand-in checked key, window, time and signature
    // The first relay call is the server-time request made at connect. The second is the signed
    // account read, with timestamp as its first query item.
    ASSERT_EQ(functions->names.size(), 2);  // the server time, then the account
    EXPECT_EQ(functions->names[1], QStringLiteral("cors_proxy"));
    EXPECT_TRUE(QString::fromStdString(functions->bodies[1]["target_uri"].get<std::string>())
                    .startsWith(exchange.restUrl() + QStringLiteral("/api/v3/account?timestamp=")));
}

// The connector's own relayed client reports the connection's health as the direct clients do,
// and tells on the notice board while the relay is out of reach.
TEST_F(BinanceRest, TheRelayedClientReportsItsHealthAndAnUnreachableRelayIsNoticed) {
    // Counts only connection and communication errors; slow queries and retries are ignored here.
    struct Reporter final : HttpHealthReporter {
        int connectionErrors = 0, communicationErrors = 0;
        void reportHttpConnectionError() override { ++connectionErrors; }
        void reportHttpCommunicationError() override { ++communicationErrors; }
        void reportHttpSlowQueries() override {}
        void reportHttpRetry() override {}
    } reporter;
    auto functions = std::make_shared<test::RelayFunctionsStandIn>();
    auto notices = std::make_shared<NoticeBoard>();
    // Dependencies are built by hand so the connector's relayed client gets these functions,
    // reporter and notice board.
    BinanceBrokerConnector::Dependencies deps;
    deps.settings = settings;
    deps.clock = clock;
    deps.historyClient = http;
    deps.functions = functions;
    deps.reporter = [&reporter]() -> HttpHealthReporter* { return &reporter; };
    deps.spotOrdersEngine = ordersEngine;
    deps.transactionsEngine = transactionsEngine;
    BinanceBrokerConnector connector(deps);
    connector.setNotices(notices);
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(exchange.restUrl() + QStringLiteral("/api/v3/time"));

    // An unreachable relay is a socket error: one connection error is reported and the relay
    // notice is posted.
    functions->unreachable = true;
    EXPECT_THROW(run(connector.client().send(request)), HttpSocketError);
    EXPECT_EQ(reporter.connectionErrors, 1);
    EXPECT_EQ(notices->texts(), QStringList{BinanceBrokerConnector::relayUnreachableNotice()});

    // A relay that fails is no network fault (as for the direct clients' server functions), but
    // the relay is still out of use.
    functions->unreachable = false;
    // A relay answering 502 raises a ServerException without touching either counter, but the
    // notice stays up.
    functions->failStatus = 502;
    EXPECT_THROW(run(connector.client().send(request)), ServerException);
    EXPECT_EQ(reporter.connectionErrors, 1);
    EXPECT_EQ(reporter.communicationErrors, 0);
    EXPECT_EQ(notices->texts(), QStringList{BinanceBrokerConnector::relayUnreachableNotice()});

    // The first successful relayed call clears the notice.
    functions->failStatus.reset();
    EXPECT_EQ(run(connector.client().send(request)).statusCode, 200);
    EXPECT_TRUE(notices->texts().isEmpty());
}

// Behind the relay the exchange's refusals arrive as the exchange wrote them.
TEST_F(BinanceRelayed, TheExchangesAnswersComeBackWhole) {
    connectThroughRelay();

    // A clock refusal measures the offset again and sends the request once more.
    exchange.drift = -30000;
    run(api->httpGet(QStringLiteral("/api/v3/account"), {}, true));
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/account")).size(), 2u);
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/time")).size(), 2u);

    // A refused order shows the exchange's own text.
    exchange.inject(QStringLiteral("POST /api/v3/order"),
                    BinanceStandIn::json(400, {{"code", -2010}, {"msg", "Account has insufficient balance for requested action."}}));
    EXPECT_EQ(failureOf(api->httpPost(QStringLiteral("/api/v3/order"), {{"symbol", "BTCUSDT"}}, true)),
              QStringLiteral("Account has insufficient balance for requested action."));

    // A 429's Retry-After holds the next call back without sending it.
    exchange.inject(QStringLiteral("POST /api/v3/order"),
                    BinanceStandIn::json(429, {{"code", -1003}, {"msg", "Too much request weight used."}}, {{"Retry-After", "30"}}));
    EXPECT_EQ(failureOf(api->httpPost(QStringLiteral("/api/v3/order"), {}, true)),
              QStringLiteral("Too much request weight used."));
    // The relay's call count shows that the held-back account read never reached the relay.
    const qsizetype relayed = functions->names.size();
    EXPECT_EQ(failureOf(api->httpGet(QStringLiteral("/api/v3/account"), {}, true)),
              QStringLiteral("Too many requests. Binance accepts requests again in 30 s."));
    EXPECT_EQ(functions->names.size(), relayed);
}

TEST_F(BinanceRelayed, OnlyTheRelaysOwnFailuresAreRelayErrors) {
    connectThroughRelay();
    // The target cannot be reached: the function itself fails.
    settings->restUrl = QStringLiteral("http://127.0.0.1:1");
    const QString unreachable = failureOf(api->httpPost(QStringLiteral("/api/v3/order"), {}, true));
    EXPECT_EQ(unreachable, QStringLiteral("Server function failed with status 502"));
    // Signed out: the backend refuses the call.
    settings->restUrl = exchange.restUrl();
    // When signed out, the backend's own refusal body is the failure text.
    functions->signedIn = false;
    EXPECT_EQ(failureOf(api->httpGet(QStringLiteral("/api/v3/account"), {}, true)),
              QStringLiteral(R"({"code":401,"message":"Invalid JWT"})"));
}

}  // namespace
}  // namespace zt
