/*
 * Serves metric requests from a cache held in a shared State, and computes missing lists from
 * candle bars read through the broker's iterators. Each getter asks the cache first. On a miss,
 * the technical, general and global lists come from one _refreshMetrics call over the newest
 * technicalBars bars, the seasonal list from _refreshSeasonal, and the performance figures from
 * _calculatePerformance. The static helpers take the State by shared pointer, so each coroutine
 * keeps it alive across its suspensions. The generation counter, bumped by clearCache, is read
 * before a fetch and compared after it; on a mismatch the results are returned but not stored.
 */
#include "services/metrics/MetricsService.h"

#include <algorithm>

#include "models/candles/CandleSticksBroker.h"
#include "services/metrics/GeneralCalculator.h"
#include "services/metrics/GlobalSignalCalculator.h"
#include "services/metrics/PerformanceCalculator.h"
#include "services/metrics/SeasonalCalculator.h"
#include "services/metrics/TechnicalCalculator.h"

namespace zt {

namespace {

// A bar without prices: a filler, or the placeholder of a ticker no connector serves.
bool metricsServiceIsEmptyBar(const CandleStick& bar) {
    // All four prices must be exactly zero to count as empty, so a bar with any nonzero price is
    // kept even when its close is zero.
    return bar.isFiller || (bar.open == 0 && bar.close == 0 && bar.high == 0 && bar.low == 0);
}

}  // namespace

// The clock is copied out first because the braced State initialiser moves dependencies before the
// cache manager is built, which would leave dependencies.clock empty.
MetricsService::MetricsService(Dependencies dependencies) {
    auto clock = dependencies.clock;
    state_ = std::make_shared<State>(State{std::move(dependencies), MetricsCacheManager(std::move(clock))});
}

// The counter is bumped after clearing, so any refresh that read the old value before its await
// sees the change when it resumes and skips its store.
void MetricsService::clearCache() {
    state_->cache.clearCache();
    ++state_->generation;
}

// No cancellation is passed, so the reads started from here use the default empty one; each list
// is wrapped in a MetricList.
QCoro::Task<MetricList> MetricsService::getMetrics(Ticker ticker, MetricType type, InstrumentTimeframe timeframe) {
    switch (type) {
        case MetricType::technical: co_return MetricList(co_await technicalOf(state_, std::move(ticker), timeframe));
        case MetricType::seasonal: co_return MetricList(co_await seasonalOf(state_, std::move(ticker), timeframe));
        case MetricType::general: co_return MetricList(co_await generalOf(state_, std::move(ticker), timeframe));
    }
    // Reached only for a type value outside the three cases, and yields an empty list.
    co_return MetricList();
}

QCoro::Task<SharedMetricList<TechnicalMetric>> MetricsService::getTechnicalMetrics(Ticker ticker,
                                                                                   InstrumentTimeframe timeframe,
                                                                                   CancellationPtr cancellation) {
    // Not a coroutine itself: it hands back the Task of technicalOf, which holds its own copy of
    // the state pointer.
    return technicalOf(state_, std::move(ticker), timeframe, std::move(cancellation));
}

QCoro::Task<SharedMetricList<GeneralMetric>> MetricsService::getGeneralMetrics(Ticker ticker,
                                                                               CancellationPtr cancellation) {
    // General metrics are always computed on daily bars, so this uses the d1 cache entry and the
    // same d1 refresh as the technical metrics of that timeframe.
    return generalOf(state_, std::move(ticker), InstrumentTimeframe::d1, std::move(cancellation));
}

QCoro::Task<SharedMetricList<TechnicalMetric>> MetricsService::technicalOf(StatePtr state, Ticker ticker,
                                                                          InstrumentTimeframe timeframe,
                                                                          CancellationPtr cancellation) {
    // A hit returns the cached list as it is. A miss runs the full refresh of the timeframe, which
    // also stores the general list and the global signals.
    if (auto cached = state->cache.technical(ticker, timeframe)) co_return cached;
    const Refreshed refreshed = co_await _refreshMetrics(state, ticker, timeframe, std::move(cancellation));
    // A refresh without bars yields null lists, and callers get an empty list instead.
    co_return refreshed.technical ? refreshed.technical : makeSharedMetricList<TechnicalMetric>();
}

QCoro::Task<SharedMetricList<GeneralMetric>> MetricsService::generalOf(StatePtr state, Ticker ticker,
                                                                      InstrumentTimeframe timeframe,
                                                                      CancellationPtr cancellation) {
    if (auto cached = state->cache.general(ticker, timeframe)) co_return cached;
    const Refreshed refreshed = co_await _refreshMetrics(state, ticker, timeframe, std::move(cancellation));
    co_return refreshed.general ? refreshed.general : makeSharedMetricList<GeneralMetric>();
}

QCoro::Task<SharedMetricList<SeasonalMetric>> MetricsService::seasonalOf(StatePtr state, Ticker ticker,
                                                                        InstrumentTimeframe timeframe) {
    // Seasonal lists have their own refresh over seasonalBars bars and take no cancellation.
    if (auto cached = state->cache.seasonal(ticker, timeframe)) co_return cached;
    auto computed = co_await _refreshSeasonal(state, ticker, timeframe);
    co_return computed ? computed : makeSharedMetricList<SeasonalMetric>();
}

QCoro::Task<SharedMetricList<GlobalSignal>> MetricsService::getGlobalSignals(Ticker ticker,
                                                                             InstrumentTimeframe timeframe,
                                                                             CancellationPtr cancellation) {
    // Later steps use this local copy rather than the member, so the State stays alive for the
    // whole coroutine.
    StatePtr state = state_;
    if (auto cached = state->cache.global(ticker, timeframe)) co_return cached;
    const Refreshed refreshed = co_await _refreshMetrics(state, ticker, timeframe, std::move(cancellation));
    co_return refreshed.global ? refreshed.global : makeSharedMetricList<GlobalSignal>();
}

QCoro::Task<std::optional<PerformanceMetrics>> MetricsService::getPerformanceMetrics(Ticker ticker,
                                                                                     CancellationPtr cancellation) {
    StatePtr state = state_;
    // Performance figures are cached per ticker only, with no timeframe.
    if (auto cached = state->cache.performance(ticker)) co_return cached;
    // Read before the await: if clearCache runs while the bars are fetched, the figures are still
    // returned but not stored.
    const quint64 generation = state->generation;
    auto figures = co_await _calculatePerformance(state, ticker, std::move(cancellation));
    // A nullopt result, which means no bars, stores nothing, so the next call fetches again.
    if (figures && generation == state->generation) {
        MetricsCacheManager::Update update;
        update.performance = figures;
        state->cache.updateCache(ticker, update);
    }
    co_return figures;
}

QCoro::Task<std::vector<CandleStick>> MetricsService::getSeasonalCandles(Ticker ticker,
                                                                       CancellationPtr cancellation) {
    // The chart takes seasonalChartBars daily bars, fewer than the seasonalBars used for the
    // seasonal metrics, and these bars are neither computed on nor cached.
    return _getCandles(state_, std::move(ticker), InstrumentTimeframe::d1, seasonalChartBars, std::move(cancellation));
}

QCoro::Task<std::vector<CandleStick>> MetricsService::_getCandles(StatePtr state, Ticker ticker,
                                                                 InstrumentTimeframe timeframe, int count,
                                                                 CancellationPtr cancellation) {
    // Each read gets a fresh iterator, and the cancellation is set on it before take so that it
    // can end this read.
    const std::shared_ptr<AbstractCandleStickIterator> iterator =
        state->deps.candles.createCandlesIterator(ticker, timeframe);
    iterator->setCancellation(std::move(cancellation));
    // The calculators read index 0 as the newest bar (close(0), front() in the performance
    // change), so they depend on the order the iterator yields.
    std::vector<CandleStick> bars = co_await iterator->take(count);
    // Empty bars are removed after the take, so fewer than count bars can remain. When every bar
    // is empty the result is empty, and callers treat that as no data.
    bars.erase(std::remove_if(bars.begin(), bars.end(), metricsServiceIsEmptyBar), bars.end());
    co_return bars;
}

// The technical and general metrics and the global signals of the timeframe from one fetch of
// its bars, with the performance figures when those are stale. Stored together at the end, so
// a failing step leaves the cache as it was.
QCoro::Task<MetricsService::Refreshed> MetricsService::_refreshMetrics(StatePtr state, Ticker ticker,
                                                                      InstrumentTimeframe timeframe,
                                                                      CancellationPtr cancellation) {
    // Read before any await, so a clearCache during either of the two fetches is detected at the
    // end.
    const quint64 generation = state->generation;
    std::vector<CandleStick> bars = co_await _getCandles(state, ticker, timeframe, technicalBars, cancellation);
    // With no bars nothing is computed or stored, and the performance bars are not fetched either.
    if (bars.empty()) co_return Refreshed{};
    std::optional<PerformanceMetrics> performance;
    // The daily performance bars are fetched only when the cache has no figures for the ticker;
    // otherwise performance stays nullopt.
    if (!state->cache.performance(ticker)) performance = co_await _calculatePerformance(state, ticker, cancellation);

    // The language is read after the awaits, so the texts follow the language active when the
    // results are computed.
    const AppLocalizations& language = state->deps.language();
    const QString text = InstrumentTimeframeExtension::text(timeframe);
    Refreshed refreshed;
    // The general calculator gets a copy of at most GeneralCalculator::averagedBars leading bars.
    // If that were 20, 200 bars would give it the first 20 and 12 bars would give all 12.
    refreshed.general = makeSharedMetricList(GeneralCalculator(
        std::vector<CandleStick>(bars.begin(), bars.begin() + std::min<std::ptrdiff_t>(
                                                                  std::ssize(bars), GeneralCalculator::averagedBars)),
        text, language).calculate());
    // bars is moved here, which is why the general slice has to be copied on the step before.
    refreshed.technical = makeSharedMetricList(TechnicalCalculator(std::move(bars), text, language).calculate());
    // The global signals are derived from the technical list just built, not from the bars.
    refreshed.global = _calculateGlobalSignals(*refreshed.technical, language);
    if (generation != state->generation) co_return refreshed;  // the cache was cleared meanwhile

    // All lists go into one update, so the technical, general and global entries of the timeframe
    // and any new performance figures are stored together.
    MetricsCacheManager::Update update;
    update.timeframe = timeframe;
    update.technical = refreshed.technical;
    update.general = refreshed.general;
    update.global = refreshed.global;
    update.performance = performance;
    state->cache.updateCache(ticker, update);
    co_return refreshed;
}

QCoro::Task<SharedMetricList<SeasonalMetric>> MetricsService::_refreshSeasonal(StatePtr state, Ticker ticker,
                                                                              InstrumentTimeframe timeframe) {
    const quint64 generation = state->generation;
    // No cancellation is passed to this read.
    std::vector<CandleStick> bars = co_await _getCandles(state, ticker, timeframe, seasonalBars, nullptr);
    // A null list, which seasonalOf turns into an empty one.
    if (bars.empty()) co_return SharedMetricList<SeasonalMetric>();
    auto seasonal = makeSharedMetricList(
        SeasonalCalculator(std::move(bars), InstrumentTimeframeExtension::text(timeframe), state->deps.language())
            .calculate());
    // Stored only when no clearCache happened during the fetch.
    if (generation == state->generation) {
        MetricsCacheManager::Update update;
        update.timeframe = timeframe;
        update.seasonal = seasonal;
        state->cache.updateCache(ticker, update);
    }
    co_return seasonal;
}

QCoro::Task<std::optional<PerformanceMetrics>> MetricsService::_calculatePerformance(StatePtr state, Ticker ticker,
                                                                                    CancellationPtr cancellation) {
    // Always daily bars, whatever timeframe the caller works with. With all performanceBars bars
    // present, the 365-bar figure can read bars[365].
    std::vector<CandleStick> bars =
        co_await _getCandles(state, ticker, InstrumentTimeframe::d1, performanceBars, std::move(cancellation));
    if (bars.empty()) co_return std::nullopt;
    // The clock's current time fixes the local year the year-to-date figure starts from.
    const auto metrics = PerformanceCalculator(std::move(bars), InstrumentTimeframeExtension::text(InstrumentTimeframe::d1),
                                               state->deps.language(), state->deps.clock->nowMs())
                             .calculate();
    // The list is mapped into the struct by metric id, and periods without enough bars stay empty.
    co_return PerformanceCalculator::assemble(metrics);
}

SharedMetricList<GlobalSignal> MetricsService::_calculateGlobalSignals(const std::vector<TechnicalMetric>& technical,
                                                                      const AppLocalizations& language) {
    return makeSharedMetricList(GlobalSignalCalculator(technical, language).globalSignals());
}

}  // namespace zt
