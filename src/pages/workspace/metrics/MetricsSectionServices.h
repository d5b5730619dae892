#pragma once

#include <functional>

#include "presentation/metrics/MetricsList.h"
#include "presentation/metrics/MetricsViewParts.h"

namespace zt {

class BrokersService;
class DialogHostPort;
class MetricsProvider;
class TradingIconsService;
class UserContext;

// What the metrics section works with.
struct MetricsSectionServices {
    std::function<UserContext&()> userContext;
    MetricsProvider* metrics = nullptr;  // none: the dashboard loads nothing
    BrokersService* brokers = nullptr;   // the ticker picker's market; none: no picker
    DialogHostPort* host = nullptr;      // where the ticker dialog opens
    TradingIconsService* icons = nullptr;
    MetricsVendorSite vendorSite;
    MetricsUrlOpener openUrl;
    // The help texts; default: the technical descriptions in the view's language.
    MetricDescriptionSource descriptions;
    // The current local year of the seasonal chart; default: this year.
    int currentYear = 0;
};

}  // namespace zt
