/*
 * Exercises the market-data side of the exchange wrapper against a scripted stub bundle: batched
 * daily-candle requests, the join of ticker snapshots with daily candles, market parsing, the
 * candle iterator's paging windows, and how script times are read as milliseconds. Each
 * stub-backed test builds a StubBridge, may script answers with configureStub, runs one call
 * through awaitTask and then inspects the requests the stub recorded through callsOf or stubCalls.
 * A recorded call is an array whose first element is the method name and whose later elements are
 * its arguments, so index 1 is the first argument. The fake clock fixes "now", which makes every
 * time argument exact.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <qcoro/qcorotask.h>

#include "CcxtTestSupport.h"
#include "services/brokers/ccxt/wrapper/CCXTCandleSticksIterator.h"
#include "services/brokers/ccxt/wrapper/MarketManager.h"
#include "core/json/JsonRead.h"
#include "services/brokers/ccxt/wrapper/models/CCXTMarketModels.h"
#include "support/FakeClock.h"

using namespace zt;
using namespace zt::test;

namespace {

// Epoch milliseconds of a UTC wall-clock time; seconds and milliseconds default to zero, so
// utcMs(y, mo, d, 6, 54) is 06:54:00.000 of that day.
qint64 utcMs(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// Builds a wrapper for the given exchange id on the stub bundle and the fake clock, starts its
// script engine and clears the calls made during start-up, so tests see only their own requests;
// bundle and clock are declared before wrapper and are ready when the constructor body runs.
struct StubBridge {
    StubBridge(const QString& id = QStringLiteral("okx")) {
        CCXTBridgeOptions options;
        options.bundlePath = bundle.path();
        options.clock = clock;
        wrapper = std::make_shared<CCXTWrapper>(id, options);
        awaitTask(wrapper->initializeJSEngine());
        clearCalls(*wrapper);
    }
    CcxtStubBundle bundle;
    // Fixed at 10:15:30 UTC; tests derive their expected time arguments from it.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(utcMs(2024, 3, 5, 10, 15, 30));
    std::shared_ptr<CCXTWrapper> wrapper;
};

// Twelve symbols split into batches of at most five: 5, 5 and a last batch of 2. Every batch asks
// for "1d" candles since 48 hours before now, which on the fake clock is 10:15:30 two days
// earlier, and passes 3 as its last argument.
TEST(CCXTMarketManager, TwelveSymbolsAskDailyCandlesInBatchesOfFive) {
    StubBridge bridge;
    QStringList symbols;
    for (int i = 0; i < 12; ++i) symbols << QStringLiteral("S%1/USDT").arg(i);
    awaitTask(bridge.wrapper->markets().fetchOHLCVBatch(symbols));
    const Json batches = callsOf(*bridge.wrapper, "fetchOHLCVBatch");
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0][1].size(), 5u);
    EXPECT_EQ(batches[1][1].size(), 5u);
    EXPECT_EQ(batches[2][1], Json({"S10/USDT", "S11/USDT"}));
    EXPECT_EQ(batches[0][2], "1d");
    EXPECT_EQ(batches[0][3], bridge.clock->nowMs() - 48LL * 3600 * 1000);
    EXPECT_EQ(batches[0][4], 3);
}

TEST(CCXTMarketManager, MarketDatasJoinSnapshotsAndDailyCandles) {
    StubBridge bridge;
    MarketManager& markets = bridge.wrapper->markets();
    // An empty symbol list returns an empty result without any stub call.
    EXPECT_TRUE(awaitTask(markets.fetchMarketDatas({})).empty());
    EXPECT_TRUE(stubCalls(*bridge.wrapper).empty());

    // Tickers exist for A and C only; the fetchOHLCV queue answers successive calls in order: no
    // rows for A, two rows for B, an error for C, and nothing left for D. Rows are timestamp,
    // open, high, low, close, volume.
    configureStub(*bridge.wrapper,
                  {{"batch", false},
                   {"responses", {{"fetchTickers", {{"A/U", {{"last", 5}, {"bid", 4}, {"timestamp", 77}, {"bidVolume", 0}}},
                                                    {"C/U", {{"last", 1}}}}}}},
                   {"queues", {{"fetchOHLCV", Json::array({Json::array(), // A: none
                                                           Json::array({Json::array({1, 1, 9, 0.5, 8, 0}),
                                                                        Json::array({2, 8, 12, 7, 11, 0})}),  // B
                                                           {{"$error", "no candles"}}})}}}});  // C
    // Batch support is read from the exchange object made before this configuration.
    awaitTask(bridge.wrapper->connect(QString(), QString(), QString(), false));
    // A symbol is kept when it has a ticker or candles: D has neither and is dropped, while C's
    // candle error does not drop it because it has a ticker.
    const auto datas = awaitTask(markets.fetchMarketDatas({QStringLiteral("A/U"), QStringLiteral("B/U"), QStringLiteral("C/U"),
                                                                QStringLiteral("D/U")}));
    ASSERT_EQ(datas.size(), 3u);  // D has neither
    EXPECT_EQ(datas[0].first, "A/U");
    // A's fields come from its ticker alone; with no candles its previous-day close stays 0.
    EXPECT_EQ(datas[0].second.lastPrice, 5);
    EXPECT_EQ(datas[0].second.bestBidPrice, 4);
    EXPECT_EQ(datas[0].second.bestBidQuantity, 0);
    EXPECT_EQ(datas[0].second.timestamp, 77);
    EXPECT_EQ(datas[0].second.previousDayClose, 0);
    EXPECT_EQ(datas[1].first, "B/U");
    // B has no ticker, so its last price is 0; its first row gives the previous day's high 9, low
    // 0.5 and close 8, and the second row's close 11 becomes dayClose.
    EXPECT_EQ(datas[1].second.lastPrice, 0);
    EXPECT_EQ(datas[1].second.previousDayHigh, 9);
    EXPECT_EQ(datas[1].second.previousDayLow, 0.5);
    EXPECT_EQ(datas[1].second.previousDayClose, 8);
    EXPECT_EQ(datas[1].second.dayClose, 11);
    EXPECT_EQ(datas[2].first, "C/U");
    EXPECT_EQ(callsOf(*bridge.wrapper, "fetchOHLCV").size(), 4u);  // one per symbol, none in batch
}

TEST(CCXTMarketManager, MarketsAreReadWithTheirPrecisionsAndTypes) {
    const Json answer = {
        {"X/Y", {{"id", "XY"}, {"symbol", "X/Y"}, {"type", "option"}, {"base", "X"}, {"quote", "Y"}}},
        {"Z/Y", {{"id", "ZY"}, {"symbol", "Z/Y"}, {"type", "spot"}, {"base", "Z"}, {"quote", "Y"}, {"active", false},
                 {"precision", {{"amount", 3}}}, {"limits", {{"cost", {{"min", 10}}}}}}},
        {"bad", {{"id", "B"}, {"symbol", "B/Y"}, {"type", "spot"}, {"base", "B"}}}};
    // "bad" has no quote and is left out; X/Y's "option" type reads as "undefined", with no amount
    // precision and inactive when "active" is absent; Z/Y keeps amount precision 3, no price
    // precision, a minimum cost of 10 and its explicit inactive flag.
    const auto markets = MarketManager::parseMarkets(answer);
    ASSERT_EQ(markets.size(), 2u);
    EXPECT_EQ(markets[0].marketType, "undefined");
    EXPECT_FALSE(markets[0].amountPrecision);
    EXPECT_FALSE(markets[0].active);
    EXPECT_EQ(markets[1].marketType, "spot");
    EXPECT_EQ(markets[1].amountPrecision, 3);
    EXPECT_FALSE(markets[1].pricePrecision);
    EXPECT_EQ(markets[1].minCost, 10);
    EXPECT_EQ(markets[1].active, false);
}

TEST(CCXTCandleSticksIterator, PagesAskUtcWindowsOf200BarsAndEndOnAnEmptyPage) {
    StubBridge bridge;
    // The window runs from 06:54 to the last millisecond of the 10:15 minute, the minute of the
    // fake clock's now.
    const qint64 from = utcMs(2024, 3, 5, 6, 54);
    const qint64 to = utcMs(2024, 3, 5, 10, 15, 59, 999);
    // The first page holds one row a minute before the window, two rows inside it and one a
    // millisecond after its end; the second, empty page ends the iteration.
    configureStub(*bridge.wrapper,
                  {{"queues", {{"fetchOHLCV", Json::array({Json::array({Json::array({from - 60'000, 1, 1, 1, 1, 1}),
                                                                        Json::array({from, 1, 2, 0.5, 1.5, 3}),
                                                                        Json::array({to - 59'999, 2, 3, 1, 2.5, 3}),
                                                                        Json::array({to + 1, 9, 9, 9, 9, 9})}),
                                                           Json::array()})}}}});
    Ticker ticker = tickerOf(QStringLiteral("OKX"), QStringLiteral("BTC/USDT"));
    CCXTCandleSticksIterator iterator(QStringLiteral("OKX"), ticker, InstrumentTimeframe::m1, bridge.wrapper);
    const auto bars = awaitTask(iterator.take(10));

    const Json calls = callsOf(*bridge.wrapper, "fetchOHLCV");
    ASSERT_EQ(calls.size(), 2u);
    // The first request starts at from and passes 204 as its limit; the second page starts at
    // 03:32, 202 minutes before from.
    EXPECT_EQ(calls[0], Json({"fetchOHLCV", "BTC/USDT", "1m", from, 204}));
    // The next page ends just before this one's start.
    EXPECT_EQ(calls[1][3], utcMs(2024, 3, 5, 3, 32));
    ASSERT_EQ(bars.size(), 2u);  // rows outside the window are dropped
    EXPECT_EQ(bars[0].time, to - 59'999);  // newest first
    EXPECT_EQ(bars[1], (CandleStick{from, false, 1, 1.5, 2, 0.5, std::nullopt}));
    // After the empty page the token is the integer end marker, so take(10) stops at the two bars
    // it has.
    EXPECT_EQ(std::get<qint64>(*iterator.nextPageToken()), BaseCandleSticksIterator::integerEndMarker);
}

// Each case's start is what computeStartDate gives for an end at the last millisecond of 10:15;
// the trailing comments give the span of each window.
TEST(CCXTCandleSticksIterator, WindowsPerTimeframe) {
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(utcMs(2024, 3, 5, 10, 15, 59, 999), Qt::UTC);
    struct Case {
        InstrumentTimeframe timeframe;
        const char* name;
        qint64 start;
    };
    const std::vector<Case> cases = {
        {InstrumentTimeframe::h4, "4h", utcMs(2024, 2, 1, 1, 0)},     // 801 hours
        {InstrumentTimeframe::w1, "1w", utcMs(2020, 5, 4, 0, 0)},     // 1401 days
        {InstrumentTimeframe::M1, "1M", utcMs(2007, 6, 1, 0, 0)},     // 201 months
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCXTCandleSticksIterator::windowOf(c.timeframe).name, c.name);
        EXPECT_EQ(CCXTCandleSticksIterator::computeStartDate(end, c.timeframe).toMSecsSinceEpoch(), c.start) << c.name;
    }
    // Aligning to a month moves a time to the last millisecond of its month.
    EXPECT_EQ(CCXTCandleSticksIterator::alignDateToTimeframe(end.addSecs(-3600), InstrumentTimeframe::M1).toMSecsSinceEpoch(),
              utcMs(2024, 3, 31, 23, 59, 59, 999));
    // A timeframe without a window, here 12 hours, throws invalid_argument.
    EXPECT_THROW(CCXTCandleSticksIterator::windowOf(InstrumentTimeframe::h12), std::invalid_argument);
}

}  // namespace

// Integers and integral doubles read as milliseconds, and 8.64e15, the largest time a script Date
// holds, is accepted; 1e20, -1e300, fractions, strings and null give no value. The same
// out-of-range times inside a candle row or a named time field throw JsonFieldError instead.
TEST(CCXTJson, TimesAreWholeMillisecondsWithinTheDatesScriptsHold) {
    const struct {
        Json value;
        std::optional<qint64> ms;
    } cases[] = {{1700000000000, 1700000000000}, {1700000000000.0, 1700000000000}, {-86400000, -86400000},
                 {8.64e15, 8640000000000000}, {1e20, std::nullopt}, {-1e300, std::nullopt},
                 {1.5, std::nullopt}, {"1700000000000", std::nullopt}, {nullptr, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(JsonReply(c.value).milliseconds(), c.ms) << c.value.dump();
    EXPECT_THROW(CCXTPrice::fromRow(Json::array({1e20, 1, 2, 0.5, 1.5})), JsonFieldError);
    EXPECT_THROW(JsonReply(Json{{"t", 1e19}}).optionalTime("t"), JsonFieldError);
    EXPECT_EQ(CCXTPrice::fromRow(Json::array({1700000000000, 1, 2, 0.5, 1.5})).time.toMSecsSinceEpoch(),
              1700000000000);
}
