/*
 * Tests how candle history and reference prices reach the connector over REST. A CoinbaseFixture
 * gives a connector, a scripted REST server with routes and stored candle histories, and a fake
 * clock that tests advance by hand. The poller tests subscribe to ticker stats and step the clock
 * through each cycle, where one instrument is asked at a time with a pause between them. The
 * candle tests read pages through the iterator from createCandlesIterator and check the windows
 * asked, their order and whether the request used the signed-in or the public path.
 */
#include "services/brokers/coinbase/CoinbaseCandleSticksIterator.h"
#include "services/brokers/coinbase/CoinbasePeriodicUpdater.h"

#include "CoinbaseTestSupport.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::CoinbaseFixture;
using test::product;
using test::pumpUntil;

// Rebuilds the exact "METHOD target" text the server records, so routes and expectations use the
// iterator's own path.
QString candlesTarget(const char* product, qint64 start, qint64 end, const char* granularity) {
    return QStringLiteral("GET ") + CoinbaseCandleSticksIterator::candlesPath(product, start, end, granularity);
}

// Each bar's start is sent as a text of epoch seconds, as Coinbase does; only start and close
// vary.
QByteArray candlesReply(std::initializer_list<std::pair<qint64, double>> bars) {
    Json candles = Json::array();
    for (const auto& [start, close] : bars)
        candles.push_back(Json{{"start", std::to_string(start)}, {"low", "1"}, {"high", "2"}, {"open", "1.5"},
                               {"close", std::to_string(close)}, {"volume", "10"}});
    return QByteArray::fromStdString(Json{{"candles", candles}}.dump());
}

// Each poll asks for the one-minute bar from a day before now and takes its close as the reference
// price. With the current close at 66000 and the reference at 60000, priceChange is 66000 - 60000
// = 6000 and the ratio 6000 / 60000 = 0.1. Subscribers hear one event per instrument updated.
TEST(CoinbasePoller, EachCycleSetsTheReferencePriceOfEveryTickerSubscriptionOneAtATime) {
    CoinbaseFixture f;
    f.connect();
    f.loadProducts(Json::array({product("BTC-EUR"), product("ETH-USD")}));
    const InstrumentPtr btc = f.instrument("BTC-EUR");
    const InstrumentPtr eth = f.instrument("ETH-USD");
    btc->stats.current.close = 66000;
    eth->stats.current.close = 3000;
    std::map<QString, int> events;
    auto b = f.connector->subscribeToTickerStatsUpdates(btc, [&](const auto&) { ++events["BTC-EUR"]; });
    auto e = f.connector->subscribeToTickerStatsUpdates(eth, [&](const auto&) { ++events["ETH-USD"]; });
    f.rest.clearReceived();
    // Seconds, not milliseconds: the candles path takes epoch seconds for start and end.
    const qint64 start = f.clock->nowMs() / 1000 - 24 * 3600;
    f.rest.route(candlesTarget("BTC-EUR", start, start + 60, "ONE_MINUTE"), 200, candlesReply({{start, 60000}}));
    // ETH is asked after the pause, by which time the whole-second clock has moved on by one, so
    // its window starts at start + 1.
    f.rest.route(candlesTarget("ETH-USD", start + 1, start + 61, "ONE_MINUTE"), 200, candlesReply({}));

    // The first cycle starts once the clock passes its first wait.
    f.clock->advance(100ms);
    ASSERT_TRUE(pumpUntil([&] { return events["BTC-EUR"] == 1; }));
    EXPECT_EQ(btc->stats.reference.close, 60000);
    EXPECT_DOUBLE_EQ(btc->stats.priceChange, 6000);
    EXPECT_DOUBLE_EQ(btc->stats.priceChangeRatio, 0.1);
    // The cycle pauses 1.5 s before the next instrument, so only the BTC request is made yet.
    EXPECT_EQ(f.rest.targets().size(), 1) << "the next instrument waits 1.5 s";

    // 1.5 s later, ETH: an empty reply changes nothing.
    ASSERT_TRUE(pumpUntil([&] { return f.clock->hasPendingSleep(); }));
    // Releasing the pause lets the cycle go on to ETH.
    f.clock->advanceToNextSleep();
    ASSERT_TRUE(pumpUntil([&] { return f.rest.targets().size() == 2; }));
    // ETH's empty reply is processed before its state is checked.
    test::deliver();
    EXPECT_EQ(events["ETH-USD"], 0);
    EXPECT_EQ(eth->stats.reference.close, 0);
    EXPECT_EQ(f.rest.targets()[1], candlesTarget("ETH-USD", start + 1, start + 61, "ONE_MINUTE"));
    // The cycle still pauses after ETH; disconnecting lets it end.
    f.disconnect();
}

// The subscriptions are dropped and the connector destroyed while the cycle sleeps between BTC and
// ETH. When the clock releases the sleep, the cycle must stop without a request or any use of the
// destroyed connector.
TEST(CoinbasePoller, AConnectorGoneDuringThePauseEndsTheCycleWithoutTouchingIt) {
    CoinbaseFixture f;
    f.connect();
    f.loadProducts(Json::array({product("BTC-EUR"), product("ETH-USD")}));
    bool notified = false;
    auto b = f.connector->subscribeToTickerStatsUpdates(f.instrument("BTC-EUR"), [&](const auto&) { notified = true; });
    auto e = f.connector->subscribeToTickerStatsUpdates(f.instrument("ETH-USD"), [](const auto&) {});
    f.rest.clearReceived();
    const qint64 start = f.clock->nowMs() / 1000 - 24 * 3600;
    f.rest.route(candlesTarget("BTC-EUR", start, start + 60, "ONE_MINUTE"), 200, candlesReply({{start, 60000}}));
    f.clock->advance(100ms);
    ASSERT_TRUE(pumpUntil([&] { return notified && f.clock->hasPendingSleep(); }));

    // Gone without a disconnect while the cycle pauses before ETH.
    b = {};
    e = {};
    f.connector.reset();
    f.clock->advanceToNextSleep();
    test::deliver();
    EXPECT_EQ(f.rest.targets().size(), 1);  // BTC only
}

// With nothing subscribed, cycles still run but make no REST request, and the updater reports
// itself running.
TEST(CoinbasePoller, WithoutTickerSubscriptionsNothingIsAsked) {
    CoinbaseFixture f;
    f.connect();
    f.rest.clearReceived();
    for (int cycle = 0; cycle < 3; ++cycle) {
        f.clock->advanceToNext();
        test::deliver();
    }
    EXPECT_TRUE(f.rest.targets().isEmpty());
    EXPECT_TRUE(f.connector->periodicUpdater().running());
}

// For h1 each page covers 200 hours ending where the last began: now back to now - 200 h, then 200
// h further. The third page is empty, which ends the read, so take(10) returns three bars, newest
// first, after three requests.
TEST(CoinbaseCandles, PagesWalkBackWindowByWindowUntilAnEmptyPage) {
    CoinbaseFixture f;
    f.connect();
    f.loadProducts(Json::array({product("BTC-EUR")}));
    const qint64 now = f.clock->nowMs() / 1000;
    const qint64 firstStart = now - 200 * 3600;
    const qint64 secondStart = firstStart - 200 * 3600;
    f.rest.route(candlesTarget("BTC-EUR", firstStart, now, "ONE_HOUR"), 200,
                 candlesReply({{now - 3600, 3}, {now - 7200, 2}}));
    f.rest.route(candlesTarget("BTC-EUR", secondStart, firstStart, "ONE_HOUR"), 200,
                 candlesReply({{firstStart, 1}}));
    f.rest.route(candlesTarget("BTC-EUR", secondStart - 200 * 3600, secondStart, "ONE_HOUR"), 200, candlesReply({}));
    f.rest.clearReceived();

    auto iterator = f.connector->createCandlesIterator(f.instrument("BTC-EUR")->ticker(), InstrumentTimeframe::h1);
    const std::vector<CandleStick> bars = await(iterator->take(10));
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].time, (now - 3600) * 1000);
    EXPECT_EQ(bars[0].close, 3);
    EXPECT_EQ(bars[2].time, firstStart * 1000);
    EXPECT_EQ(f.rest.targets().size(), 3);
    // After the empty page nothing more is asked.
    EXPECT_FALSE(await(iterator->moveNext()));
    EXPECT_EQ(f.rest.targets().size(), 3);
}

// Each window spans 200 bars of the timeframe, so end minus start is 200 × the bar length: m5
// gives 1000 minutes and h2 gives 400 hours. w1 has no granularity text.
TEST(CoinbaseCandles, WindowsFollowTheTimeframeAndAPlainClientServesWithoutAConnection) {
    struct Case {
        InstrumentTimeframe timeframe;
        const char* granularity;
        qint64 window;
    };
    for (const Case& c : std::vector<Case>{{InstrumentTimeframe::m1, "ONE_MINUTE", 200 * 60},
                                           {InstrumentTimeframe::m5, "FIVE_MINUTE", 1000 * 60},
                                           {InstrumentTimeframe::m15, "FIFTEEN_MINUTE", 3000 * 60},
                                           {InstrumentTimeframe::m30, "THIRTY_MINUTE", 6000 * 60},
                                           {InstrumentTimeframe::h2, "TWO_HOUR", 400 * 3600},
                                           {InstrumentTimeframe::h6, "SIX_HOUR", 1200 * 3600},
                                           {InstrumentTimeframe::d1, "ONE_DAY", 200 * 86400}}) {
        EXPECT_EQ(CoinbaseCandleSticksIterator::granularity(c.timeframe), c.granularity);
        EXPECT_EQ(CoinbaseCandleSticksIterator::computeStartDate(1000000000, c.timeframe), 1000000000 - c.window);
    }
    EXPECT_EQ(CoinbaseCandleSticksIterator::granularity(InstrumentTimeframe::w1), "");

    // Not connected: no token is sent, and the public market data serves the candles.
    CoinbaseFixture f;
    const qint64 now = f.clock->nowMs() / 1000;
    f.rest.route(QStringLiteral("GET ") +
                     CoinbaseCandleSticksIterator::publicCandlesPath("BTC-EUR", now - 200 * 86400, now, "ONE_DAY"),
                 200, candlesReply({{now - 86400, 5}}));
    Ticker ticker;
    ticker.brokerId = "Coinbase";
    ticker.symbol = "BTC-EUR";
    auto iterator = f.connector->createCandlesIterator(ticker, InstrumentTimeframe::d1);
    ASSERT_TRUE(await(iterator->moveNext()));
    EXPECT_EQ(iterator->current()->close, 5);
    ASSERT_EQ(f.rest.requests().size(), 1);
    // The header would carry the server's token if the signed-in path had been used.
    EXPECT_FALSE(f.rest.requests()[0].headers.contains(HttpHeader{"Authorization", "Bearer T"}));
    // A refused page ends this read; a timeframe the exchange has no bars of asks nothing.
    auto weekly = f.connector->createCandlesIterator(ticker, InstrumentTimeframe::w1);
    // With no granularity for w1, moveNext fails at once and the request count stays at one.
    EXPECT_FALSE(await(weekly->moveNext()));
    EXPECT_EQ(f.rest.requests().size(), 1);
}

// Hourly candles every hour from now back the given hours, as "start" texts.
std::vector<Json> hourlyCandles(qint64 now, std::initializer_list<std::pair<int, int>> hourRanges) {
    std::vector<Json> candles;
    for (const auto& [from, to] : hourRanges)
        for (int hour = from; hour <= to; ++hour)
            candles.push_back(Json{{"start", std::to_string(now - hour * 3600)}, {"low", "1"}, {"high", "2"},
                                   {"open", "1.5"}, {"close", std::to_string(hour)}, {"volume", "10"}});
    return candles;
}

// Windows include both ends, so the candle on a page boundary comes twice and must be shown once:
// BTC's 451 hourly candles (0 to 450 inclusive) read back as 451 strictly older bars. ETH's second
// window (hours 200 to 400) repeats only hour 200; the read must go on past it to 401–410, giving
// 201 + 10 = 211 bars, the oldest with close 410.
TEST(CoinbaseCandles, AChartRestoredBeforeSignInReadsThePublicCandlesEachOnce) {
    CoinbaseFixture f;
    const qint64 now = f.clock->nowMs() / 1000;
    // Coinbase includes both ends of a window: the candle where one page ends and the next
    // begins comes in both.
    f.rest.candleHistory["BTC-EUR"] = hourlyCandles(now, {{0, 450}});
    // A gap: the second window holds only the candle the first one gave.
    f.rest.candleHistory["ETH-EUR"] = hourlyCandles(now, {{0, 200}, {401, 410}});
    // The signed-in path refuses a request without a token, as Coinbase does.
    DefaultHttpClient plain;
    // Shows that the signed-in candles path answers 401 to a request with no token, so the later
    // reads must use the public path to get anything.
    const HttpResponse refused = await(plain.get(QUrl(f.rest.base() + CoinbaseCandleSticksIterator::candlesPath(
                                                                          "BTC-EUR", now - 3600, now, "ONE_HOUR"))));
    EXPECT_EQ(refused.statusCode, 401);
    f.rest.clearReceived();

    // Each symbol gets its own iterator; take(1000) asks for more than either history holds, so
    // the read ends on an empty page.
    for (const auto& [symbol, hours] : {std::pair{"BTC-EUR", 451}, std::pair{"ETH-EUR", 211}}) {
        Ticker ticker;
        ticker.brokerId = "Coinbase";
        ticker.symbol = symbol;
        auto iterator = f.connector->createCandlesIterator(ticker, InstrumentTimeframe::h1);
        const std::vector<CandleStick> bars = await(iterator->take(1000));
        ASSERT_EQ(bars.size(), std::size_t(hours)) << symbol;
        for (std::size_t i = 1; i < bars.size(); ++i)
            ASSERT_LT(bars[i].time, bars[i - 1].time) << symbol << ": bar " << i << " is shown twice or out of order";
        EXPECT_EQ(bars.back().close, hours == 451 ? 450 : 410) << symbol;
    }
    ASSERT_FALSE(f.rest.requests().isEmpty());
    // All requests the chart made went to the public market path and carried no Authorization
    // header.
    for (const test::ReceivedRequest& request : f.rest.requests()) {
        EXPECT_TRUE(request.target.startsWith("/api/v3/brokerage/market/products/")) << request.target.toStdString();
        EXPECT_FALSE(findHttpHeader(request.headers, "Authorization").has_value());
    }
}

}  // namespace
}  // namespace zt
