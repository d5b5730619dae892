/*
 * Tests the port that stands between the application and the brokers service. The fixture
 * registers two fake connectors in a fixed order, runs the service's setup and then wraps the
 * service in the port. The tests check three things: how the port routes the sign-in question, how
 * it connects and disconnects, turning refusals into ServerException messages, and how order
 * actions reach the connector whose broker the ticker names. A last test builds the start-up
 * service instead of fakes.
 */
#include "app/adapters/BrokersServicePort.h"

#include <gtest/gtest.h>

#include "services/brokers/BrokersService.h"
#include "services/brokers/BrokersServiceSetup.h"
#include "services/brokers/BrokersTestSupport.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// The message of the ServerException the task raises; empty when it raises none.
QString refusalOf(QCoro::Task<void> task) {
    // Awaiting runs the task to completion. Only a ServerException is caught, so any other
    // exception fails the test.
    try {
        await(std::move(task));
    } catch (const ServerException& error) {
        return error.toString();
    }
    // An empty string stands for an accepted connect and also for one that is silently ignored, as
    // with the unknown broker below.
    return {};
}

// The port over the service with two fake connectors, Binance then Alpaca.
struct PortFixture : ::testing::Test {
    FakeExperience experience;
    std::unique_ptr<BrokersService> service;
    FakeConnector* binance = nullptr;
    FakeConnector* alpaca = nullptr;
    std::unique_ptr<BrokersServicePort> port;

    void SetUp() override {
        // The service gets the fake experience and an empty second dependency.
        service = std::make_unique<BrokersService>(BrokersService::Dependencies{&experience, {}});
        auto b = std::make_unique<FakeConnector>(QStringLiteral("Binance"));
        auto a = std::make_unique<FakeConnector>(QStringLiteral("Alpaca"));
        // The raw pointers are taken before ownership moves into the service, so the tests can
        // still set answers on the fakes and read them back; they live as long as the service
        // does.
        binance = b.get();
        alpaca = a.get();
        service->addConnector(std::move(b));
        service->addConnector(std::move(a));
        // Setup runs only after both connectors are added, and the order of addConnector is the
        // order brokerIds reports.
        service->setup();
        // The port is built last because it is given a reference to the already set-up service.
        port = std::make_unique<BrokersServicePort>(*service);
    }
};

}  // namespace

TEST_F(PortFixture, TellsWhichBrokersSignInThroughTheAccountService) {
    alpaca->throughAccountService = true;
    EXPECT_TRUE(port->signsInThroughAccountService(QStringLiteral("Alpaca")));
    EXPECT_FALSE(port->signsInThroughAccountService(QStringLiteral("Binance")));
    // An id no connector owns yields false rather than an error.
    EXPECT_FALSE(port->signsInThroughAccountService(QStringLiteral("Nowhere")));
}

TEST_F(PortFixture, ConnectsAndDisconnectsThroughTheServiceAndReportsARefusal) {
    EXPECT_EQ(port->brokerIds(), (QStringList{"Binance", "Alpaca"}));
    EXPECT_FALSE(port->currentBrokerId());

    // A false answer makes the port raise its own refusedMessage, and no broker becomes current.
    binance->connectAnswer = false;
    EXPECT_EQ(refusalOf(port->connectBroker(QStringLiteral("Binance"))), BrokersServicePort::refusedMessage("Binance"));
    EXPECT_FALSE(port->currentBrokerId());

    // The connector's own error reaches the caller as it is.
    alpaca->connectError = QStringLiteral("Unable to connect: Invalid API-key");
    EXPECT_EQ(refusalOf(port->connectBroker(QStringLiteral("Alpaca"))), "Unable to connect: Invalid API-key");
    alpaca->connectError.reset();

    // An unknown broker does nothing.
    const size_t asked = binance->log->size() + alpaca->log->size();
    EXPECT_EQ(refusalOf(port->connectBroker(QStringLiteral("Nowhere"))), "");
    EXPECT_EQ(binance->log->size() + alpaca->log->size(), asked);

    EXPECT_EQ(refusalOf(port->connectBroker(QStringLiteral("Alpaca"))), "");
    EXPECT_EQ(port->currentBrokerId(), "Alpaca");
    std::vector<BrokersServiceEventType> events;
    // The subscription is held for the rest of the test so events keep arriving; deliver() flushes
    // them before the comparison, which expects onConnected from notifyConnected followed by
    // onDisconnected.
    StreamSubscription listening = service->events().listen([&](const BrokersServiceEventType& e) { events.push_back(e); });
    port->notifyConnected();
    await(port->disconnectBroker());
    deliver();
    EXPECT_FALSE(port->currentBrokerId());
    EXPECT_FALSE(alpaca->connected);
    EXPECT_EQ(events, (std::vector{BrokersServiceEventType::onConnected, BrokersServiceEventType::onDisconnected}));
}

TEST_F(PortFixture, OrderActionsGoToTheConnectorOfTheirBroker) {
    const Ticker btc = tickerOf(QStringLiteral("Binance"), QStringLiteral("BTCUSDT"));
    // A filled order reaches no connector, while the working and partially filled orders below
    // each do, giving two cancels.
    await(port->cancelOrder(order(btc, OrderStatus::filled, 1)));
    EXPECT_TRUE(binance->cancelled.empty());
    for (OrderStatus status : {OrderStatus::working, OrderStatus::partially_filled})
        await(port->cancelOrder(order(btc, status, 1)));
    EXPECT_EQ(binance->cancelled.size(), 2u);

    // The position's ticker names Alpaca, so only Alpaca's connector receives the close.
    await(port->closePosition(*position(tickerOf(QStringLiteral("Alpaca"), QStringLiteral("AAPL")))));
    ASSERT_EQ(alpaca->closed.size(), 1u);
    EXPECT_EQ(alpaca->closed.front()->ticker.symbol, "AAPL");
    EXPECT_TRUE(binance->closed.empty());
}

// The connectors the application starts with connect to nothing yet: each is refused, which the
// controller shows as a warning.
TEST(BrokersServicePort, TheStartUpConnectorsAreListedInOrderAndRefuseToConnect) {
    // The real start-up service, built from an empty argument, with no fakes.
    std::unique_ptr<BrokersService> service = createBrokersService({});
    BrokersServicePort port(*service);
    EXPECT_EQ(port.brokerIds(), (QStringList{"Binance", "Coinbase", "OKX", "MyOKX", "KuCoin", "Kraken", "Bitget",
                                             "Bybit", "Bitfinex", "Alpaca"}));
    // Every listed id is refused with the port's standard message, so none becomes current.
    for (const QString& id : port.brokerIds())
        EXPECT_EQ(refusalOf(port.connectBroker(id)), BrokersServicePort::refusedMessage(id));
    EXPECT_FALSE(port.currentBrokerId());
}
