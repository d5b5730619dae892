#include "services/metrics/MetricsService.h"

namespace zt {

TickerMetricsCache& MetricsCacheManager::cacheOf(const Ticker& ticker) { return caches_[ticker]; }

bool MetricsCacheManager::contains(const Ticker& ticker) const { return caches_.count(ticker) > 0; }

}  // namespace zt
