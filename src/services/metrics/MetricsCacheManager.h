#pragma once

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/system/Clock.h"
#include "services/metrics/MetricsProvider.h"

namespace zt {

// A list with the time of the refresh that computed it.
template <typename T>
struct CachedMetricList {
    SharedMetricList<T> list;
    qint64 refreshedAtMs = 0;
};

// The computed metrics of one ticker: each kind per timeframe, each list with its own time.
struct TickerMetricsCache {
    std::map<InstrumentTimeframe, CachedMetricList<TechnicalMetric>> technical;
    std::map<InstrumentTimeframe, CachedMetricList<SeasonalMetric>> seasonal;
    std::map<InstrumentTimeframe, CachedMetricList<GeneralMetric>> general;
    std::map<InstrumentTimeframe, CachedMetricList<GlobalSignal>> global;
    std::optional<PerformanceMetrics> performance;  // always of daily bars
    qint64 performanceAtMs = 0;
};

// The per-ticker cache; a list answers for 5 minutes after its refresh (exactly 5 minutes is
// stale). Equal tickers (BTC/USD and BTCUSD of one broker) share an entry.
class MetricsCacheManager {
public:
    static constexpr qint64 validityMs = 5 * 60 * 1000;

    explicit MetricsCacheManager(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

    // What one refresh computed; lists left null and performance left none stay as they were.
    struct Update {
        InstrumentTimeframe timeframe = InstrumentTimeframe::d1;
        SharedMetricList<TechnicalMetric> technical;
        SharedMetricList<SeasonalMetric> seasonal;
        SharedMetricList<GeneralMetric> general;
        SharedMetricList<GlobalSignal> global;
        std::optional<PerformanceMetrics> performance;
    };
    void updateCache(const Ticker& ticker, const Update& update);

    // The list still valid for (ticker, timeframe), or null.
    SharedMetricList<TechnicalMetric> technical(const Ticker& ticker, InstrumentTimeframe timeframe) const;
    SharedMetricList<SeasonalMetric> seasonal(const Ticker& ticker, InstrumentTimeframe timeframe) const;
    SharedMetricList<GeneralMetric> general(const Ticker& ticker, InstrumentTimeframe timeframe) const;
    SharedMetricList<GlobalSignal> global(const Ticker& ticker, InstrumentTimeframe timeframe) const;
    // The figures still valid for the ticker, or none.
    std::optional<PerformanceMetrics> performance(const Ticker& ticker) const;

    // The ticker's entry, valid or not; null when it has none.
    const TickerMetricsCache* find(const Ticker& ticker) const;
    std::size_t size() const { return caches_.size(); }
    void clearCache() { caches_.clear(); }

private:
    bool isValid(qint64 refreshedAtMs) const { return clock_->nowMs() - refreshedAtMs < validityMs; }
    template <typename T>
    SharedMetricList<T> fresh(const Ticker& ticker, InstrumentTimeframe timeframe,
                              std::map<InstrumentTimeframe, CachedMetricList<T>> TickerMetricsCache::*kind) const;

    std::shared_ptr<Clock> clock_;
    std::unordered_map<Ticker, TickerMetricsCache> caches_;
};

}  // namespace zt
