#pragma once

#include <QString>
#include <unordered_map>

#include "models/instruments/Ticker.h"
#include "services/settings/MetricsCache.h"

namespace zt {

// The computed metrics of one ticker.
struct TickerMetricsCache {};

// The per-ticker cache of computed metrics; empty at start.
class MetricsCacheManager {
public:
    // The ticker's cache, made when missing.
    TickerMetricsCache& cacheOf(const Ticker& ticker);
    bool contains(const Ticker& ticker) const;
    std::size_t size() const { return caches_.size(); }
    void clear() { caches_.clear(); }

private:
    std::unordered_map<Ticker, TickerMetricsCache> caches_;
};

// The market metrics service and its cache.
class MetricsService final : public MetricsCache {
public:
    MetricsService() = default;

    MetricsCacheManager& cacheManager() { return cacheManager_; }
    // Empties the per-ticker cache, so metrics are computed again at their next request.
    void clearCache() override { cacheManager_.clear(); }

private:
    MetricsCacheManager cacheManager_;
};

}  // namespace zt
