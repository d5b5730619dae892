/*
 * Tests BrokersService over two FakeConnectors, Binance then Alpaca, that write to one shared log.
 * A FakeExperience records user-facing notices, and a TestWorkspace wraps a fresh UserContext. The
 * tests cover connecting and disconnecting, restoring and remembering the chosen account, and the
 * order of refresh and announcement when the account changes. They also cover overlapping
 * connections, a failing initialization, the order checks and shutdown. Service events land in
 * events only after deliver, so tests deliver before reading them.
 */
#include "services/brokers/BrokersService.h"

#include "BrokersTestSupport.h"
#include "TestWorkspace.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::await;
using test::deliver;
using test::FakeConnector;
using test::tickerOf;
using Log = std::vector<std::string>;

// A portfolio named "Account <id>" with that id.
Portfolio account(const char* id) {
    return Portfolio{.name = QStringLiteral("Account ") + id, .id = id};
}

// The service over two fake connectors, Binance then Alpaca, sharing one log.
class BrokersServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<Log> log = std::make_shared<Log>();
    test::FakeExperience experience;
    UserContextPtr userContext = std::make_shared<UserContext>();
    test::TestWorkspace workspace{nullptr, userContext};
    FakeConnector* binance = nullptr;
    FakeConnector* alpaca = nullptr;
    // Held by pointer so SetUp can build everything anew; the order-check test calls SetUp once
    // per case.
    std::unique_ptr<BrokersService> service;
    std::vector<BrokersServiceEventType> events;
    StreamSubscription listening;

    void SetUp() override {
        service = std::make_unique<BrokersService>(
            BrokersService::Dependencies{&experience, &workspace});
        auto b = std::make_unique<FakeConnector>("Binance", log);
        auto a = std::make_unique<FakeConnector>("Alpaca", log);
        binance = b.get();
        alpaca = a.get();
        service->addConnector(std::move(b));
        service->addConnector(std::move(a));
        service->setup();
        // The subscription lives as long as the fixture, so events keeps collecting.
        listening = service->events().listen([this](BrokersServiceEventType e) { events.push_back(e); });
    }
    void connect(const QString& brokerId) { await(service->connectBroker(brokerId)); }
};

TEST_F(BrokersServiceTest, ConnectMakesTheConnectorCurrentAndRunsTheSequence) {
    alpaca->portfolios = {account("1"), account("2")};
    connect("Alpaca");
    EXPECT_EQ(service->currentConnector(), alpaca);
    EXPECT_EQ(experience.calls, Log{"connected"});
    EXPECT_EQ(*log, (Log{"connect+ Alpaca", "connect- Alpaca"}));  // no stored account: none chosen
    // Connecting initialises the other connector too, once.
    EXPECT_EQ(binance->initializeCalls, 1);
    EXPECT_EQ(alpaca->fetchOrdersCalls, 1);
    EXPECT_EQ(alpaca->fetchPositionsCalls, 1);
    deliver();
    EXPECT_TRUE(events.empty()) << "connectBroker itself announces nothing";
    // Only notifyConnected announces onConnected.
    service->notifyConnected();
    deliver();
    EXPECT_EQ(events, std::vector{BrokersServiceEventType::onConnected});
    // With no stored account, the first portfolio becomes the current one.
    EXPECT_EQ(await(service->getPortfolio())->id, "1");
    EXPECT_EQ(await(service->getPortfolios()).size(), 2u);
}

TEST_F(BrokersServiceTest, ConnectRestoresTheStoredAccountUnlessItVanished) {
    alpaca->portfolios = {account("1"), account("2")};
    // The stored context names account "2" for Alpaca.
    userContext->brokersContexts.push_back(std::make_shared<BrokerContext>(BrokerContext{"Alpaca", "2"}));
    connect("Alpaca");
    EXPECT_EQ(alpaca->selected->id, "2");

    await(service->disconnectBroker());
    // "gone" matches none of the connector's portfolios.
    userContext->brokersContexts[0]->portfolioId = "gone";
    connect("Alpaca");
    EXPECT_EQ(alpaca->selected->id, "1") << "the connector's own choice stays";
}

TEST_F(BrokersServiceTest, ConnectingAnotherBrokerDisconnectsTheCurrentOneQuietly) {
    connect("Alpaca");
    connect("Binance");
    EXPECT_EQ(service->currentConnector(), binance);
    EXPECT_FALSE(alpaca->connected);
    // The experience hears only two connects; Alpaca's disconnect is neither logged there nor
    // announced.
    EXPECT_EQ(experience.calls, (Log{"connected", "connected"}));
    deliver();
    EXPECT_TRUE(events.empty());

    // An unknown broker only disconnects.
    connect("Nowhere");
    // The unknown id leaves nothing current and Binance disconnected.
    EXPECT_EQ(service->currentConnector(), nullptr);
    EXPECT_FALSE(binance->connected);
}

TEST_F(BrokersServiceTest, AnEmptyKeyDialogOrAFailureLeavesNoBrokerCurrent) {
    // A declined connect leaves nothing current and tells the experience nothing.
    alpaca->connectAnswer = false;
    connect("Alpaca");
    EXPECT_EQ(service->currentConnector(), nullptr);
    EXPECT_TRUE(experience.calls.empty());

    binance->connectError = "Unable to connect: bad key";
    // Run as a task so the exception can be caught from outcome->get after pumping.
    auto outcome = test::startTask(service->connectBroker("Binance"));
    ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }));
    try {
        outcome->get();
        FAIL() << "the failure reaches the caller";
    } catch (const ServerException& e) {
        EXPECT_EQ(e.toString(), "Unable to connect: bad key");
    }
    EXPECT_EQ(service->currentConnector(), nullptr);
}

TEST_F(BrokersServiceTest, OverlappingConnectionsAuthoriseOneAtATimeAndTheLastDecides) {
    // The gates keep each connect open until completed, so the overlap can be steered.
    binance->connectGate.emplace();
    alpaca->connectGate.emplace();
    auto first = test::startTask(service->connectBroker("Binance"));
    auto second = test::startTask(service->connectBroker("Alpaca"));
    deliver();
    // Binance's connect is open, and Alpaca's has not started.
    EXPECT_EQ(*log, Log{"connect+ Binance"}) << "the second waits for the first";
    binance->connectGate->complete(true);
    ASSERT_TRUE(test::pumpUntil([&] { return first->done; }));
    // Four entries: Binance's connect pair, its disconnect and Alpaca's connect start. Only then
    // is Alpaca's gate opened.
    ASSERT_TRUE(test::pumpUntil([&] { return log->size() == 4; }));
    alpaca->connectGate->complete(true);
    ASSERT_TRUE(test::pumpUntil([&] { return second->done; }));
    EXPECT_EQ(*log, (Log{"connect+ Binance", "connect- Binance", "disconnect Binance", "connect+ Alpaca",
                         "connect- Alpaca"}));
    // The later request decides which broker is current.
    EXPECT_EQ(service->currentConnector(), alpaca);
    EXPECT_FALSE(binance->connected);
}

TEST_F(BrokersServiceTest, DisconnectTwiceAnnouncesOnce) {
    connect("Alpaca");
    await(service->disconnectBroker());
    await(service->disconnectBroker());
    deliver();
    // One onDisconnected: the second call finds nothing connected.
    EXPECT_EQ(events, std::vector{BrokersServiceEventType::onDisconnected});
    EXPECT_EQ(experience.calls, (Log{"connected", "disconnected Alpaca"}));
    EXPECT_EQ(service->currentConnector(), nullptr);
    EXPECT_TRUE(await(service->getPortfolios()).empty());
    EXPECT_FALSE(await(service->getPortfolio()).has_value());
}

TEST_F(BrokersServiceTest, SetPortfolioRemembersTheAccountInOneBrokerContext) {
    await(service->setPortfolio(account("9")));  // no broker: nothing
    EXPECT_TRUE(userContext->brokersContexts.empty());

    alpaca->portfolios = {account("1"), account("2")};
    connect("Alpaca");
    await(service->setPortfolio(account("2")));
    await(service->setPortfolio(account("1")));
    // One context per broker, updated in place, not appended.
    ASSERT_EQ(userContext->brokersContexts.size(), 1u);
    EXPECT_EQ(userContext->brokersContexts[0]->brokerId, "Alpaca");
    EXPECT_EQ(userContext->brokersContexts[0]->portfolioId, "1");
    EXPECT_EQ(alpaca->selected->id, "1");
}

TEST_F(BrokersServiceTest, AnotherAccountRefreshesTradingThenIsAnnouncedOnce) {
    alpaca->portfolios = {account("1"), account("2")};
    connect("Alpaca");
    ASSERT_EQ(await(service->getPortfolio())->id, "1");
    // The baseline after the fetch made by connect.
    const int fetched = alpaca->fetchOrdersCalls;
    // What the listeners read when the change reaches them.
    std::vector<std::size_t> ordersSeen;
    StreamSubscription reading = service->events().listen(
        [this, &ordersSeen](BrokersServiceEventType) { ordersSeen.push_back(service->trading().orders().size()); });

    await(service->setPortfolio(account("1")));  // the selected one: nothing to tell
    deliver();
    EXPECT_TRUE(events.empty());
    // Choosing the current account neither fetches nor announces.
    EXPECT_EQ(alpaca->fetchOrdersCalls, fetched);

    const Ticker aapl = tickerOf("Alpaca", "AAPL");
    alpaca->ordersToFetch = {test::order(aapl, OrderStatus::filled, 1000), test::order(aapl, OrderStatus::working, 2000)};
    await(service->setPortfolio(account("2")));
    EXPECT_EQ(alpaca->fetchOrdersCalls, fetched + 1);
    // Positions are fetched twice in all: once at connect and once for the change.
    EXPECT_EQ(alpaca->fetchPositionsCalls, 2);
    deliver();
    EXPECT_EQ(events, std::vector{BrokersServiceEventType::onPortfolioChanged});
    // A single reading of 2 shows that the orders were refreshed before the event went out.
    EXPECT_EQ(ordersSeen, std::vector<std::size_t>{2}) << "the new account's orders are in place first";

    await(service->setPortfolio(account("2")));  // the same account again
    deliver();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(alpaca->fetchOrdersCalls, fetched + 1);

    // After a reconnection the account is learnt anew: choosing the restored one tells nothing.
    await(service->disconnectBroker());
    connect("Alpaca");
    // Restored from the context saved by setPortfolio.
    EXPECT_EQ(alpaca->selected->id, "2");
    await(service->setPortfolio(account("2")));
    deliver();
    // Only onDisconnected is added, since after reconnecting "2" is already current. onConnected
    // is missing because notifyConnected is not called.
    EXPECT_EQ(events, (std::vector{BrokersServiceEventType::onPortfolioChanged, BrokersServiceEventType::onDisconnected}));
}

TEST_F(BrokersServiceTest, AFailedRefreshAfterAnotherAccountStillAnnouncesItAndReachesTheCaller) {
    alpaca->portfolios = {account("1"), account("2")};
    connect("Alpaca");
    // The order fetch fails after the account has been switched.
    alpaca->fetchError = "orders unavailable";
    auto choosing = test::startTask(service->setPortfolio(account("2")));
    ASSERT_TRUE(test::pumpUntil([&] { return choosing->done; }));
    EXPECT_THROW(choosing->get(), ServerException);
    EXPECT_EQ(alpaca->selected->id, "2");
    EXPECT_EQ(userContext->brokersContexts.at(0)->portfolioId, "2");
    deliver();
    // The switch still stands and is announced, while the caller still gets the error.
    EXPECT_EQ(events, std::vector{BrokersServiceEventType::onPortfolioChanged});
}

TEST_F(BrokersServiceTest, InitializeAddsEachListOnceAndLogsAFailingConnector) {
    test::TempSupportFolder folder;
    binance->list("BTCUSDT");
    alpaca->list("AAPL");
    binance->initializeError = "exchange down";
    connect("Alpaca");
    await(service->initializeConnectors());
    await(service->market().getTickersWithData());
    const auto& composite = service->market().instruments();
    // Only Alpaca's list joins, since Binance's initialization failed.
    ASSERT_EQ(composite.children().size(), 1u);
    EXPECT_EQ(composite.length(), 1u);
    EXPECT_EQ(composite.elementAt(0)->ticker().symbol, "AAPL");

    const QStringList lines = folder.logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    // The failure is logged as two error lines: the connector first, then its message.
    EXPECT_TRUE(lines[0].endsWith("erro] Unable to initialize broker connector:BrokerConnector(Binance)")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("erro] exchange down")) << lines[1].toStdString();

    // Binance recovers: its list joins once, after Alpaca's.
    binance->initializeError.reset();
    binance->connected = true;
    await(service->initializeConnectors());
    // Called twice, yet only one child is added, so a list joins once; Binance's comes after
    // Alpaca's.
    await(service->initializeConnectors());
    EXPECT_EQ(composite.children().size(), 2u);
    EXPECT_EQ(composite.elementAt(1)->ticker().symbol, "BTCUSDT");
}

struct OrderCheckCase {
    const char* name;
    const char* connectTo;       // "" for no broker
    bool stillConnected;
    const char* broker;
    const char* symbol;
    // nullopt means allowed; otherwise it is the reason expected.
    std::optional<QString> place;
    std::optional<QString> edit;
};

TEST_F(BrokersServiceTest, OrderChecksGiveTheirReasons) {
    const auto cr = InstrumentFeaturesAction::supportCancelReplace;
    const std::vector<OrderCheckCase> cases = {
        {"no broker", "", true, "Alpaca", "AAPL", BrokersService::connectFirstMessage, BrokersService::connectFirstMessage},
        {"connection dropped", "Alpaca", false, "Alpaca", "AAPL", BrokersService::notConnectedMessage,
         BrokersService::notConnectedMessage},
        {"other broker listed", "Alpaca", true, "Binance", "BTCUSDT", BrokersService::cannotPlaceMessage,
         BrokersService::cannotEditMessage},
        {"editable", "Alpaca", true, "Alpaca", "AAPL", std::nullopt, std::nullopt},
        {"slash ignored", "Alpaca", true, "Alpaca", "BTC/USD", std::nullopt, std::nullopt},
        {"no cancel-replace", "Alpaca", true, "Alpaca", "TSLA", std::nullopt, BrokersService::noOrderEditionMessage},
        {"not listed", "Alpaca", true, "Alpaca", "MSFT", std::nullopt, BrokersService::noSuchInstrumentMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a fresh service and connectors for each case.
        SetUp();
        // AAPL and BTCUSD can be cancel-replaced, TSLA cannot, and MSFT is not listed.
        alpaca->list("AAPL", {cr});
        alpaca->list("BTCUSD", {cr});
        alpaca->list("TSLA");
        if (*c.connectTo) connect(c.connectTo);
        // Clearing the flag after connecting models a dropped connection; with no broker it stays
        // false.
        alpaca->connected = c.stillConnected && *c.connectTo;
        const Ticker t = tickerOf(c.broker, c.symbol);
        EXPECT_EQ(service->canPlaceOrder(t), c.place);
        EXPECT_EQ(service->canEditOrder(t), c.edit);
    }
}

TEST_F(BrokersServiceTest, ShutdownWaitsForAConnectionAndDisconnects) {
    alpaca->connectGate.emplace();
    auto connecting = test::startTask(service->connectBroker("Alpaca"));
    // Shutdown starts while the connect is still held by its gate.
    auto shutdown = test::startTask(service->shutdown());
    deliver();
    // Shutdown waits for the pending connection.
    EXPECT_FALSE(shutdown->done);
    alpaca->connectGate->complete(true);
    ASSERT_TRUE(test::pumpUntil([&] { return shutdown->done; }));
    EXPECT_TRUE(connecting->done);
    // The connection shutdown waited for is then disconnected.
    EXPECT_EQ(service->currentConnector(), nullptr);
    EXPECT_FALSE(alpaca->connected);
}

}  // namespace
}  // namespace zt
