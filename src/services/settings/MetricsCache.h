#pragma once

namespace zt {

// The metrics service's cache of computed dashboards, as far as the first-run defaults need it.
class MetricsCache {
public:
    virtual ~MetricsCache() = default;
    virtual void clearCache() = 0;
};

}  // namespace zt
