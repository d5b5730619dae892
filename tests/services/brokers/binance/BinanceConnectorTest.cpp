#include "BinanceTestSupport.h"
#include "core/http/CorsProxyHttpClient.h"
#include "core/log/LogService.h"
#include "services/brokers/RelayFunctionsStandIn.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::BinanceStandIn;

class BinanceConnector : public test::BinanceFixture {};

TEST_F(BinanceConnector, AClosedDialogGivesFalseAndLeavesNothingBehind) {
    prompt->cancel = true;
    BinanceBrokerConnector connector(dependencies());
    EXPECT_FALSE(run(connector.connect()));
    EXPECT_FALSE(connector.isConnected());
    EXPECT_TRUE(connector.apiKey().isEmpty());
    EXPECT_TRUE(exchange.calls().empty());
    EXPECT_EQ(prompt->saves, 0);

    BinanceBrokerConnector withoutDialog([&] {
        auto d = dependencies();
        d.keyPrompt = nullptr;
        return d;
    }());
    EXPECT_FALSE(run(withoutDialog.connect()));
}

TEST_F(BinanceConnector, TheLogoIsScaledForEachAsk) {
    BinanceBrokerConnector connector(dependencies());
    EXPECT_EQ(connector.getBrokerIcon(16).width(), 16);
    const QImage logo = connector.getBrokerIcon(32);
    EXPECT_EQ(logo.width(), 32);
    EXPECT_GT(qAlpha(logo.pixel(16, 16)), 0);  // a picture, not the transparent square
}

TEST_F(BinanceConnector, ARefusedKeyGivesTheExchangesMessage) {
    prompt->key = QStringLiteral("wrong-key");
    BinanceBrokerConnector connector(dependencies());
    EXPECT_EQ(failureOf(connector.connect()),
              QStringLiteral("Unable to connect:Invalid API-key, IP, or permissions for action."));
    EXPECT_FALSE(connector.isConnected());
    EXPECT_TRUE(connector.apiKey().isEmpty());
    EXPECT_TRUE(settings->apiKey.isEmpty() && settings->apiSecret.isEmpty());
    EXPECT_EQ(prompt->saves, 0);  // the keys are not stored

    exchange.account.erase("canTrade");  // a malformed account fails the connection too
    prompt->key = QString::fromLatin1(BinanceStandIn::apiKey);
    EXPECT_TRUE(failureOf(connector.connect()).startsWith(QStringLiteral("Unable to connect:")));
    test::pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(exchange.openPeers(BinanceStandIn::wsApiPath).empty());
    EXPECT_TRUE(exchange.callsTo(QStringLiteral("/api/v3/userDataStream")).empty());
}

TEST_F(BinanceConnector, ConnectsOpensTheUserStreamAndDisconnectsInOrder) {
    auto connector = connectedConnector();
    EXPECT_TRUE(connector->isConnected());
    EXPECT_EQ(prompt->saves, 1);
    ASSERT_TRUE(run(connector->getPortfolio()).has_value());
    EXPECT_EQ(run(connector->getPortfolios()).size(), 1u);
    EXPECT_TRUE(run(connector->fetchPositions()).empty());
    const QString userPath = QString::fromLatin1(BinanceStandIn::wsApiPath);
    ASSERT_TRUE(test::pumpWithClock(*clock, [&] { return exchange.userDataSubscriptions() == 1; }));

    run(connector->initialize());
    EXPECT_TRUE(ordersEngine->isRunning());
    run(connector->disconnect());
    EXPECT_FALSE(connector->isConnected());
    EXPECT_FALSE(ordersEngine->isRunning());
    EXPECT_FALSE(transactionsEngine->isRunning());
    EXPECT_TRUE(connector->apiKey().isEmpty());
    EXPECT_TRUE(exchange.callsTo(QStringLiteral("/api/v3/userDataStream")).empty());
    ASSERT_TRUE(test::pumpUntil([&] { return exchange.openPeers(userPath).empty(); }));
    EXPECT_TRUE(run(connector->getPortfolio()).has_value());  // kept after the disconnection
    run(connector->disconnect());                              // not connected: nothing
}

TEST_F(BinanceConnector, TheLogNeverHoldsTheKeyOrTheSecret) {
    test::TempSupportFolder folder;
    {
        auto connector = connectedConnector();
        exchange.inject(QStringLiteral("POST /api/v3/order"), BinanceStandIn::json(400, {{"code", -1013}}));
        failureOf(connector->spotApi().httpPost(QStringLiteral("/api/v3/order"), {}, true));
        test::pumpWithClock(*clock, [&] { return exchange.userDataSubscriptions() == 1; });
        exchange.send(QString::fromLatin1(BinanceStandIn::wsApiPath), QStringLiteral("not json"));
        test::pumpUntil([] { return false; }, 100);
        prompt->key = QStringLiteral("refused-key-5b1e");
        failureOf(connector->connect());
    }
    const QByteArray text = folder.logText().toUtf8();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(BinanceStandIn::apiKey));
    EXPECT_FALSE(text.contains(BinanceStandIn::apiSecret));
    EXPECT_FALSE(text.contains("refused-key-5b1e"));
    EXPECT_FALSE(text.contains("signature="));
}

// A keyring that cannot keep the key costs the next sign-in its filled fields, not this session:
// the connector stays connected, its user data stream live.
TEST_F(BinanceConnector, AKeyTheKeyringCannotKeepLeavesTheConnectionStanding) {
    prompt->saveFails = true;
    BinanceBrokerConnector connector(dependencies());
    EXPECT_TRUE(run(connector.connect()));
    EXPECT_TRUE(connector.isConnected());
    EXPECT_EQ(prompt->saves, 1);
    ASSERT_TRUE(test::pumpWithClock(*clock, [&] { return exchange.userDataSubscriptions() == 1; }));
    EXPECT_EQ(exchange.openPeers(QString::fromLatin1(BinanceStandIn::wsApiPath)).size(), 1u);
    EXPECT_TRUE(run(connector.getPortfolio()).has_value());
    run(connector.disconnect());
    EXPECT_FALSE(connector.isConnected());
}

// The connector's own REST client: straight to the exchange without an account service, through
// its relay with one. The exchange checks the key and the signature either way, and its
// refusals are met alike: a clock refusal is measured again and the call sent once more; a
// rate limit's Retry-After holds the next calls back, unsent, until the minute has passed.
class BinanceOwnClient : public test::BinanceFixture, public ::testing::WithParamInterface<bool> {
protected:
    std::shared_ptr<test::RelayFunctionsStandIn> functions = std::make_shared<test::RelayFunctionsStandIn>();

    std::unique_ptr<BinanceBrokerConnector> connectorOwnClient() {
        auto d = dependencies();
        d.httpClient = nullptr;
        if (GetParam()) d.functions = functions;
        return std::make_unique<BinanceBrokerConnector>(d);
    }
    OrderRequestPtr marketBuy(const InstrumentPtr& instrument) {
        OrderRequestFields fields;
        fields.instrument = instrument;
        fields.side = OrderSide::buy;
        fields.baseQuantity = BigFloat::parse("0.001");
        return std::make_shared<OrderRequestMarket>(fields);
    }
};

TEST_P(BinanceOwnClient, SignedCallsReachTheExchangeAndItsRefusalsAreMetAlike) {
    const bool relayed = GetParam();
    exchange.exchangeInfo["symbols"] = Json::array({test::symbolEntry("BTCUSDT", "BTC", "USDT")});
    auto connector = connectorOwnClient();
    ASSERT_TRUE(run(connector->connect()));
    run(connector->initialize());
    const auto account = exchange.callsTo(QStringLiteral("/api/v3/account"));
    ASSERT_EQ(account.size(), 1u);  // accepted: key, window, time and signature as the exchange checks them
    EXPECT_EQ(findHttpHeader(account[0].headers, "X-MBX-APIKEY").value_or(QByteArray()), QByteArray(BinanceStandIn::apiKey));
    if (relayed) {
        EXPECT_GE(functions->names.size(), 3);  // time, account, instruments
        EXPECT_EQ(functions->names.count(QStringLiteral("cors_proxy")), functions->names.size());
    } else {
        EXPECT_TRUE(functions->names.isEmpty());
    }

    // The exchange's clock runs 30 s behind: the call is refused, the offset measured again.
    exchange.drift = -30000;
    run(connector->fetchOrdersHistoric());
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/openOrders")).size(), 2u);
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/time")).size(), 2u);

    const InstrumentPtr btc = connector->spotApi().findBySymbol(QStringLiteral("BTCUSDT"));
    ASSERT_TRUE(btc);
    run(connector->executeOrderRequest(marketBuy(btc)));
    EXPECT_EQ(exchange.orders.size(), 1u);

    // The minute's request weight is used up: the order is refused with the exchange's words and
    // not carried out, and the next call waits out the Retry-After without being sent.
    exchange.weightLimit = exchange.usedWeight();
    EXPECT_EQ(failureOf(connector->executeOrderRequest(marketBuy(btc))),
              QStringLiteral("Too much request weight used; current limit is %1 request weight per 1 MINUTE. "
                             "Please use WebSocket Streams for live updates to avoid polling the API.")
                  .arg(*exchange.weightLimit));
    EXPECT_EQ(exchange.orders.size(), 1u);
    const std::size_t sent = exchange.calls().size();
    EXPECT_TRUE(failureOf(connector->fetchOrdersHistoric()).startsWith(QStringLiteral("Too many requests.")));
    EXPECT_EQ(exchange.calls().size(), sent);
    clock->advance(std::chrono::seconds(60));
    run(connector->fetchOrdersHistoric());
    EXPECT_EQ(exchange.calls().size(), sent + 1);
    EXPECT_EQ(relayed, !functions->names.isEmpty());
    run(connector->disconnect());
}

INSTANTIATE_TEST_SUITE_P(BinanceConnector, BinanceOwnClient, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ThroughTheRelay" : "StraightToTheExchange");
                         });

Json tickerEvent(const char* close) {
    return Json{{"e", "24hrTicker"}, {"E", 1}, {"s", "BTCUSDT"}, {"p", "5.00"}, {"P", "2.5"}, {"w", "200"},
                {"x", "200"},      {"c", close}, {"Q", "1"}, {"b", "204.9"}, {"B", "1"}, {"a", "205.1"},
                {"A", "1"},        {"o", "200"}, {"h", "210"}, {"l", "190"}, {"v", "1000.5"}, {"q", "200000"},
                {"O", 0},          {"C", 86400000}, {"F", 1}, {"L", 100}, {"n", 100}};
}

// The connector as a user meets it, every REST call through the backend's relay: connect,
// follow a quote, place an order, lose the streams and get them back.
TEST_F(BinanceConnector, AWholeSessionThroughTheRelay) {
    auto functions = std::make_shared<test::RelayFunctionsStandIn>();
    SmartHttpClient::Options options;
    options.clock = clock;
    http = std::make_shared<SmartHttpClient>(QStringLiteral("binance"), std::make_shared<CorsProxyHttpClient>(functions),
                                             options);
    exchange.exchangeInfo["symbols"] = Json::array({test::symbolEntry("BTCUSDT", "BTC", "USDT")});
    auto connector = connectedConnector();
    run(connector->initialize());
    auto pump = [this](const std::function<bool()>& condition) {
        return test::pumpUntil([&] {
            if (condition()) return true;
            if (clock->hasPendingSleep()) clock->advanceToNextSleep();
            else if (const auto due = clock->nextDueIn(); due && *due <= 5000) clock->advanceToNext();
            return false;
        });
    };
    ASSERT_TRUE(pump([&] { return exchange.userDataSubscriptions() == 1; }));
    EXPECT_TRUE(exchange.callsTo(QStringLiteral("/api/v3/userDataStream")).empty());
    EXPECT_TRUE(functions->names.size() >= 3);  // time, account, instruments: all relayed

    // A quote.
    const InstrumentPtr btc = connector->spotApi().findBySymbol(QStringLiteral("BTCUSDT"));
    int quotes = 0;
    auto subscription = connector->subscribeToTickerStatsUpdates(btc, [&](const TickerStatsNotificationEvent&) { ++quotes; });
    const QString tickerPath = QStringLiteral("/ws/btcusdt@ticker");
    ASSERT_TRUE(pump([&] { return exchange.openPeers(tickerPath).size() == 1; }));
    exchange.send(tickerPath, QString::fromStdString(tickerEvent("205.00").dump()));
    ASSERT_TRUE(pump([&] { return quotes == 1; }));
    EXPECT_EQ(btc->stats.current.close, 205.0);

    // An order: refused with the exchange's own words, then accepted and reported by the stream.
    OrderRequestFields fields;
    fields.instrument = btc;
    fields.side = OrderSide::buy;
    fields.baseQuantity = BigFloat::parse("0.001");
    exchange.inject(QStringLiteral("POST /api/v3/order"),
                    BinanceStandIn::json(400, {{"code", -2010}, {"msg", "Account has insufficient balance for requested action."}}));
    EXPECT_EQ(failureOf(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields))),
              QStringLiteral("Account has insufficient balance for requested action."));
    run(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields)));
    exchange.pushUserEvent(Json{{"e", "executionReport"}, {"E", 1}, {"s", "BTCUSDT"}, {"c", "client-1"}, {"S", "BUY"},
                                {"o", "MARKET"}, {"f", "GTC"}, {"q", "0.00100000"}, {"p", "0.00000000"},
                                {"P", "0.00000000"}, {"X", "FILLED"}, {"i", 1}, {"z", "0.00100000"}, {"Z", "0.20500000"},
                                {"Q", "0.00000000"}, {"O", 1700000000000}, {"T", 1700000000001}});
    const Portfolio portfolio = *run(connector->getPortfolio());
    ASSERT_TRUE(pump([&] { return tradingContext.findOrders("Binance", portfolio)->size() == 1; }));
    EXPECT_EQ(tradingContext.findOrders("Binance", portfolio)->at(0)->status(), OrderStatus::filled);

    // Both streams drop: the account is read through the relay meanwhile, and the user is told.
    exchange.drop(QString::fromLatin1(BinanceStandIn::wsApiPath));
    exchange.drop(tickerPath);
    ASSERT_TRUE(pump([&] { return !exchange.callsTo(QStringLiteral("/api/v3/openOrders")).empty(); }));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(connector->isConnected());

    // They come back after their back-off: the stream is subscribed again and quotes flow.
    ASSERT_TRUE(test::pumpUntil([&] {
        if (exchange.userDataSubscriptions() == 2 && exchange.openPeers(tickerPath).size() == 1) return true;
        clock->advance(std::chrono::milliseconds(500));
        return false;
    }));
    ASSERT_TRUE(pump([&] { return !connector->spotWs().userDataStream()->isPolling(); }));
    exchange.send(tickerPath, QString::fromStdString(tickerEvent("207.00").dump()));
    ASSERT_TRUE(pump([&] { return quotes == 2; }));
    EXPECT_EQ(btc->stats.current.close, 207.0);
    connector->unsubscribeToTickerStatsUpdates(btc, subscription);
    run(connector->disconnect());
}

}  // namespace
}  // namespace zt
