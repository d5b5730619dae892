#pragma once

#include "core/system/Clock.h"

#include <QUrl>
#include <functional>
#include <optional>
#include <memory>

namespace zt {

class BrokersService;
class ChartingSectionContext;
class DialogHostPort;
class FeaturesTourService;
class MetricsProvider;
class SectionsController;
class TradingIconsService;
class UserContext;

// What the watch list panel works with. It keeps no copy of a list: each use asks the charting
// section again.
struct WatchListPanelServices {
    BrokersService* brokers = nullptr;
    // The connectors' ticker icons: an icon cell repaints its row when its coin picture arrives.
    TradingIconsService* icons = nullptr;
    // The charting section of the user context's chart page; none before the workspace loads.
    std::function<std::shared_ptr<ChartingSectionContext>()> chartingSection;
    // Where the dialogs and the order ticket open.
    DialogHostPort* host = nullptr;
    // Wraps the add button as the target of its tour step; none: the button stands alone.
    FeaturesTourService* tour = nullptr;
    // The compact metrics under the table; without both the lower pane stays empty.
    std::function<UserContext&()> userContext;
    SectionsController* sections = nullptr;
    // The compact metrics' figures (none: it loads nothing), and the maker's site and the
    // opener of its terms-of-use link.
    MetricsProvider* metrics = nullptr;
    std::function<std::optional<QUrl>()> vendorSite;
    std::function<bool(const QUrl&)> openUrl;
    // The order ticket's clock.
    std::shared_ptr<Clock> clock = Clock::system();
};

}  // namespace zt
