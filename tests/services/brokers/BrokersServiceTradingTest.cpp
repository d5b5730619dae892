/*
 * Checks the trading side of the brokers service: sending new and edited orders to the current
 * connector, the single refresh that follows, live prices for positions, and routing cancels and
 * closes by the broker on the order or position. Each test starts with two connectors, Alpaca and
 * Coinbase, and only connect() makes Alpaca current. A subscription counts every trading event and
 * records its kind and ticker. Events are posted rather than called inline, so deliver() must run
 * before any count is read.
 */
#include "services/brokers/BrokersServiceTrading.h"

#include "BrokersTestSupport.h"
#include "services/brokers/BrokersService.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::await;
using test::deliver;
using test::FakeConnector;
using test::order;
using test::position;
using test::tickerOf;

// The trading side with Alpaca connected and Coinbase listed but not current.
class BrokersServiceTradingTest : public ::testing::Test {
protected:
    BrokersService service{{}};
    FakeConnector* alpaca = nullptr;
    FakeConnector* coinbase = nullptr;
    BrokersServiceTrading& trading = service.trading();
    InstrumentPtr aapl;
    InstrumentPtr tsla;
    int tradingEvents = 0;
    std::vector<TradingEventKind> kinds;
    std::vector<Ticker> eventTickers;
    // Kept as a field so the subscription stays alive for the whole fixture and keeps counting.
    StreamSubscription listening;

    void SetUp() override {
        auto a = std::make_unique<FakeConnector>("Alpaca");
        auto c = std::make_unique<FakeConnector>("Coinbase");
        // Raw pointers are taken before ownership moves into the service, which lives as long as
        // the fixture, so they stay valid for every test.
        alpaca = a.get();
        coinbase = c.get();
        // Coinbase is added first, yet every trade below is expected at Alpaca, the connector that
        // connect() makes current.
        service.addConnector(std::move(c));
        service.addConnector(std::move(a));
        service.setup();
        // Both instruments are listed on Alpaca, so their tickers carry the broker id Alpaca.
        aapl = alpaca->list("AAPL");
        tsla = alpaca->list("TSLA");
        listening = trading.subscribeToTradingUpdates([this](const TradingEvent& event) {
            ++tradingEvents;
            kinds.push_back(event.kind);
            eventTickers.push_back(event.ticker);
        });
    }
    void connect() {
        await(service.connectBroker("Alpaca"));
        deliver();
        // The connection's own refresh has been delivered by now, and clearing the counters here
        // keeps it out of each test's counts.
        tradingEvents = 0;
        kinds.clear();
        eventTickers.clear();
    }
    // A market buy of one share of AAPL.
    std::unique_ptr<OrderCalculator> ticket(OrderType type = OrderType::market) {
        auto calc = std::make_unique<OrderCalculator>();
        calc->setOrderType(type);
        // 10000 USD free in portfolio "Main", id "1", traded against AAPL.
        calc->setup(Portfolio{.name = "Main", .id = "1", .balances = {{.asset = "USD", .free = 10000}}}, aapl);
        return calc;
    }
    // Passes only when the task ends with a ServerException whose text is exactly message; a
    // normal return adds a failure, and any other exception type escapes the catch.
    void expectFailure(QCoro::Task<> task, const QString& message) {
        auto outcome = test::startTask(std::move(task));
        ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }));
        try {
            outcome->get();
            ADD_FAILURE() << "expected " << message.toStdString();
        } catch (const ServerException& e) {
            EXPECT_EQ(e.toString(), message);
        }
    }
};

TEST_F(BrokersServiceTradingTest, OrdersAndReplacementsReachTheCurrentConnectorThenOneRefresh) {
    connect();
    const auto t = aapl->ticker();
    // The update times 1000, 3000 and 2000 ms also become the order ids, so both copies of newer
    // are one order.
    auto older = order(t, OrderStatus::filled, 1000), newer = order(t, OrderStatus::working, 3000),
         middle = order(t, OrderStatus::working, 2000);
    alpaca->ordersToFetch = {newer, older, newer, middle};
    alpaca->positionsToFetch = {position(t)};

    await(trading.trade(*ticket()));
    ASSERT_EQ(alpaca->executed.size(), 1u);
    EXPECT_EQ(alpaca->executed[0]->type(), OrderType::market);
    EXPECT_EQ(alpaca->executed[0]->instrument(), aapl);
    // Both copies of newer arrive in the fetch, but it is stored once, and the orders are kept
    // oldest first: 1000, 2000, 3000.
    EXPECT_EQ(trading.orders(), (std::vector{older, middle, newer}));
    EXPECT_EQ(trading.positions(), alpaca->positionsToFetch);
    deliver();
    // A single refreshed event follows the trade, even though both orders and positions were
    // fetched.
    EXPECT_EQ(tradingEvents, 1);
    EXPECT_EQ(kinds.back(), TradingEventKind::refreshed);

    // Editing a working order sends its replacement.
    auto edit = std::make_unique<OrderCalculator>();
    // Setting up from the working middle order makes this ticket an edit, so trade() goes to
    // replaceOrderRequest with middle as the order being replaced.
    edit->setupFromOrder(Portfolio{.id = "1"}, aapl, middle);
    await(trading.trade(*edit));
    ASSERT_EQ(alpaca->replaced.size(), 1u);
    EXPECT_EQ(alpaca->replaced[0].first, middle);
    deliver();
    EXPECT_EQ(tradingEvents, 2);
    EXPECT_TRUE(coinbase->executed.empty());
}

TEST_F(BrokersServiceTradingTest, WhatCannotBeSentSendsNothingAndDoesNotRefresh) {
    // Before connect() there is no current broker, so the ticket fails before any connector is
    // asked.
    expectFailure(trading.trade(*ticket()), "You have to connect to a broker to place an order.");
    connect();
    // The take_profit type is refused with this message, and nothing reaches the connector, as the
    // empty executed list shows.
    expectFailure(trading.trade(*ticket(OrderType::take_profit)), "Unsupported order type: take_profit");
    alpaca->refusal = "insufficient buying power";
    expectFailure(trading.trade(*ticket()), "insufficient buying power");
    EXPECT_TRUE(alpaca->executed.empty());
    // A failed trade triggers no fetch, so the count stays at the one from connect().
    EXPECT_EQ(alpaca->fetchOrdersCalls, 1) << "only the connection's refresh";
    deliver();
    EXPECT_EQ(tradingEvents, 0);
}

TEST_F(BrokersServiceTradingTest, AnOrderOfUnknownStatusRefreshesTheOrdersBeforeTheTicketIsTold) {
    connect();
    alpaca->statusUnknown = true;
    // The connector throws OrderStatusUnknownError; the ticket sees this message as a
    // ServerException, but only after the orders have been fetched again.
    expectFailure(trading.trade(*ticket()), "Order status unknown — check your open orders");
    EXPECT_EQ(alpaca->fetchOrdersCalls, 2) << "the connection's refresh and the one after the order";
    deliver();
    EXPECT_EQ(tradingEvents, 1);

    // So does an edited order whose replacement's fate is unknown.
    auto edit = std::make_unique<OrderCalculator>();
    // The edited order is built here and never fetched; the replace still fails with unknown
    // status and still triggers one more fetch.
    edit->setupFromOrder(Portfolio{.id = "1"}, aapl, order(aapl->ticker(), OrderStatus::working, 2000));
    expectFailure(trading.trade(*edit), "Order status unknown — check your open orders");
    EXPECT_EQ(alpaca->fetchOrdersCalls, 3);
    deliver();
    EXPECT_EQ(tradingEvents, 2);
}

TEST_F(BrokersServiceTradingTest, PositionsOfOneTickerShareOneLivePrice) {
    connect();
    auto first = position(aapl->ticker(), "100"), second = position(aapl->ticker(), "100");
    auto other = position(tsla->ticker(), "200");
    alpaca->positionsToFetch = {first, second, other};
    await(trading.refreshOrdersAndPositions());
    // Three positions span two tickers, and the two AAPL positions share one ticker-stats channel,
    // so two channels are open.
    EXPECT_EQ(alpaca->tickerStats().channels().size(), 2u);
    deliver();
    EXPECT_EQ(kinds, std::vector{TradingEventKind::refreshed});
    tradingEvents = 0;
    kinds.clear();

    aapl->stats.current.close = 101.25;
    alpaca->tickerStats().notify(aapl);
    deliver();
    // One priceChanged event per AAPL position, two in all, each carrying the AAPL ticker.
    EXPECT_EQ(tradingEvents, 2);
    // Only a price moved: the panels update their cells without fetching.
    EXPECT_EQ(kinds, std::vector(2, TradingEventKind::priceChanged));
    EXPECT_EQ(eventTickers.back(), aapl->ticker());
    EXPECT_EQ(first->currentPrice, BigFloat::parse("101.25"));
    EXPECT_EQ(second->currentPrice, BigFloat::parse("101.25"));
    EXPECT_EQ(other->currentPrice, BigFloat::parse("200"));

    // A notification that repeats the last price produces no event, so the count stays at 2.
    alpaca->tickerStats().notify(aapl);  // the same price again
    deliver();
    EXPECT_EQ(tradingEvents, 2);

    // TSLA closed: its subscription goes, and with it the connector's channel.
    alpaca->positionsToFetch = {first, second};
    // Fetching without the TSLA position drops its subscription, and the connector's channel count
    // falls from 2 to 1.
    await(trading.fetchPositions());
    EXPECT_EQ(alpaca->tickerStats().channels().size(), 1u);
    ASSERT_EQ(trading.subscribedTickers().size(), 1u);
    EXPECT_EQ(trading.subscribedTickers()[0], aapl->ticker());
}

TEST_F(BrokersServiceTradingTest, TheBrokersOwnFiguresStandUntilTheFirstLivePrice) {
    connect();
    // As the exchange reports them: one at its mark price with its own P&L, one with neither.
    auto marked = position(aapl->ticker(), "100");
    marked->avgEntryPrice = BigFloat::num(90);
    // The broker reports a mark of 100, an entry of 90 and its own P&L of 12 for this position.
    marked->reportedPnL = BigFloat::num(12);
    auto unpriced = position(tsla->ticker());
    unpriced->avgEntryPrice = BigFloat::num(200);
    unpriced->currentPrice.reset();
    alpaca->positionsToFetch = {marked, unpriced};
    await(trading.refreshOrdersAndPositions());
    deliver();
    tradingEvents = 0;

    // Statistics that carry no last price yet change nothing.
    for (const InstrumentPtr& instrument : {aapl, tsla}) {
        // A close of 0 counts as no last price: no event is raised, and the broker's 12 and 100
        // stay in place.
        instrument->stats.current.close = 0;
        alpaca->tickerStats().notify(instrument);
    }
    deliver();
    EXPECT_EQ(tradingEvents, 0);
    EXPECT_EQ(marked->PnL(), BigFloat::num(12));
    EXPECT_EQ(marked->currentPrice, BigFloat::num(100));
    EXPECT_FALSE(unpriced->PnL().has_value());

    // The first price replaces the broker's figure, even at the mark price itself.
    aapl->stats.current.close = 100;
    alpaca->tickerStats().notify(aapl);
    tsla->stats.current.close = 190;
    alpaca->tickerStats().notify(tsla);
    deliver();
    EXPECT_EQ(tradingEvents, 2);
    // Quantity is 1, so P&L is (100 − 90) × 1 = 10, which replaces the reported 12 even though the
    // price equals the mark.
    EXPECT_EQ(marked->PnL(), BigFloat::num(10));
    // For TSLA, (190 − 200) × 1 = −10, the first P&L this position has had.
    EXPECT_EQ(unpriced->PnL(), BigFloat::num(-10));
}

TEST_F(BrokersServiceTradingTest, APositionOfAnUnlistedTickerIsLoggedAndTheRestGoesOn) {
    // The folder collects the log text read at the end of the test.
    test::TempSupportFolder folder;
    connect();
    auto unlisted = position(tickerOf("Alpaca", "GME"), "20");
    auto listed = position(aapl->ticker(), "100");
    alpaca->positionsToFetch = {unlisted, listed};
    await(trading.refreshOrdersAndPositions());
    // The GME position is kept among the positions, but it gets no price subscription; only AAPL
    // is subscribed.
    EXPECT_EQ(trading.positions().size(), 2u);
    EXPECT_EQ(trading.subscribedTickers().size(), 1u);
    deliver();
    EXPECT_EQ(tradingEvents, 1);
    EXPECT_TRUE(folder.logText().contains("erro] Invalid symbol for orderGME")) << folder.logText().toStdString();
}

TEST_F(BrokersServiceTradingTest, CancelAndCloseGoToTheBrokerOfTheOrderOrPosition) {
    const Ticker coin = tickerOf("Coinbase", "BTC-USD");
    // A filled order and an order from Kraken, a broker with no connector, are both dropped
    // without an error, and Coinbase receives neither.
    await(trading.cancelOrder(order(coin, OrderStatus::filled, 1)));
    await(trading.cancelOrder(order(tickerOf("Kraken", "XBTUSD"), OrderStatus::working, 1)));
    EXPECT_TRUE(coinbase->cancelled.empty());
    auto working = order(coin, OrderStatus::partially_filled, 1);
    // A partially filled order counts as cancellable, and it goes to Coinbase even though Coinbase
    // was never connected.
    await(trading.cancelOrder(working));
    EXPECT_EQ(coinbase->cancelled, std::vector{working});

    auto open = position(coin);
    await(trading.closePosition(open));
    EXPECT_EQ(coinbase->closed, std::vector{open});
    await(trading.closePosition(position(tickerOf("Kraken", "XBTUSD"))));
    deliver();
    // Only the cancel and the close that reached a connector each trigger a refresh, so the count
    // is 2, not 5.
    EXPECT_EQ(tradingEvents, 2) << "one refresh after each";
}

TEST_F(BrokersServiceTradingTest, WithoutABrokerTheFetchesKeepWhatWasStored) {
    connect();
    alpaca->ordersToFetch = {order(aapl->ticker(), OrderStatus::working, 5)};
    alpaca->positionsToFetch = {position(aapl->ticker())};
    await(trading.refreshOrdersAndPositions());
    await(service.disconnectBroker());

    // With no broker, both fetches return empty and leave the stored positions and orders in
    // place, while getTransactions throws a ServerException.
    EXPECT_TRUE(await(trading.fetchPositions()).empty());
    EXPECT_TRUE(await(trading.fetchOrdersHistoric()).empty());
    EXPECT_EQ(trading.positions().size(), 1u);
    EXPECT_EQ(trading.orders().size(), 1u);
    auto outcome = test::startTask(trading.getTransactions());
    ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }));
    EXPECT_THROW(outcome->get(), ServerException);
}

}  // namespace
}  // namespace zt
