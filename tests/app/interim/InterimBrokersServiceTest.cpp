/*
 * Tests a broker service that keeps one instrument per ticker for each known broker but cannot
 * connect any broker. The helpers build tickers, turn a thrown ServerException into its text, and
 * make orders on a Binance ticker. The three tests cover instrument sharing, the empty candle
 * iterator, refused live-bar subscriptions, and which connect and cancel calls fail.
 */
#include "app/interim/InterimBrokersService.h"

#include <gtest/gtest.h>

#include "core/result/ServerException.h"
#include "services/backend/BackendStandIn.h"

using namespace zt;
using namespace zt::test;

namespace {

Ticker tickerOf(const QString& brokerId, const QString& symbol) {
    Ticker ticker;
    ticker.brokerId = brokerId;
    ticker.symbol = symbol;
    return ticker;
}

// Runs the call and returns the ServerException's text, or an empty string if the call returns
// normally. Other exception types pass through, so an expected "" means that no ServerException
// was raised.
QString messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ServerException& error) {
        return error.toString();
    }
    return {};
}

OrderPtr orderWith(OrderStatus status) {
    OrderData data;
    data.ticker = tickerOf(QStringLiteral("Binance"), QStringLiteral("BTCUSDT"));
    data.status = status;
    return std::make_shared<Order>(data);
}

}  // namespace

TEST(InterimBrokersService, SharesOneInstrumentPerTickerOfAKnownBroker) {
    InterimBrokersService brokers;
    const InstrumentPtr first = brokers.findOrCreateInstrument(tickerOf("Binance", "BTC/USDT"));
    // The slash-free symbol must give back the very same shared instrument as "BTC/USDT", while
    // the same symbol on another broker gets its own.
    EXPECT_EQ(brokers.findOrCreateInstrument(tickerOf("Binance", "BTCUSDT")), first);
    EXPECT_NE(brokers.findOrCreateInstrument(tickerOf("Kraken", "BTCUSDT")), first);
    // After three lookups across two brokers, the first connector holds exactly one instrument, so
    // repeated lookups add no duplicates.
    EXPECT_EQ(brokers.connectors().front().instruments.size(), 1u);
    EXPECT_EQ(messageOf([&] { brokers.findOrCreateInstrument(tickerOf("Nowhere", "X")); }), "Broker not supported");
}

TEST(InterimBrokersService, ServesNoBarsAndRefusesUnknownBrokersLiveBars) {
    InterimBrokersService brokers;
    const Ticker ticker = tickerOf("Alpaca", "AAPL");
    EXPECT_FALSE(brokers.connectedBrokerId());
    // Even for a known broker, the service hands out an InvalidCandleSticksIterator rather than
    // null, so callers always get an iterator object.
    auto iterator = brokers.createCandlesIterator(ticker, InstrumentTimeframe::d1);
    ASSERT_TRUE(std::dynamic_pointer_cast<InvalidCandleSticksIterator>(iterator));
    const TickerWithTimeFrame known{brokers.findOrCreateInstrument(ticker), InstrumentTimeframe::d1};
    EXPECT_NO_THROW((void)brokers.subscribeToCandlesticksUpdates(known, [](const CandleNotificationEvent&) {}));
    // This instrument is built outside the service for a broker it does not know, so subscribing
    // must throw instead of returning a subscription.
    const TickerWithTimeFrame unknown{std::make_shared<Instrument>(tickerOf("Nowhere", "X")), InstrumentTimeframe::d1};
    EXPECT_EQ(messageOf([&] { (void)brokers.subscribeToCandlesticksUpdates(unknown, [](const CandleNotificationEvent&) {}); }),
              "The broker Nowhere is not supported.");
}

TEST(InterimBrokersService, NoBrokerConnectsAndOnlyWorkingOrdersNeedOne) {
    InterimBrokersService brokers;
    // A known broker throws "cannot be connected yet". An unknown one returns without a
    // ServerException, as the empty message shows.
    EXPECT_EQ(messageOf([&] { run(brokers.connectBroker(QStringLiteral("Binance"))); }),
              "The broker Binance cannot be connected yet.");
    EXPECT_EQ(messageOf([&] { run(brokers.connectBroker(QStringLiteral("Nowhere"))); }), "");
    EXPECT_FALSE(brokers.currentBrokerId());
    // A filled order needs no broker and cancels quietly. Only working and partially filled orders
    // fail for lack of a connected broker.
    EXPECT_EQ(messageOf([&] { run(brokers.cancelOrder(orderWith(OrderStatus::filled))); }), "");
    for (OrderStatus status : {OrderStatus::working, OrderStatus::partially_filled})
        EXPECT_EQ(messageOf([&] { run(brokers.cancelOrder(orderWith(status))); }), "The broker Binance is not connected.");
}
