// The real exchange library against a stand-in of OKX's v5 REST interface on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

#include "CcxtTestSupport.h"
#include "../BrokersTestSupport.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/ccxt/CcxtPeriodicUpdater.h"
#include "services/brokers/ccxt/wrapper/PortfolioManager.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

const QByteArray okxKey = "okx-key";
const QByteArray okxSecret = "okx-secret";
// The passphrase holds a single quote, a double quote and a backslash, which must arrive byte for
// byte in the OK-ACCESS-PASSPHRASE header for checkAuth to pass.
const QByteArray okxPassphrase = "okx pass'\"\\";

// Wraps data in OKX's success envelope: code "0" and an empty msg.
QByteArray okxData(const Json& data) { return QByteArray::fromStdString(Json{{"code", "0"}, {"msg", ""}, {"data", data}}.dump()); }

// A live spot instrument quoted in USDT; its tickSz of 0.1 becomes the instrument's quote step, as
// the first test checks.
Json spotInstrument(const char* id, const char* base) {
    return {{"instType", "SPOT"}, {"instId", id}, {"baseCcy", base}, {"quoteCcy", "USDT"}, {"settleCcy", ""},
            {"ctVal", ""}, {"ctMult", ""}, {"ctValCcy", ""}, {"ctType", ""}, {"listTime", "1548133413000"},
            {"lever", "10"}, {"tickSz", "0.1"}, {"lotSz", "0.00000001"}, {"minSz", "0.00001"}, {"state", "live"},
            {"uly", ""}, {"instFamily", ""}, {"alias", ""}, {"category", "1"}};
}

// A linear USDT-settled perpetual whose contract is worth 0.01 BTC (ctVal), traded in whole
// contracts (lotSz and minSz 1); the library names it BTC/USDT:USDT.
Json swapInstrument() {
    return {{"instType", "SWAP"}, {"instId", "BTC-USDT-SWAP"}, {"uly", "BTC-USDT"}, {"instFamily", "BTC-USDT"},
            {"baseCcy", ""}, {"quoteCcy", ""}, {"settleCcy", "USDT"}, {"ctVal", "0.01"}, {"ctMult", "1"},
            {"ctValCcy", "BTC"}, {"ctType", "linear"}, {"lever", "100"}, {"tickSz", "0.1"}, {"lotSz", "1"},
            {"minSz", "1"}, {"state", "live"}, {"listTime", "1611916828000"}, {"alias", ""}, {"category", "1"}};
}

// The same contract terms with an expiry; the library names it BTC/USDT:USDT-250328.
Json futureInstrument() {
    return {{"instType", "FUTURES"}, {"instId", "BTC-USDT-250328"}, {"uly", "BTC-USDT"}, {"instFamily", "BTC-USDT"},
            {"baseCcy", ""}, {"quoteCcy", ""}, {"settleCcy", "USDT"}, {"ctVal", "0.01"}, {"ctMult", "1"},
            {"ctValCcy", "BTC"}, {"ctType", "linear"}, {"expTime", "1743148800000"}, {"alias", "quarter"},
            {"lever", "100"}, {"tickSz", "0.1"}, {"lotSz", "1"}, {"minSz", "1"}, {"state", "live"},
            {"listTime", "1733000000000"}, {"category", "1"}};
}

// An open position as OKX's account positions give it, in a one-way ("net") account.
Json okxPosition(const char* type, const char* id, const char* pos, const char* avgPx, const char* markPx,
                 const char* upl, const char* mgnMode) {
    // All numbers are strings as OKX sends them; pos counts contracts and is negative for a short,
    // and posId is built from the instrument id.
    return {{"instType", type}, {"instId", id}, {"pos", pos}, {"posSide", "net"}, {"avgPx", avgPx},
            {"markPx", markPx}, {"upl", upl}, {"mgnMode", mgnMode}, {"ccy", "USDT"}, {"lever", "10"},
            {"posId", std::string("pos-") + id}, {"cTime", "1700000000000"}, {"uTime", "1700000000000"}};
}

// An order as OKX's order details give it.
Json orderDetail(const Json& placed, const std::string& id) {
    // Echoes the placed order's own fields as a live, unfilled order under the given ordId.
    return {{"instType", "SPOT"}, {"instId", placed.value("instId", "")}, {"ordId", id},
            {"clOrdId", placed.value("clOrdId", "")}, {"px", placed.value("px", "")}, {"sz", placed.value("sz", "")},
            {"ordType", placed.value("ordType", "")}, {"side", placed.value("side", "")}, {"state", "live"},
            {"accFillSz", "0"}, {"avgPx", ""}, {"fee", "0"}, {"feeCcy", "USDT"}, {"cTime", "1700000000000"},
            {"uTime", "1700000000000"}, {"tdMode", "cash"}};
}

// OKX v5 as far as the connector's calls need it. Private calls are checked as OKX checks them:
// key, passphrase, a timestamp within 30 s of the server's (drifted) clock, the HMAC-SHA256
// signature of timestamp + method + path and query + body, and the simulated-trading header.
class OkxStandIn {
public:
    // Every request the local server receives is answered by route.
    OkxStandIn() {
        server.respond = [this](const ReceivedRequest& request) { return route(request); };
    }

    // Trailing slashes are cut, so appending a path that begins with "/" gives exactly that path.
    QString url() const {
        QString text = server.url().toString();
        while (text.endsWith(QLatin1Char('/'))) text.chop(1);
        return text;
    }
    // The exchange's clock: real time plus driftMs. It serves /api/v5/public/time and judges
    // timestamps, so a client that signs with its own clock fails once the drift passes 30 s.
    qint64 serverNow() const { return QDateTime::currentMSecsSinceEpoch() + driftMs; }
    // Method and path without the query of every request received, in order, e.g. "GET
    // /api/v5/trade/order".
    QList<QByteArray> paths() const {
        QList<QByteArray> out;
        for (const auto& r : server.received()) out << r.method + " " + r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
        return out;
    }

    LocalHttpServer server;
    // How far the exchange's clock runs ahead of real time, in milliseconds.
    qint64 driftMs = 0;
    // One reason name per private request refused by checkAuth; tests expect it to stay empty.
    QStringList authFailures;
    // Replies given in place of the next private requests, and of the next market-data ones.
    std::deque<ScriptedReply> faults;
    std::deque<ScriptedReply> marketFaults;
    // The spot ticker's ask; a test raises it to see a later poll bring the new quote.
    std::string askPx = "101";
    // The answer to orders-pending, set by tests before they fetch orders.
    Json openOrders = Json::array();
    // Each order object received, one entry per element of a batch, recorded even when it has no
    // clOrdId.
    QList<QByteArray> orderBodies;
    // Orders placed, by clOrdId; GET /api/v5/trade/order finds them by instId and clOrdId.
    std::map<std::string, Json> placed;
    // Replies given in place of the answers to the next orders, once they are placed (a cut
    // connection, a 5xx).
    std::deque<ScriptedReply> afterOrder;
    // The account's open positions; closing one takes it away.
    Json positions = Json::array({okxPosition("SWAP", "BTC-USDT-SWAP", "1", "50000", "50100", "1", "cross")});
    // Every close-position body, recorded before it is checked, unparseable ones included.
    QList<Json> closeBodies;
    // The answer to the next new order instead of its placement (a refusal).
    std::optional<QByteArray> orderRefusal;

private:
    // An OKX error reply: the failure is in the envelope's code and msg, with empty data.
    static std::optional<ScriptedReply> okxError(const char* code, const char* msg) {
        ScriptedReply reply;
        reply.headers = {{"Content-Type", "application/json"}};
        reply.body = QByteArray::fromStdString(Json{{"code", code}, {"data", Json::array()}, {"msg", msg}}.dump());
        return reply;
    }

    // As OKX closes: the instrument's position in the margin mode it is held in; in a one-way
    // account the position side is "net" or left out.
    std::optional<ScriptedReply> closePosition(const QByteArray& text) {
        // With exceptions off, invalid JSON parses to a discarded value, so the object check below
        // also refuses an empty or malformed body.
        const Json body = Json::parse(text.toStdString(), nullptr, false);
        closeBodies << body;
        if (!body.is_object()) return okxError("50000", "Body cannot be empty.");
        // Only the first position with the body's instId is considered; a posSide other than "net"
        // or a different margin mode refuses the close and keeps the position.
        for (auto it = positions.begin(); it != positions.end(); ++it) {
            if ((*it)["instId"] != body.value("instId", "")) continue;
            if (body.contains("posSide") && body["posSide"] != "net") return okxError("51000", "Parameter posSide error ");
            if (body.value("mgnMode", "") != (*it)["mgnMode"]) return okxError("51000", "Parameter mgnMode error ");
            const std::string id = (*it)["instId"];
            // The function returns right after the erase, so the invalidated iterator is never
            // advanced.
            positions.erase(it);
            return json(Json::array({{{"instId", id}, {"posSide", "net"}, {"clOrdId", ""}, {"tag", ""}}}));
        }
        // No open position has the requested instId.
        return okxError("51023", "Position does not exist.");
    }

    std::optional<ScriptedReply> json(const Json& data) {
        ScriptedReply reply;
        reply.headers = {{"Content-Type", "application/json"}};
        reply.body = okxData(data);
        return reply;
    }

    // Runs its checks in a fixed order and returns the name of the first that fails, or an empty
    // string when all pass: key, passphrase, the simulated-trading flag, an ISO timestamp with
    // milliseconds within 30 s of serverNow, then the signature.
    QString checkAuth(const ReceivedRequest& r) const {
        const auto header = [&](const char* name) { return findHttpHeader(r.headers, name).value_or(QByteArray()); };
        if (header("OK-ACCESS-KEY") != okxKey) return QStringLiteral("key");
        if (header("OK-ACCESS-PASSPHRASE") != okxPassphrase) return QStringLiteral("passphrase");
        if (header("x-simulated-trading") != "1") return QStringLiteral("simulated trading");
        const QByteArray timestamp = header("OK-ACCESS-TIMESTAMP");
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(timestamp), Qt::ISODateWithMs);
        // With the session's one-hour drift, a timestamp taken from the local clock misses by
        // about 3,600,000 ms and fails here.
        if (!when.isValid() || std::llabs(when.toMSecsSinceEpoch() - serverNow()) > 30'000)
            return QStringLiteral("timestamp ") + QString::fromLatin1(timestamp);
        // The signed text is timestamp, method, full target with its query, and body, hashed with
        // the secret and compared in Base64.
        const QByteArray expected = QMessageAuthenticationCode::hash(timestamp + r.method + r.target + r.body, okxSecret,
                                                                     QCryptographicHash::Sha256).toBase64();
        if (header("OK-ACCESS-SIGN") != expected) return QStringLiteral("signature");
        return {};
    }

    std::optional<ScriptedReply> route(const ReceivedRequest& r) {
        // Splits the target at the first "?" into path and query.
        const qsizetype q = r.target.indexOf('?');
        const QByteArray path = q < 0 ? r.target : r.target.left(q);
        const QUrlQuery query(QString::fromLatin1(q < 0 ? QByteArray() : r.target.mid(q + 1)));
        // Server time is answered before faults and authentication, so clock synchronisation never
        // consumes a scripted fault.
        if (path == "/api/v5/public/time") return json(Json::array({{{"ts", std::to_string(serverNow())}}}));
        const bool isPrivate = path.startsWith("/api/v5/account") || path.startsWith("/api/v5/trade") ||
                               path.startsWith("/api/v5/asset");
        // A scripted fault replaces the next private request before its signature is checked, so
        // it is consumed whether or not the request is well signed; instruments and market data
        // never take these faults.
        if (isPrivate) {
            if (!faults.empty()) {
                ScriptedReply fault = std::move(faults.front());
                faults.pop_front();
                return fault;
            }
            // A failed check answers 401 with OKX's invalid-sign code and records the reason.
            if (const QString failure = checkAuth(r); !failure.isEmpty()) {
                authFailures << failure;
                ScriptedReply reply;
                reply.status = 401;
                reply.body = R"({"code":"50113","msg":"Invalid Sign","data":[]})";
                return reply;
            }
        }
        if (path == "/api/v5/public/instruments") {
            // One instrument type per request; any other type gets an empty list.
            const QString type = query.queryItemValue(QStringLiteral("instType"));
            if (type == QLatin1String("SPOT"))
                return json(Json::array({spotInstrument("BTC-USDT", "BTC"), spotInstrument("ETH-USDT", "ETH")}));
            if (type == QLatin1String("SWAP")) return json(Json::array({swapInstrument()}));
            if (type == QLatin1String("FUTURES")) return json(Json::array({futureInstrument()}));
            return json(Json::array());
        }
        if (path == "/api/v5/account/balance")
            return json(Json::array({{{"uTime", "1700000000000"}, {"totalEq", "105"},
                                      {"details", Json::array({{{"ccy", "USDT"}, {"availBal", "100"}, {"availEq", "100"},
                                                                {"cashBal", "105"}, {"eq", "105"}, {"frozenBal", "5"},
                                                                {"uTime", "1700000000000"}}})}}}));
        // Market faults apply only to /api/v5/market paths, and only to requests that reach this
        // point.
        if (path.startsWith("/api/v5/market") && !marketFaults.empty()) {
            ScriptedReply fault = std::move(marketFaults.front());
            marketFaults.pop_front();
            return fault;
        }
        // One kind of instrument a request, as OKX answers.
        if (path == "/api/v5/market/tickers") {
            const QString type = query.queryItemValue(QStringLiteral("instType"));
            if (type == QLatin1String("SWAP"))
                return json(Json::array({{{"instType", "SWAP"}, {"instId", "BTC-USDT-SWAP"}, {"last", "50005"},
                                          {"lastSz", "1"}, {"askPx", "50010"}, {"askSz", "7"}, {"bidPx", "50000"},
                                          {"bidSz", "9"}, {"open24h", "49000"}, {"high24h", "51000"},
                                          {"low24h", "48000"}, {"volCcy24h", "300"}, {"vol24h", "30000"},
                                          {"ts", std::to_string(serverNow())}, {"sodUtc0", "49500"},
                                          {"sodUtc8", "49600"}}}));
            // Types other than SPOT and SWAP get no tickers.
            if (type != QLatin1String("SPOT")) return json(Json::array());
            return json(Json::array({{{"instType", "SPOT"}, {"instId", "BTC-USDT"}, {"last", "100.5"}, {"lastSz", "0.1"},
                                      {"askPx", askPx}, {"askSz", "1"}, {"bidPx", "99"}, {"bidSz", "2"},
                                      {"open24h", "90"}, {"high24h", "105"}, {"low24h", "89"}, {"volCcy24h", "1000"},
                                      {"vol24h", "12.5"}, {"ts", std::to_string(serverNow())}, {"sodUtc0", "95"},
                                      {"sodUtc8", "96"}}}));
        }
        // Both candle addresses return the same three rows.
        if (path == "/api/v5/market/candles" || path == "/api/v5/market/history-candles") {
            // Only a bar starting with "1D" is daily; every other bar is answered with one-minute
            // spacing.
            const bool daily = query.queryItemValue(QStringLiteral("bar")).startsWith(QLatin1String("1D"));
            const qint64 step = daily ? 86'400'000 : 60'000;
            // Real time, not the fake clock, floored to the step: at 10:15:30.5 with minute bars,
            // last is 10:15:00.000.
            const qint64 last = QDateTime::currentMSecsSinceEpoch() / step * step;
            Json rows = Json::array();
            for (int i = 0; i < 3; ++i) {  // newest first, as OKX answers
                // Rows close at 100, 99 and 98, each opening 1 below its close, with the high at
                // close + 1 and the low at close - 2.
                const double close = 100 - i;
                rows.push_back({std::to_string(last - i * step), std::to_string(close - 1), std::to_string(close + 1),
                                std::to_string(close - 2), std::to_string(close), "10", "1000", "1000", "1"});
            }
            return json(rows);
        }
        // The library sends a single order to the batch address (an array of one), as OKX allows.
        if (r.method == "POST" && (path == "/api/v5/trade/order" || path == "/api/v5/trade/batch-orders")) {
            // Parsed with exceptions off as well; a single object is handled as an array of one.
            const Json body = Json::parse(r.body.toStdString(), nullptr, false);
            // A scripted refusal is answered once, since std::exchange clears it, and before
            // anything is recorded, so the refused order never reaches orderBodies or placed.
            if (orderRefusal) {
                ScriptedReply reply;
                reply.headers = {{"Content-Type", "application/json"}};
                reply.body = *std::exchange(orderRefusal, std::nullopt);
                return reply;
            }
            std::string clientId;
            for (const Json& order : body.is_array() ? body : Json::array({body})) {
                orderBodies << QByteArray::fromStdString(order.dump());
                clientId = order.value("clOrdId", "");
                // Orders with a clOrdId are stored for lookup under an ordId counting up from
                // 312269865356374016; orders without one are only kept in orderBodies.
                if (!clientId.empty()) placed[clientId] = orderDetail(order, std::to_string(312269865356374016 + placed.size()));
            }
            // afterOrder replies come after the order is stored, so the exchange holds an order
            // whose answer the client never receives.
            if (!afterOrder.empty()) {
                ScriptedReply reply = std::move(afterOrder.front());
                afterOrder.pop_front();
                return reply;
            }
            // The normal answer echoes the last order's clOrdId with a fixed ordId.
            return json(Json::array({{{"clOrdId", clientId}, {"ordId", "312269865356374016"}, {"tag", ""}, {"sCode", "0"},
                                      {"sMsg", ""}}}));
        }
        // The lookup uses only the clOrdId query value; an unknown id gives OKX's 51603 "Order
        // does not exist".
        if (path == "/api/v5/trade/order" && r.method == "GET") {
            const auto found = placed.find(query.queryItemValue(QStringLiteral("clOrdId")).toStdString());
            if (found == placed.end()) {
                ScriptedReply reply;
                reply.headers = {{"Content-Type", "application/json"}};
                reply.body = R"({"code":"51603","msg":"Order does not exist","data":[]})";
                return reply;
            }
            return json(Json::array({found->second}));
        }
        // Every cancel succeeds with the fixed ordId.
        if (path == "/api/v5/trade/cancel-order")
            return json(Json::array({{{"clOrdId", ""}, {"ordId", "312269865356374016"}, {"sCode", "0"}, {"sMsg", ""}}}));
        if (path == "/api/v5/trade/orders-pending") return json(openOrders);
        if (path == "/api/v5/account/positions") return json(positions);
        if (r.method == "POST" && path == "/api/v5/trade/close-position") return closePosition(r.body);
        // Any other path gets an empty success.
        return json(Json::array());
    }
};

// Uses the library bundle from the npm folder, points it at the local server's URL and drives it
// with the given clock; a 4 s request timeout bounds a request whose reply never completes, and
// start-up gets 30 s.
CcxtBrokerConnector::Dependencies okxDependencies(const OkxStandIn& okx, CcxtKeyPrompt& prompt,
                                                  std::shared_ptr<Clock> clock) {
    CcxtBrokerConnector::Dependencies deps;
    deps.keyPrompt = &prompt;
    deps.bridge.bundlePath = QDir(npmDir()).filePath(QStringLiteral("node_modules/ccxt/dist/ccxt.browser.min.js"));
    deps.bridge.apiUrl = okx.url();
    deps.bridge.clock = std::move(clock);
    deps.bridge.runtime.requestTimeout = 4000ms;
    deps.bridge.runtime.startupAllowance = 30000ms;
    return deps;
}

// A connector for "OKX" with the expected credentials entered at the key prompt and the exchange
// clock an hour ahead. okx, prompt and clock are declared before connector, so they exist when the
// constructor builds it; the destructor disconnects it through the fake clock.
struct OkxSession {
    OkxSession() {
        prompt.entered = BrokerApiKey{QString::fromLatin1(okxKey), QString::fromLatin1(okxSecret),
                                      QString::fromLatin1(okxPassphrase), true};
        okx.driftMs = 3'600'000;  // the exchange's clock is an hour ahead of ours
        connector = std::make_unique<CcxtBrokerConnector>(QStringLiteral("OKX"), okxDependencies(okx, prompt, clock));
    }
    ~OkxSession() { disconnectOnFakeClock(*connector, *clock); }

    OkxStandIn okx;
    CcxtKeyPrompt prompt;
    // The fake clock starts at the current real time.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<CcxtBrokerConnector> connector;
};

// Connecting makes signed requests that must all pass despite the hour of drift; the balance reads
// availBal 100 as free and frozenBal 5 as locked.
TEST(CcxtOkxStandIn, ConnectsLoadsInstrumentsReadsCandlesPollsAndTrades) {
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    ASSERT_TRUE(awaitTask(connector.connect()));
    EXPECT_TRUE(session.okx.authFailures.isEmpty()) << session.okx.authFailures.join(", ").toStdString();
    EXPECT_TRUE(connector.support().supportPositions);
    EXPECT_FALSE(connector.support().timeframes.empty());
    const auto portfolio = awaitTask(connector.getPortfolio());
    ASSERT_TRUE(portfolio);
    ASSERT_EQ(portfolio->balances.size(), 1u);
    EXPECT_EQ(portfolio->balances[0], (Balance{QStringLiteral("USDT"), 100, 5, QString()}));

    // Two spot markets, the swap and the future give four symbols.
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    QStringList symbols;
    for (const InstrumentPtr& i : *instruments) symbols.push_back(i->ticker().symbol);
    symbols.sort();
    EXPECT_EQ(symbols, (QStringList{"BTC/USDT", "BTC/USDT:USDT", "BTC/USDT:USDT-250328", "ETH/USDT"}));
    // The first instrument is BTC/USDT, whose tickSz gives the 0.1 quote step.
    const InstrumentPtr btc = (*instruments)[0];
    EXPECT_DOUBLE_EQ(*btc->features().quoteStepSize(), 0.1);

    // A candle page.
    auto iterator = connector.createCandlesIterator(btc->ticker(), InstrumentTimeframe::m1);
    // Bars come newest first.
    const auto bars = awaitTask(iterator->take(3));
    ASSERT_FALSE(bars.empty());
    EXPECT_GE(bars.front().time, bars.back().time);

    // A poll cycle on the fake clock.
    int stats = 0;
    // The poll waits on a fake-clock timer: once one is scheduled, advancing 100 ms fires it and
    // real events are pumped until a callback arrives. The values come from the SPOT ticker: askPx
    // 101, bidPx 99, vol24h 12.5.
    auto subscription = connector.subscribeToTickerStatsUpdates(btc, [&](const auto&) { ++stats; });
    ASSERT_TRUE(pumpUntil([&] { return session.clock->nextDueIn().has_value(); }));
    session.clock->advance(100ms);
    ASSERT_TRUE(pumpUntil([&] { return stats > 0; }, 30000));
    EXPECT_DOUBLE_EQ(btc->stats.ask, 101);
    EXPECT_DOUBLE_EQ(btc->stats.bid, 99);
    EXPECT_DOUBLE_EQ(btc->stats.volume24h, 12.5);
    subscription.cancel();

    // A limit order placed, listed and cancelled.
    OrderRequestFields fields;
    fields.instrument = btc;
    fields.side = OrderSide::buy;
    fields.baseQuantity = BigFloat::parse("0.001");
    // A limit buy of 0.001 at 50000 goes out as one order whose size and price keep those decimal
    // strings.
    awaitTask(connector.executeOrderRequest(
        std::make_shared<OrderRequestLimit>(fields, BigFloat::parse("50000"))));
    ASSERT_EQ(session.okx.orderBodies.size(), 1);
    const Json sent = Json::parse(session.okx.orderBodies[0].toStdString());
    EXPECT_EQ(sent["instId"], "BTC-USDT");
    EXPECT_EQ(sent["ordType"], "limit");
    EXPECT_EQ(sent["px"], "50000");
    EXPECT_EQ(sent["sz"], "0.001");

    // The order is now listed as live, which reads back as working.
    session.okx.openOrders = Json::array({{{"instType", "SPOT"}, {"instId", "BTC-USDT"}, {"ordId", "312269865356374016"},
                                           {"clOrdId", ""}, {"px", "50000"}, {"sz", "0.001"}, {"ordType", "limit"},
                                           {"side", "buy"}, {"state", "live"}, {"accFillSz", "0"}, {"avgPx", ""},
                                           {"fee", "0"}, {"feeCcy", "USDT"}, {"cTime", "1700000000000"},
                                           {"uTime", "1700000000000"}, {"tdMode", "cash"}}});
    const auto orders = awaitTask(connector.fetchOrdersHistoric());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->orderId(), "312269865356374016");
    EXPECT_EQ(orders[0]->status(), OrderStatus::working);
    EXPECT_EQ(*orders[0]->limitPrice(), BigFloat::num(50000));
    awaitTask(connector.cancelOrder(orders[0]));
    EXPECT_TRUE(session.okx.paths().contains("POST /api/v5/trade/cancel-order"));

    // The swap position: one contract of 0.01 BTC.
    const auto positions = awaitTask(connector.fetchPositions());
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0]->ticker.symbol, "BTC/USDT:USDT");
    EXPECT_EQ(positions[0]->qty, BigFloat::parse("0.01"));
    EXPECT_TRUE(session.okx.authFailures.isEmpty()) << session.okx.authFailures.join(", ").toStdString();
}

// Two losses after placement, a cut connection and a 503: the order is stored before its reply is
// replaced, so the connector finds it through GET /api/v5/trade/order by its 32-character clOrdId
// and reports success without sending it again.
TEST(CcxtOkxStandIn, AnOrderWhoseAnswerIsLostIsLookedUpByItsClientIdAndNeverSentAgain) {
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    ASSERT_TRUE(awaitTask(connector.connect()));
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    OrderRequestFields fields;
    fields.instrument = (*instruments)[0];
    fields.side = OrderSide::buy;
    fields.baseQuantity = BigFloat::parse("0.001");
    const auto limitBuy = [&] { return std::make_shared<OrderRequestLimit>(fields, BigFloat::parse("50000")); };

    ScriptedReply cut;
    cut.kind = ScriptedReply::Kind::drop;
    ScriptedReply unavailable;
    unavailable.status = 503;
    unavailable.body = "Service Unavailable";
    for (const ScriptedReply& loss : {cut, unavailable}) {
        session.okx.afterOrder.push_back(loss);
        const qsizetype sent = session.okx.orderBodies.size();
        // failureOnClock gives the failure text, empty when the request succeeded.
        EXPECT_EQ(failureOnClock(connector.executeOrderRequest(limitBuy()), *session.clock, 120000), QString())
            << "the exchange has the order, so it was placed";
        ASSERT_EQ(session.okx.orderBodies.size(), sent + 1) << "sent once";
        const std::string clientId = Json::parse(session.okx.orderBodies.back().toStdString())["clOrdId"];
        EXPECT_EQ(clientId.size(), 32u);
        EXPECT_TRUE(session.okx.placed.count(clientId));
        EXPECT_TRUE(session.okx.paths().contains("GET /api/v5/trade/order"));
    }
    EXPECT_EQ(session.okx.placed.size(), 2u) << "one order per request";

    // The exchange never got it: after four looks over ten seconds its status is unknown.
    session.okx.faults.push_back(unavailable);
    const qsizetype sent = session.okx.orderBodies.size();
    const qint64 start = session.clock->nowMs();
    EXPECT_EQ(failureOnClock(connector.executeOrderRequest(limitBuy()), *session.clock, 120000),
              "Order status unknown — check your open orders");
    EXPECT_EQ(session.okx.orderBodies.size(), sent);
    EXPECT_GE(session.clock->nowMs() - start, 10'000);
    EXPECT_EQ(session.okx.placed.size(), 2u);
    EXPECT_TRUE(session.okx.authFailures.isEmpty()) << session.okx.authFailures.join(", ").toStdString();
}

// A new user's session on OKX: connect, watch BTC/USDT, get its quote from a poll, buy, lose the
// exchange's connection during a poll and get the quotes back at the next cycle.
TEST(CcxtOkxStandIn, ScenarioConnectQuoteOrderLoseTheFeedAndGetItBack) {
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    ASSERT_TRUE(awaitTask(connector.connect()));
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    const InstrumentPtr btc = (*instruments)[0];
    int stats = 0;
    auto watch = connector.subscribeToTickerStatsUpdates(btc, [&](const auto&) { ++stats; });
    // Moves the fake clock from one due timer to the next (the poll's pause, the 2 s gap) until done.
    const auto runUntil = [&](const std::function<bool()>& done) {
        // At most 30 steps; each pumps events for up to 300 ms and, if still not done, jumps the
        // fake clock to the next due timer.
        for (int step = 0; step < 30 && !done(); ++step) {
            if (pumpUntil(done, 300)) break;
            if (session.clock->nextDueIn()) session.clock->advanceToNext();
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return stats > 0; }));
    EXPECT_DOUBLE_EQ(btc->stats.ask, 101);

    OrderRequestFields fields;
    fields.instrument = btc;
    fields.side = OrderSide::buy;
    fields.baseQuantity = BigFloat::parse("0.001");
    awaitTask(connector.executeOrderRequest(std::make_shared<OrderRequestLimit>(fields, BigFloat::parse("50000"))));
    EXPECT_EQ(session.okx.orderBodies.size(), 1);

    // The connection drops under the next polls: nothing fails, and once it is back the next
    // cycle brings the new quote.
    ScriptedReply cut;
    cut.kind = ScriptedReply::Kind::drop;
    // Three dropped connections answer the next three market-data requests; private calls are
    // unaffected.
    for (int i = 0; i < 3; ++i) session.okx.marketFaults.push_back(cut);
    session.okx.askPx = "102";
    // Waits until all three drops are used, then expects the connector still connected and a later
    // poll to carry the ask of 102.
    ASSERT_TRUE(runUntil([&] { return session.okx.marketFaults.empty(); }));
    EXPECT_TRUE(connector.isConnected());
    ASSERT_TRUE(runUntil([&] { return btc->stats.ask == 102; }));
    EXPECT_TRUE(session.okx.authFailures.isEmpty()) << session.okx.authFailures.join(", ").toStdString();
}

// Each scripted fault takes exactly one private request, here a balance fetch, which must throw
// ServerException; the fetch right after it must read the balance again.
TEST(CcxtOkxStandIn, FaultsFailOneCallAndTheNextWorks) {
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    ASSERT_TRUE(awaitTask(connector.connect()));
    PortfolioManager& portfolio = connector.ccxt().portfolio();

    ScriptedReply tooMany;
    tooMany.status = 429;
    tooMany.body = R"({"code":"50011","msg":"Too Many Requests","data":[]})";
    ScriptedReply unavailable;
    unavailable.status = 503;
    unavailable.body = "Service Unavailable";
    ScriptedReply cut;
    cut.kind = ScriptedReply::Kind::drop;
    ScriptedReply malformed;
    malformed.kind = ScriptedReply::Kind::malformed;  // a body that claims gzip and is not
    // An empty raw reply on a connection kept open never completes, leaving the request to time
    // out.
    ScriptedReply hung;
    hung.kind = ScriptedReply::Kind::raw;
    hung.body = "";
    hung.keepOpen = true;
    for (const ScriptedReply& fault : {tooMany, unavailable, cut, malformed, hung}) {
        session.okx.faults.push_back(fault);
        EXPECT_THROW(awaitTask(portfolio.fetchBalances()), ServerException);
        const CCXTAccount account = awaitTask(portfolio.fetchBalances());
        ASSERT_EQ(account.balances.size(), 1u);
        EXPECT_EQ(account.balances[0].first, "USDT");
    }
    // After the hung request the child was replaced and the exchange made again with the key.
    EXPECT_TRUE(session.okx.authFailures.isEmpty()) << session.okx.authFailures.join(", ").toStdString();
}

// The library's own reading of the account, which the positions must agree with.
const QString libraryPositionsScript = QStringLiteral(R"JS(
const positions = await globalThis.exchange.fetchPositions();
return positions.map((p) => ({ symbol: p.symbol, side: p.side, contracts: p.contracts,
                               contractSize: p.contractSize, markPrice: p.markPrice, unrealizedPnl: p.unrealizedPnl }));
)JS");

// One long swap of 3 contracts in cross margin and one short future of 4 contracts in isolated
// margin.
TEST(CcxtOkxStandIn, SwapAndFuturePositionsReadAsTheLibraryReadsThemAndClose) {
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    session.okx.positions = Json::array({okxPosition("SWAP", "BTC-USDT-SWAP", "3", "50000", "51000", "30", "cross"),
                                         okxPosition("FUTURES", "BTC-USDT-250328", "-4", "60000", "59000", "40", "isolated")});
    ASSERT_TRUE(awaitTask(connector.connect()));
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    QStringList symbols;
    for (const InstrumentPtr& i : *instruments) symbols << i->ticker().symbol;
    EXPECT_TRUE(symbols.contains("BTC/USDT:USDT")) << symbols.join(", ").toStdString();
    EXPECT_TRUE(symbols.contains("BTC/USDT:USDT-250328")) << symbols.join(", ").toStdString();

    const auto positions = awaitTask(connector.fetchPositions());
    // The library's own fetchPositions on the same exchange object gives the reference values.
    const JsEvaluationResult library = awaitTask(connector.ccxt().evaluate(libraryPositionsScript));
    ASSERT_FALSE(library.isError) << library.text.toStdString();
    ASSERT_EQ(positions.size(), 2u);
    ASSERT_EQ(library.value.size(), 2u);
    // Each position must match it: quantity is contracts times contract size, negated for a short,
    // the current price is the mark price, and PnL is the unrealised PnL.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Json& read = library.value[i];
        const Position& p = *positions[i];
        EXPECT_EQ(p.ticker.symbol.toStdString(), read["symbol"]);
        const BigFloat size = BigFloat::num(read["contracts"].get<double>()) * BigFloat::num(read["contractSize"].get<double>());
        EXPECT_EQ(p.qty, read["side"] == "short" ? -size : size) << i;
        EXPECT_EQ(p.currentPrice, BigFloat::num(read["markPrice"].get<double>())) << i;
        EXPECT_EQ(p.PnL(), BigFloat::num(read["unrealizedPnl"].get<double>())) << i;
    }
    // As the panel shows them: a long of 0.03 BTC gaining 30, a short of 0.04 gaining 40.
    EXPECT_EQ(positions[0]->qty, BigFloat::parse("0.03"));
    EXPECT_EQ(positions[1]->qty, BigFloat::parse("-0.04"));
    EXPECT_EQ(positions[0]->PnL(), BigFloat::num(30));
    EXPECT_EQ(positions[1]->PnL(), BigFloat::num(40));

    // Each closes in its own margin mode, without a side in this one-way account.
    awaitTask(connector.closePosition(positions[1]));
    awaitTask(connector.closePosition(positions[0]));
    ASSERT_EQ(session.okx.closeBodies.size(), 2);
    // The bodies carry only instId and mgnMode; a posSide other than "net" or a wrong mode would
    // be refused and the position kept.
    EXPECT_EQ(session.okx.closeBodies[0], Json({{"instId", "BTC-USDT-250328"}, {"mgnMode", "isolated"}}));
    EXPECT_EQ(session.okx.closeBodies[1], Json({{"instId", "BTC-USDT-SWAP"}, {"mgnMode", "cross"}}));
    EXPECT_TRUE(session.okx.positions.empty());
    EXPECT_TRUE(awaitTask(connector.fetchPositions()).empty());
    EXPECT_TRUE(session.okx.authFailures.isEmpty()) << session.okx.authFailures.join(", ").toStdString();
}

// OKX refuses an order either with a failed reply, which the library throws, or inside a
// successful one (code "0", or "2" from the batch address), each order with its own sCode.
TEST(CcxtOkxStandIn, ARefusedOrderReadsInOkxsOwnWordsAndIsNeverPlaced) {
    // Log output goes to a temporary support folder so its entries can be counted.
    test::TempSupportFolder folder;
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    ASSERT_TRUE(awaitTask(connector.connect()));
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    OrderRequestFields fields;
    fields.instrument = (*instruments)[0];
    fields.side = OrderSide::buy;
    fields.baseQuantity = BigFloat::parse("1000");
    // Code "1" is a failed envelope, "0" and "2" are successful ones; each carries sCode 51008 and
    // the same sMsg, which must become the failure text.
    for (const char* code : {"1", "0", "2"}) {
        session.okx.orderRefusal = QByteArray::fromStdString(
            Json{{"code", code},
                 {"data", Json::array({{{"clOrdId", ""}, {"ordId", ""}, {"sCode", "51008"},
                                        {"sMsg", "Order failed. Insufficient USDT balance in account."}, {"tag", ""}}})},
                 {"msg", std::string(code) == "1" ? "All operations failed" : ""},
                 {"inTime", "1700000000000000"},
                 {"outTime", "1700000000000100"}}
                .dump());
        EXPECT_EQ(failureOnClock(connector.executeOrderRequest(
                                     std::make_shared<OrderRequestLimit>(fields, BigFloat::parse("50000"))),
                                 *session.clock, 120000),
                  "Failed to create the order: Order failed. Insufficient USDT balance in account.")
            << "code " << code;
        // The refusal was consumed, so the request reached the server; it was answered before
        // being recorded, so nothing was placed.
        EXPECT_FALSE(session.okx.orderRefusal) << "code " << code;
    }
    // One InsufficientFunds entry per refusal, three in all.
    EXPECT_EQ(folder.logText().count("InsufficientFunds"), 3) << folder.logText().toStdString();
}

// OKX's swaps and futures count contracts of 0.01 BTC: the ticket's BTC become contracts on the
// way out, and the orders read back show BTC again.
TEST(CcxtOkxStandIn, ContractMarketsAreTradedInContractsAndShownInTheBaseAsset) {
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    ASSERT_TRUE(awaitTask(connector.connect()));
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    const auto find = [&](const char* symbol) {
        for (const InstrumentPtr& i : *instruments)
            if (i->ticker().symbol == QLatin1String(symbol)) return i;
        return InstrumentPtr{};
    };
    const std::vector<std::pair<const char*, const char*>> markets = {{"BTC/USDT:USDT", "BTC-USDT-SWAP"},
                                                                      {"BTC/USDT:USDT-250328", "BTC-USDT-250328"}};
    for (const auto& [symbol, instId] : markets) {
        const InstrumentPtr instrument = find(symbol);
        ASSERT_TRUE(instrument) << symbol;
        // The ticket steps by one contract, in BTC.
        EXPECT_DOUBLE_EQ(*instrument->features().baseStepSize(), 0.01) << symbol;
        // lotSz and minSz of one contract times ctVal 0.01 give 0.01 BTC each.
        EXPECT_DOUBLE_EQ(*instrument->features().baseMinSize(), 0.01) << symbol;
        OrderRequestFields fields;
        fields.instrument = instrument;
        fields.side = OrderSide::buy;
        // 0.04 BTC at 0.01 BTC a contract goes out as sz "4".
        fields.baseQuantity = BigFloat::parse("0.04");
        awaitTask(connector.executeOrderRequest(std::make_shared<OrderRequestLimit>(fields, BigFloat::parse("50000"))));
        const Json sent = Json::parse(session.okx.orderBodies.back().toStdString());
        EXPECT_EQ(sent["instId"], instId);
        EXPECT_EQ(sent["sz"], "4") << symbol;
    }
    // A spot order keeps its base quantity.
    OrderRequestFields spot;
    spot.instrument = find("BTC/USDT");
    spot.side = OrderSide::sell;
    spot.baseQuantity = BigFloat::parse("0.04");
    // A spot market sell sends sz "0.04" unchanged.
    awaitTask(connector.executeOrderRequest(std::make_shared<OrderRequestMarket>(spot)));
    EXPECT_EQ(Json::parse(session.okx.orderBodies.back().toStdString())["sz"], "0.04");

    // An open swap order of 7 contracts with 3 filled reads back as 0.07 BTC ordered and 0.03
    // filled.
    session.okx.openOrders = Json::array({{{"instType", "SWAP"}, {"instId", "BTC-USDT-SWAP"}, {"ordId", "312269865356374017"},
                                           {"clOrdId", ""}, {"px", "50000"}, {"sz", "7"}, {"ordType", "limit"},
                                           {"side", "buy"}, {"state", "partially_filled"}, {"accFillSz", "3"},
                                           {"avgPx", "50000"}, {"fee", "0"}, {"feeCcy", "USDT"},
                                           {"cTime", "1700000000000"}, {"uTime", "1700000000000"}, {"tdMode", "cross"}}});
    const auto orders = awaitTask(connector.fetchOrdersHistoric());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->ticker().symbol, "BTC/USDT:USDT");
    EXPECT_EQ(orders[0]->origBaseQty(), BigFloat::parse("0.07"));
    EXPECT_EQ(orders[0]->filledBaseQty(), BigFloat::parse("0.03"));
    EXPECT_TRUE(session.okx.authFailures.isEmpty()) << session.okx.authFailures.join(", ").toStdString();
}

TEST(CcxtOkxStandIn, ASwapAndASpotMarketGetTheirQuotesFromOneCycle) {
    OkxSession session;
    CcxtBrokerConnector& connector = *session.connector;
    ASSERT_TRUE(awaitTask(connector.connect()));
    const InstrumentListPtr instruments = awaitTask(connector.initialize());
    ASSERT_TRUE(instruments);
    InstrumentPtr spot, swap;
    for (const InstrumentPtr& i : *instruments) {
        if (i->ticker().symbol == QLatin1String("BTC/USDT")) spot = i;
        if (i->ticker().symbol == QLatin1String("BTC/USDT:USDT")) swap = i;
    }
    ASSERT_TRUE(spot && swap);
    // A swap position's price is followed beside a watched spot market.
    std::map<QString, int> stats;
    auto watched = connector.subscribeToTickerStatsUpdates(spot, [&](const auto&) { ++stats["spot"]; });
    auto position = connector.subscribeToTickerStatsUpdates(swap, [&](const auto&) { ++stats["swap"]; });
    // Once a poll timer is scheduled, advancing 100 ms fires it; the server answers the SPOT and
    // SWAP ticker requests separately, and both callbacks must run with each market's own ask and
    // bid, 101/99 and 50010/50000.
    ASSERT_TRUE(pumpUntil([&] { return session.clock->nextDueIn().has_value(); }));
    session.clock->advance(100ms);
    ASSERT_TRUE(pumpUntil([&] { return stats["spot"] > 0 && stats["swap"] > 0; }, 30000));
    EXPECT_DOUBLE_EQ(spot->stats.ask, 101);
    EXPECT_DOUBLE_EQ(spot->stats.bid, 99);
    EXPECT_DOUBLE_EQ(swap->stats.ask, 50010);
    EXPECT_DOUBLE_EQ(swap->stats.bid, 50000);
    watched.cancel();
    position.cancel();
}

}  // namespace
