#include "BinanceTestSupport.h"
#include "core/http/DefaultHttpClient.h"
#include "core/http/HttpTransport.h"
#include "services/brokers/binance/BinanceSpotWs.h"

namespace zt {
namespace {

using test::BinanceStandIn;

QString klineFrame(qint64 time, const char* close) {
    const Json event{{"e", "kline"}, {"E", time + 5}, {"s", "ETHUSDT"},
                     {"k", {{"t", time}, {"T", time + 899999}, {"s", "ETHUSDT"}, {"i", "15m"}, {"o", "10.0"},
                            {"c", close}, {"h", "12.0"}, {"l", "9.5"}, {"v", "100.0"}, {"x", false}}}};
    return QString::fromStdString(event.dump());
}

QString tickerFrame() {
    const Json event{{"e", "24hrTicker"}, {"E", 1}, {"s", "ETHUSDT"}, {"p", "5.00"}, {"P", "2.5"}, {"w", "200"},
                     {"x", "200"},      {"c", "205.00"}, {"Q", "1"}, {"b", "204.9"}, {"B", "1"}, {"a", "205.1"},
                     {"A", "1"},        {"o", "200"}, {"h", "210"}, {"l", "190"}, {"v", "1000.5"}, {"q", "200000"},
                     {"O", 0},          {"C", 86400000}, {"F", 1}, {"L", 100}, {"n", 100}};
    return QString::fromStdString(event.dump());
}

Json executionReport(qint64 id, const char* status, const char* filled, const char* quote) {
    return Json{{"e", "executionReport"}, {"E", 1}, {"s", "ETHUSDT"}, {"c", "client-1"}, {"S", "BUY"},
                {"o", "LIMIT"}, {"f", "GTC"}, {"q", "2.00000000"}, {"p", "100.00000000"}, {"P", "0.00000000"},
                {"X", status}, {"i", id}, {"z", filled}, {"Z", quote}, {"Q", "0.00000000"}, {"O", 1700000000000},
                {"T", 1700000005000}};
}

class BinanceStreams : public test::BinanceFixture {
protected:
    std::unique_ptr<BinanceBrokerConnector> connector;
    InstrumentPtr eth;

    void SetUp() override {
        exchange.exchangeInfo["symbols"] = Json::array({test::symbolEntry("ETHUSDT", "ETH", "USDT")});
        connector = connectedConnector();
        run(connector->initialize());
        eth = connector->spotApi().findBySymbol(QStringLiteral("ETHUSDT"));
    }
    const QString userPath = QString::fromLatin1(BinanceStandIn::wsApiPath);
    // Moves the fake clock to the next pause or timer (5 s at most) whenever nothing happens.
    bool pump(const std::function<bool()>& condition) {
        return test::pumpUntil([&] {
            if (condition()) return true;
            if (clock->hasPendingSleep()) clock->advanceToNextSleep();
            else if (const auto due = clock->nextDueIn(); due && *due <= 5000) clock->advanceToNext();
            return false;
        });
    }
    // Processes events, moving the fake clock by step each turn, until the condition holds.
    bool pumpStepping(std::chrono::milliseconds step, const std::function<bool()>& condition) {
        return test::pumpUntil([&] {
            if (condition()) return true;
            clock->advance(step);
            return false;
        });
    }
    std::vector<OrderPtr> stored() { return *tradingContext.findOrders("Binance", *run(connector->getPortfolio())); }
};

TEST_F(BinanceStreams, OneKlineSocketPerKeyClosedNormallyAfterTheLastSubscriber) {
    const TickerWithTimeFrame key{eth, InstrumentTimeframe::m15};
    std::vector<CandleStick> bars;
    auto first = connector->subscribeToCandlesticksUpdates(key, [&](const CandleNotificationEvent& e) { bars.push_back(*e.info); });
    auto second = connector->subscribeToCandlesticksUpdates(key, [](const CandleNotificationEvent&) {});
    ASSERT_TRUE(pump([&] { return !exchange.openPeers("/ws").empty() && !exchange.openPeers("/ws")[0]->received.isEmpty(); }));
    ASSERT_EQ(exchange.openPeers("/ws").size(), 1u);
    const auto peer = exchange.openPeers("/ws")[0];
    EXPECT_EQ(peer->received[0], QStringLiteral(R"({"method":"SUBSCRIBE","params":["ethusdt@kline_15m"],"id":1})"));

    // The subscription's reply and a frame that is not JSON are passed over; the next frame arrives.
    exchange.send("/ws", QStringLiteral("not json"));
    exchange.send("/ws", klineFrame(1700000100000, "11.5"));
    ASSERT_TRUE(pump([&] { return !bars.empty(); }));
    EXPECT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].time, 1700000100000);
    EXPECT_EQ(bars[0].close, 11.5);
    EXPECT_EQ(bars[0].volume, 100.0);

    connector->unsubscribeToCandlesticksUpdates(key, first);
    EXPECT_FALSE(peer->closed);
    connector->unsubscribeToCandlesticksUpdates(key, second);
    ASSERT_TRUE(pump([&] { return peer->closed; }));
    EXPECT_EQ(peer->closeCode, 1000);
}

// While a dropped stream is not back, the notice board says so.
TEST_F(BinanceStreams, ADroppedSocketReconnectsAndSubscribesAgain) {
    auto notices = std::make_shared<NoticeBoard>();
    connector->setNotices(notices);
    const TickerWithTimeFrame key{eth, InstrumentTimeframe::h1};
    int received = 0;
    auto subscription = connector->subscribeToCandlesticksUpdates(key, [&](const CandleNotificationEvent&) { ++received; });
    ASSERT_TRUE(pump([&] { return exchange.openPeers("/ws").size() == 1 && !exchange.openPeers("/ws")[0]->received.isEmpty(); }));
    EXPECT_TRUE(notices->texts().isEmpty());
    exchange.drop("/ws");
    ASSERT_TRUE(test::pumpUntil([&] { return !notices->texts().isEmpty(); }));
    EXPECT_EQ(notices->texts(), QStringList{BinanceSpotWs::lostNotice()});
    // Reconnects after the back-off (the fake clock moves to it).
    ASSERT_TRUE(test::pumpUntil([&] {
        // Only the reconnection's back-off is moved over, not the keep-alive or the renewal.
        const auto due = clock->nextDueIn();
        if (exchange.openPeers("/ws").empty() && due && *due <= 1000) clock->advanceToNext();
        return exchange.openPeers("/ws").size() == 1 && !exchange.openPeers("/ws")[0]->received.isEmpty();
    }));
    EXPECT_EQ(exchange.openPeers("/ws")[0]->received[0],
              QStringLiteral(R"({"method":"SUBSCRIBE","params":["ethusdt@kline_1h"],"id":1})"));
    EXPECT_TRUE(notices->texts().isEmpty()) << "back: no notice";
    exchange.send("/ws", klineFrame(1700000000000, "1"));
    ASSERT_TRUE(pump([&] { return received == 1; }));

    // Lost again, then closed with the last subscriber: the cause is gone, and so is its notice.
    exchange.drop("/ws");
    ASSERT_TRUE(test::pumpUntil([&] { return !notices->texts().isEmpty(); }));
    connector->unsubscribeToCandlesticksUpdates(key, subscription);
    EXPECT_TRUE(notices->texts().isEmpty());
}

// What the streams tell the network's health, by address.
struct AddressReporter final : HttpHealthReporter {
    QList<QUrl> unreachable, reached;
    void reportHttpConnectionError() override {}
    void reportHttpCommunicationError() override {}
    void reportHttpSlowQueries() override {}
    void reportHttpRetry() override {}
    void reportHttpUnreachable(const QUrl& url) override { unreachable.append(url); }
    void reportHttpReached(const QUrl& url) override { reached.append(url); }
};

// A stream that cannot reach the exchange tells the network so, as a request would, and one that
// connects tells that the exchange answers; once the network is back a lost stream tries again at
// once, not at the end of its pause, so its notice ends with the connection problem.
TEST_F(BinanceStreams, LostStreamsTellTheNetworkAndTryAgainOnceItIsBack) {
    AddressReporter reporter;
    auto health = std::make_shared<StreamHealth>([&reporter] { return &reporter; });
    auto notices = std::make_shared<NoticeBoard>();
    connector->setNotices(notices);
    connector->spotWs().setStreamHealth(health);
    const QUrl stream = QUrl(exchange.wsUrl() + QStringLiteral("/ws"));
    const QUrl host = StreamHealth::httpUrlOf(stream);
    EXPECT_EQ(host.scheme(), "http");
    auto subscription = connector->subscribeToCandlesticksUpdates({eth, InstrumentTimeframe::h1},
                                                                  [](const CandleNotificationEvent&) {});
    ASSERT_TRUE(pump([&] { return exchange.openPeers("/ws").size() == 1; }));
    ASSERT_TRUE(test::pumpUntil([&] { return !reporter.reached.isEmpty(); }));
    EXPECT_EQ(reporter.reached, QList<QUrl>{host});

    // The server goes: a dropped connection alone tells nothing, the next try that finds nobody does.
    exchange.stopStreaming();
    ASSERT_TRUE(test::pumpUntil([&] { return !notices->texts().isEmpty(); }));
    EXPECT_TRUE(reporter.unreachable.isEmpty());
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto due = clock->nextDueIn();
        if (due && *due <= 1000) clock->advanceToNext();  // the first pause only
        return !reporter.unreachable.isEmpty();
    }));
    EXPECT_EQ(reporter.unreachable, QList<QUrl>{host});
    EXPECT_EQ(notices->texts(), QStringList{BinanceSpotWs::lostNotice()});

    // Back: told so, the stream reconnects without waiting out its pause (the clock stands still).
    ASSERT_TRUE(exchange.streamAgain());
    test::pumpUntil([] { return false; }, 50);
    EXPECT_TRUE(exchange.openPeers("/ws").empty()) << "it waits for its pause";
    health->networkBack();
    ASSERT_TRUE(test::pumpUntil([&] { return exchange.openPeers("/ws").size() == 1 && notices->texts().isEmpty(); }));
    EXPECT_EQ(reporter.reached.size(), 2);
    connector->unsubscribeToCandlesticksUpdates({eth, InstrumentTimeframe::h1}, subscription);
}

TEST_F(BinanceStreams, TickerEventsUpdateTheInstrumentsStatistics) {
    int notified = 0;
    auto subscription = connector->subscribeToTickerStatsUpdates(eth, [&](const TickerStatsNotificationEvent&) { ++notified; });
    ASSERT_TRUE(pump([&] { return exchange.openPeers("/ws/ethusdt@ticker").size() == 1; }));
    exchange.send("/ws/ethusdt@ticker", tickerFrame());
    ASSERT_TRUE(pump([&] { return notified == 1; }));
    EXPECT_DOUBLE_EQ(eth->stats.priceChangeRatio, 0.025);
    EXPECT_EQ(eth->stats.current.close, 205.0);
    EXPECT_EQ(eth->stats.bid, 204.9);
    EXPECT_EQ(eth->stats.volume24h, 1000.5);

    // An event lacking one of its keys changes nothing; the next one is handled.
    Json partial = Json::parse(tickerFrame().toStdString());
    partial.erase("n");
    partial["c"] = "999";
    exchange.send("/ws/ethusdt@ticker", QString::fromStdString(partial.dump()));
    exchange.send("/ws/ethusdt@ticker", tickerFrame());
    ASSERT_TRUE(pump([&] { return notified == 2; }));
    EXPECT_EQ(eth->stats.current.close, 205.0);
    connector->unsubscribeToTickerStatsUpdates(eth, subscription);
}

TEST_F(BinanceStreams, TheUserDataIsSubscribedOnTheWebSocketApiWithASignedRequest) {
    ASSERT_TRUE(pump([&] { return exchange.userDataSubscriptions() == 1; }));
    EXPECT_TRUE(exchange.callsTo(QStringLiteral("/api/v3/userDataStream")).empty());
    const Json request = Json::parse(exchange.openPeers(userPath).at(0)->received.at(0).toStdString());
    EXPECT_EQ(request["method"], "userDataStream.subscribe.signature");
    std::vector<std::string> names;
    for (const auto& [name, value] : request["params"].items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"apiKey", "timestamp", "signature"}));
    EXPECT_TRUE(connector->spotWs().userDataStream()->isSubscribed());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(BinanceStreams, ExecutionReportsUpsertOrdersAndAccountEventsUpdateBalances) {
    ASSERT_TRUE(pump([&] { return exchange.userDataSubscriptions() == 1; }));
    exchange.pushUserEvent(executionReport(42, "NEW", "0.00000000", "0.00000000"));
    ASSERT_TRUE(pump([&] { return stored().size() == 1; }));
    OrderPtr order = stored().at(0);
    EXPECT_EQ(order->status(), OrderStatus::working);
    EXPECT_EQ(order->limitPrice(), BigFloat::parse("100"));
    EXPECT_EQ(order->filledAvgPrice(), BigFloat::zero());

    exchange.pushUserEvent(executionReport(42, "FILLED", "2.00000000", "201.00000000"));
    ASSERT_TRUE(pump([&] { return stored().at(0)->status() == OrderStatus::filled; }));
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().at(0)->filledAvgPrice(), BigFloat::parse("100.5"));

    const Json account{{"e", "outboundAccountPosition"}, {"E", 2}, {"u", 2},
                       {"B", Json::array({{{"a", "ETH"}, {"f", "2.00000000"}, {"l", "0.00000000"}},
                                          {{"a", "BTC"}, {"f", "0.00000000"}, {"l", "0.00000000"}}})}};
    exchange.pushUserEvent(account);
    ASSERT_TRUE(pump([&] { return run(connector->getPortfolio())->getBalance("ETH").has_value(); }));
    const Portfolio after = *run(connector->getPortfolio());
    EXPECT_EQ(after.getBalance("ETH")->free, 2.0);
    EXPECT_FALSE(after.getBalance("BTC").has_value());  // emptied
}

class BinanceStreamsRefused : public BinanceStreams {
protected:
    void SetUp() override {
        exchange.refuseUserData = Json{{"code", -1003}, {"msg", "Too many requests."}};
        exchange.openOrders = Json::array({test::orderRecord("ETHUSDT", 7, "LIMIT")});
        exchange.signedRoute = [](const BinanceStandIn::Call& call) -> std::optional<test::ScriptedReply> {
            if (call.path != QLatin1String("/api/v3/order") || call.method != "GET") return std::nullopt;
            Json filled = test::orderRecord("ETHUSDT", 7, "LIMIT");
            filled["status"] = "FILLED";
            return BinanceStandIn::json(200, filled);
        };
        BinanceStreams::SetUp();
    }
};

// A subscription the exchange refuses leaves the connection up: the account is read over REST
// every few seconds, an order that leaves the open list is looked up, and once the exchange
// takes the subscription again the polling stops.
TEST_F(BinanceStreamsRefused, TheAccountIsPolledUntilTheStreamIsBack) {
    EXPECT_TRUE(connector->isConnected());
    ASSERT_TRUE(pump([&] { return !exchange.callsTo(QStringLiteral("/api/v3/openOrders")).empty(); }));
    EXPECT_EQ(notices, QStringList{BinanceUserDataStream::unavailableNotice});
    ASSERT_TRUE(pump([&] { return stored().size() == 1; }));
    EXPECT_EQ(stored().at(0)->status(), OrderStatus::working);

    // The order is filled meanwhile: the next poll no longer lists it and reads its final state.
    exchange.openOrders = Json::array();
    ASSERT_TRUE(pumpStepping(std::chrono::seconds(1), [&] { return stored().at(0)->status() == OrderStatus::filled; }));
    const auto lookup = exchange.callsTo(QStringLiteral("/api/v3/order")).at(0);
    EXPECT_EQ(test::param(lookup, "orderId"), QStringLiteral("7"));
    EXPECT_EQ(test::param(lookup, "symbol"), QStringLiteral("ETHUSDT"));
    const size_t polls = exchange.callsTo(QStringLiteral("/api/v3/openOrders")).size();
    EXPECT_GE(exchange.callsTo(QStringLiteral("/api/v3/account")).size(), polls);

    // The exchange takes the subscription again: the polling stops.
    exchange.refuseUserData.reset();
    ASSERT_TRUE(pumpStepping(std::chrono::seconds(5), [&] { return exchange.userDataSubscriptions() == 1; }));
    ASSERT_TRUE(pump([&] { return !connector->spotWs().userDataStream()->isPolling(); }));
    const size_t pollsThen = exchange.callsTo(QStringLiteral("/api/v3/openOrders")).size();
    clock->advance(std::chrono::seconds(30));
    test::pumpUntil([] { return false; }, 100);
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/openOrders")).size(), pollsThen);
    EXPECT_EQ(notices.size(), 1);
}

// The account is polled over a transport the test sees, and every poll's first read is left
// unanswered by the exchange.
class BinanceStreamsPollHeld : public BinanceStreams {
protected:
    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();

    void SetUp() override {
        SmartHttpClient::Options options;
        options.clock = clock;
        http = std::make_shared<SmartHttpClient>(QStringLiteral("binance"), std::make_shared<DefaultHttpClient>(transport),
                                                 options);
        exchange.refuseUserData = Json{{"code", -1003}, {"msg", "Too many requests."}};
        holdNextPoll();
        BinanceStreams::SetUp();
    }
    void holdNextPoll() {
        test::ScriptedReply silent;
        silent.kind = test::ScriptedReply::Kind::raw;
        silent.keepOpen = true;
        exchange.inject(QStringLiteral("GET /api/v3/openOrders"), silent);
    }
};

// A disconnect while a poll waits for the exchange ends the poll and its request before it
// returns, however often it happens: nothing is left in flight to pile up over a long session.
TEST_F(BinanceStreamsPollHeld, ADisconnectDuringAPollEndsThePollAndItsRequest) {
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            holdNextPoll();
            ASSERT_TRUE(run(connector->connect()));
        }
        ASSERT_TRUE(pump([&] {
            return connector->spotWs().pollsInFlight() == 1 && transport->inFlightCount() == 1 &&
                   exchange.callsTo(QStringLiteral("/api/v3/openOrders")).size() == size_t(round + 1);
        }));
        run(connector->disconnect());
        ASSERT_EQ(connector->spotWs().pollsInFlight(), 0);
        ASSERT_EQ(transport->inFlightCount(), 0);
    }
    EXPECT_EQ(exchange.callsTo(QStringLiteral("/api/v3/openOrders")).size(), 100u);
}

TEST_F(BinanceStreams, ALostStreamIsPolledForUntilItReconnectsAndSubscribesAgain) {
    ASSERT_TRUE(pump([&] { return exchange.userDataSubscriptions() == 1; }));
    exchange.drop(userPath);
    ASSERT_TRUE(pump([&] { return !exchange.callsTo(QStringLiteral("/api/v3/openOrders")).empty(); }));
    EXPECT_EQ(notices.size(), 1);
    // The connection comes back after its back-off and asks for the stream with a fresh signature.
    ASSERT_TRUE(pumpStepping(std::chrono::milliseconds(500), [&] { return exchange.userDataSubscriptions() == 2; }));
    ASSERT_TRUE(pump([&] { return !connector->spotWs().userDataStream()->isPolling(); }));
    exchange.pushUserEvent(executionReport(43, "NEW", "0.00000000", "0.00000000"));
    ASSERT_TRUE(pump([&] { return stored().size() == 1; }));
}

TEST_F(BinanceStreams, DisconnectingStopsTheUserStreamButNotTheMarketStreams) {
    auto subscription = connector->subscribeToTickerStatsUpdates(eth, [](const TickerStatsNotificationEvent&) {});
    ASSERT_TRUE(pump([&] {
        return exchange.openPeers("/ws/ethusdt@ticker").size() == 1 && exchange.userDataSubscriptions() == 1;
    }));
    run(connector->disconnect());
    ASSERT_TRUE(pump([&] { return exchange.openPeers(userPath).empty(); }));
    EXPECT_EQ(exchange.openPeers("/ws/ethusdt@ticker").size(), 1u);
    const size_t calls = exchange.calls().size();
    clock->advance(std::chrono::minutes(31));  // nothing polls or subscribes any more
    test::pumpUntil([] { return false; }, 100);
    EXPECT_EQ(exchange.calls().size(), calls);
    connector->unsubscribeToTickerStatsUpdates(eth, subscription);
}

}  // namespace
}  // namespace zt
