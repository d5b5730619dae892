/*
 * Keeps computed metric lists per ticker and timeframe with the time they were stored, and serves
 * them back only while under five minutes old. updateCache stamps every part of one update with a
 * single clock reading. The typed getters all share fresh, which selects the kind's map through a
 * pointer to member.
 */
#include "services/metrics/MetricsCacheManager.h"

namespace zt {

namespace {

template <typename T>
void metricsCacheStore(std::map<InstrumentTimeframe, CachedMetricList<T>>& kind, InstrumentTimeframe timeframe,
                       const SharedMetricList<T>& list, qint64 nowMs) {
    if (list) kind[timeframe] = {list, nowMs};
}

}  // namespace

void MetricsCacheManager::updateCache(const Ticker& ticker, const Update& update) {
    // One reading for all parts, so lists stored together expire together.
    const qint64 now = clock_->nowMs();
    // operator[] creates the entry even when the update carries nothing, so size() and find then
    // count the ticker.
    TickerMetricsCache& entry = caches_[ticker];
    metricsCacheStore(entry.technical, update.timeframe, update.technical, now);
    metricsCacheStore(entry.seasonal, update.timeframe, update.seasonal, now);
    metricsCacheStore(entry.general, update.timeframe, update.general, now);
    metricsCacheStore(entry.global, update.timeframe, update.global, now);
    if (update.performance) {
        // Performance is not keyed by timeframe; any update carrying it replaces the single stored
        // value.
        entry.performance = update.performance;
        entry.performanceAtMs = now;
    }
}

template <typename T>
SharedMetricList<T> MetricsCacheManager::fresh(
    const Ticker& ticker, InstrumentTimeframe timeframe,
    std::map<InstrumentTimeframe, CachedMetricList<T>> TickerMetricsCache::*kind) const {
    const TickerMetricsCache* entry = find(ticker);
    if (!entry) return nullptr;
    const auto& lists = entry->*kind;
    const auto it = lists.find(timeframe);
    // With refreshedAtMs 1,000,000, a read at 1,299,999 is served and one at 1,300,000 returns
    // null.
    if (it == lists.end() || !isValid(it->second.refreshedAtMs)) return nullptr;
    return it->second.list;
}

SharedMetricList<TechnicalMetric> MetricsCacheManager::technical(const Ticker& ticker,
                                                                 InstrumentTimeframe timeframe) const {
    return fresh(ticker, timeframe, &TickerMetricsCache::technical);
}

SharedMetricList<SeasonalMetric> MetricsCacheManager::seasonal(const Ticker& ticker,
                                                               InstrumentTimeframe timeframe) const {
    return fresh(ticker, timeframe, &TickerMetricsCache::seasonal);
}

SharedMetricList<GeneralMetric> MetricsCacheManager::general(const Ticker& ticker, InstrumentTimeframe timeframe) const {
    return fresh(ticker, timeframe, &TickerMetricsCache::general);
}

SharedMetricList<GlobalSignal> MetricsCacheManager::global(const Ticker& ticker, InstrumentTimeframe timeframe) const {
    return fresh(ticker, timeframe, &TickerMetricsCache::global);
}

std::optional<PerformanceMetrics> MetricsCacheManager::performance(const Ticker& ticker) const {
    const TickerMetricsCache* entry = find(ticker);
    // An entry can exist yet lack performance, or hold it past its five minutes.
    if (!entry || !entry->performance || !isValid(entry->performanceAtMs)) return std::nullopt;
    return entry->performance;
}

const TickerMetricsCache* MetricsCacheManager::find(const Ticker& ticker) const {
    const auto it = caches_.find(ticker);
    return it == caches_.end() ? nullptr : &it->second;
}

}  // namespace zt
