/*
 * Drives MetricsService over the fake candle broker and fake clock of MetricsServiceFixture. The
 * broker's fetch log shows which requests reach the candles and which are answered from the cache.
 * Requests run through run(), which requires the task to finish at once; the two tests that make
 * the candles slow step the clock by hand instead. The tests pin these cache rules: lists live
 * just under five minutes, and requests without bars store nothing while a computed empty list is
 * kept. Failures and cancellations leave the cache as it was, and one refresh fills several
 * related entries.
 */
#include <gtest/gtest.h>

#include "MetricsServiceFixture.h"
#include "core/http/HttpErrors.h"

namespace zt::test {
namespace {

using std::chrono::seconds;
using TF = InstrumentTimeframe;

// Builds a ticker from a symbol and a broker id only; the defaults give the Binance BTC/USD ticker
// that most tests use.
Ticker metricsTicker(const QString& symbol = QStringLiteral("BTC/USD"), const QString& broker = QStringLiteral("Binance")) {
    Ticker ticker;
    ticker.brokerId = broker;
    ticker.symbol = symbol;
    return ticker;
}

class MetricsServiceTest : public ::testing::Test, public MetricsServiceFixture {
protected:
    Ticker btc = metricsTicker();

    // Technical metrics of btc for a timeframe, run to completion.
    SharedMetricList<TechnicalMetric> technical(TF timeframe = TF::h1) {
        return run(service.getTechnicalMetrics(btc, timeframe));
    }
};

TEST_F(MetricsServiceTest, ATechnicalListAnswersForJustUnderFiveMinutes) {
    const auto first = technical();
    ASSERT_FALSE(first->empty());
    // A technical refresh reads 200 hourly bars and 366 daily bars, the daily ones for the
    // performance figures refreshed with it.
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:200", "d1:366"}));

    // 299 seconds is still inside the cache lifetime.
    clock->advance(seconds(299));
    EXPECT_EQ(technical(), first) << "the same shared list, from the cache";
    EXPECT_EQ(candles.fetches().size(), 2);

    // At 300 seconds the entry is stale, so the next request refreshes it.
    clock->advance(seconds(1));
    const auto renewed = technical();
    EXPECT_NE(renewed, first);
    // Performance was refreshed with the list, so it is stale too and fetched again.
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:200", "d1:366", "h1:200", "d1:366"}));
}

TEST_F(MetricsServiceTest, APresentButEmptyListIsAnsweredWithoutFetching) {
    // One bar: no change to average, so an empty seasonal list is stored.
    candles.series[TF::h1] = metricsSeries(TF::h1, 1, clock->nowMs());
    EXPECT_TRUE(run(service.getMetrics(btc, MetricType::seasonal, TF::h1)).empty());
    // The empty seasonal list is stored, so the second request answers without reading the
    // candles.
    ASSERT_TRUE(service.cacheManager().seasonal(btc, TF::h1));
    candles.clearFetches();
    EXPECT_TRUE(run(service.getMetrics(btc, MetricType::seasonal, TF::h1)).empty());
    EXPECT_TRUE(candles.fetches().isEmpty());
}

TEST_F(MetricsServiceTest, NoBarsStoreNothingAndTheNextRequestFetchesAgain) {
    candles.series[TF::h1].clear();
    EXPECT_TRUE(technical()->empty());
    EXPECT_TRUE(run(service.getGlobalSignals(btc, TF::h1))->empty());
    EXPECT_EQ(service.cacheManager().size(), 0u);
    // With no hourly bars both requests answer empty and nothing is stored, so each one reads the
    // candles. The log shows two fetches of zero bars and no daily fetch.
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:0", "h1:0"}));
}

TEST_F(MetricsServiceTest, ClearCacheMakesTheNextRequestFetch) {
    technical();
    // clearCache drops the fresh entry, so the same request fetches both series again.
    service.clearCache();
    candles.clearFetches();
    technical();
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:200", "d1:366"}));
}

// Technical h1, general, performance, seasonal candles and global signals h1, then the same
// again within 5 minutes.
TEST_F(MetricsServiceTest, TheCompactDashboardSequenceFetchesEachTimeframeOnce) {
    auto sequence = [this] {
        const auto list = technical(TF::h1);
        const auto general = run(service.getGeneralMetrics(btc));
        const auto performance = run(service.getPerformanceMetrics(btc));
        const auto seasonalCandles = run(service.getSeasonalCandles(btc));
        const auto global = run(service.getGlobalSignals(btc, TF::h1));
        EXPECT_FALSE(list->empty());
        EXPECT_EQ(general->size(), 3u);
        EXPECT_TRUE(performance.has_value());
        EXPECT_EQ(seasonalCandles.size(), 1095u);
        EXPECT_EQ(global->size(), 6u);
    };
    sequence();
    // The first pass reads hourly and daily bars for the technical metrics and performance, 200
    // daily bars for the general metrics and 1095 daily bars for the seasonal candles. Performance
    // and global signals add no fetch of their own.
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:200", "d1:366", "d1:200", "d1:1095"}));
    candles.clearFetches();
    clock->advance(seconds(200));
    sequence();
    // Within the lifetime only the seasonal candles are fetched again, so they are not served from
    // the cache.
    EXPECT_EQ(candles.fetches(), (QStringList{"d1:1095"}));
}

TEST_F(MetricsServiceTest, SeasonalListsFetchTheirOwnBarsOnlyWhenAskedFor) {
    const MetricList seasonal = run(service.getMetrics(btc, MetricType::seasonal, TF::h1));
    ASSERT_TRUE(seasonal.as<SeasonalMetric>());
    EXPECT_TRUE(seasonal[0].id().startsWith("Monthly Seasonality "));
    // Seasonal metrics read 1825 bars of their own timeframe and nothing else.
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:1825"}));
    candles.clearFetches();
    EXPECT_EQ(run(service.getMetrics(btc, MetricType::seasonal, TF::h1)).size(), seasonal.size());
    const MetricList general = run(service.getMetrics(btc, MetricType::general, TF::h1));
    EXPECT_EQ(general[2].id(), "Price");
    // The repeated seasonal request added no fetch; the general request made through getMetrics
    // reads 200 hourly and 366 daily bars.
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:200", "d1:366"}));
}

TEST_F(MetricsServiceTest, EqualTickersShareOneEntry) {
    technical();
    candles.clearFetches();
    // A symbol written without the slash maps to the same cache entry and fetches nothing, while
    // the same symbol on another broker gets a second entry.
    const auto same = run(service.getTechnicalMetrics(metricsTicker(QStringLiteral("BTCUSD")), TF::h1));
    EXPECT_TRUE(candles.fetches().isEmpty());
    EXPECT_EQ(service.cacheManager().size(), 1u);
    run(service.getTechnicalMetrics(metricsTicker(QStringLiteral("BTCUSD"), QStringLiteral("Coinbase")), TF::h1));
    EXPECT_EQ(service.cacheManager().size(), 2u);
}

TEST_F(MetricsServiceTest, ABrokerFailingMidRefreshLeavesTheCacheAsItWas) {
    const auto before = technical(TF::h1);
    clock->advance(seconds(300));
    candles.clearFetches();
    candles.failAtFetch = 1;  // the daily bars of the performance figures
    // The request throws ServerException even though the hourly fetch before it succeeded.
    EXPECT_THROW(technical(TF::h1), ServerException);
    const TickerMetricsCache* entry = service.cacheManager().find(btc);
    ASSERT_TRUE(entry);
    // The stored technical list and the single global entry are unchanged.
    EXPECT_EQ(entry->technical.at(TF::h1).list, before);
    EXPECT_EQ(entry->global.size(), 1u);
    EXPECT_FALSE(service.cacheManager().technical(btc, TF::h1)) << "still stale, not renewed";

    candles.failAtFetch = -1;
    // With the failure gone, the stale entry is refreshed to a new list.
    EXPECT_NE(technical(TF::h1), before);
}

TEST_F(MetricsServiceTest, AnUnservedTickerGivesEmptyListsAndNoFigures) {
    const Ticker unserved = metricsTicker(QStringLiteral("XYZ"), QStringLiteral("Unserved"));
    // An Unserved broker gets the placeholder iterator: every request answers empty or without
    // figures, and the cache stays empty.
    EXPECT_TRUE(run(service.getTechnicalMetrics(unserved, TF::h1))->empty());
    EXPECT_TRUE(run(service.getGeneralMetrics(unserved))->empty());
    EXPECT_TRUE(run(service.getGlobalSignals(unserved, TF::h1))->empty());
    EXPECT_TRUE(run(service.getMetrics(unserved, MetricType::seasonal, TF::d1)).empty());
    EXPECT_FALSE(run(service.getPerformanceMetrics(unserved)).has_value());
    EXPECT_TRUE(run(service.getSeasonalCandles(unserved)).empty());
    EXPECT_EQ(service.cacheManager().size(), 0u);
}

TEST_F(MetricsServiceTest, PerformanceFiguresAreFoundByIdWhateverTheLanguage) {
    // Switching the fixture's language pointer makes the service compute in French.
    language = &AppLocalizations::french();
    // 100 daily bars: no six-month or one-year figure.
    candles.series[TF::d1] = metricsSeries(TF::d1, 100, clock->nowMs());
    const auto figures = run(service.getPerformanceMetrics(btc));
    ASSERT_TRUE(figures);
    const auto& bars = candles.series[TF::d1];
    // The week compares with the bar 7 back and three months with the bar 90 back, both in
    // percent.
    EXPECT_DOUBLE_EQ(*figures->oneWeek, (bars[0].close - bars[7].close) / bars[7].close * 100);
    EXPECT_DOUBLE_EQ(*figures->threeMonths, (bars[0].close - bars[90].close) / bars[90].close * 100);
    EXPECT_FALSE(figures->sixMonths);
    EXPECT_FALSE(figures->oneYear);
    EXPECT_TRUE(figures->yearToDate);
    candles.clearFetches();
    // The figures are cached: the same value comes back with no fetch.
    EXPECT_EQ(run(service.getPerformanceMetrics(btc)), figures);
    EXPECT_TRUE(candles.fetches().isEmpty());
}

TEST_F(MetricsServiceTest, FillerBarsAreDroppedBeforeCalculating) {
    auto& bars = candles.series[TF::d1];
    // A filler bar dated a day ahead becomes the newest bar. The general metrics must skip it, so
    // the price is that of bars[1], which after the insert is the newest real bar.
    bars.insert(bars.begin(), CandleStick::filler(clock->nowMs() + 86'400'000));
    const auto general = run(service.getGeneralMetrics(btc));
    ASSERT_EQ(general->size(), 3u);
    EXPECT_EQ((*general)[2].value(), bars[1].close) << "the price of the newest real bar, not 0";
}

TEST_F(MetricsServiceTest, GlobalSignalsFollowTheirTechnicalList) {
    const auto global = run(service.getGlobalSignals(btc, TF::h1));
    ASSERT_EQ(global->size(), 6u);
    EXPECT_EQ((*global)[0].id(), "General Signal");
    candles.clearFetches();
    // Asking for global signals first computed and cached the technical list they come from, so
    // this request fetches nothing.
    technical(TF::h1);
    EXPECT_TRUE(candles.fetches().isEmpty());
}

// A language switch empties the cache while a refresh waits for its bars: what it computed in
// the old language is answered to its caller but not kept.
TEST_F(MetricsServiceTest, ARefreshOverlappingClearCacheKeepsNothing) {
    candles.slow = true;
    // With slow candles each bar waits on the fake clock, so the task is still pending here.
    auto pending = startTask(service.getTechnicalMetrics(btc, TF::h1));
    ASSERT_FALSE(pending->done);
    service.clearCache();
    // Steps the clock until the refresh finishes or no sleep is left.
    while (!pending->done && clock->advanceToNextSleep()) {
    }
    ASSERT_TRUE(pending->done);
    // The caller still gets the list computed before the clear, but that list is not stored.
    EXPECT_FALSE(pending->get()->empty());
    EXPECT_EQ(service.cacheManager().size(), 0u);
}

// A request cancelled in the middle of its candles ends at once with the cancellation and
// stores nothing; the next request reads the candles again.
TEST_F(MetricsServiceTest, ACancelledRequestEndsAtOnceAndStoresNothing) {
    candles.slow = true;
    const auto cancellation = std::make_shared<Cancellation>();
    auto pending = startTask(service.getTechnicalMetrics(btc, TF::h1, cancellation));
    // Lets 50 bars through, one clock step each.
    for (int bar = 0; bar < 50; ++bar) clock->advanceToNextSleep();
    ASSERT_FALSE(pending->done);
    cancellation->cancel();
    // Cancelling finishes the task at once, with no clock step.
    ASSERT_TRUE(pending->done);
    EXPECT_THROW(pending->get(), HttpCancelledError);
    // No sleep is left waiting on the clock after the cancellation.
    EXPECT_FALSE(clock->hasPendingSleep());
    EXPECT_EQ(service.cacheManager().size(), 0u);
    // Only the 50 bars read before the cancel appear in the log; the daily fetch never starts.
    EXPECT_EQ(candles.fetches(), QStringList{"h1:50"});

    candles.slow = false;
    EXPECT_FALSE(technical()->empty());
    // Nothing was stored, so the next request fetches both series in full.
    EXPECT_EQ(candles.fetches(), (QStringList{"h1:50", "h1:200", "d1:366"}));
}

}  // namespace
}  // namespace zt::test
