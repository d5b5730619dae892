#pragma once

#include "core/system/Clock.h"

#include <functional>
#include <memory>

namespace zt {

class BrokersService;
class ChartingSectionContext;
class TradingIconsService;

// What the screener works with.
struct ScreenerServices {
    BrokersService* brokers = nullptr;
    // Where "ADD" puts a row's instrument: the current watch list of this section; none: nothing.
    std::function<std::shared_ptr<ChartingSectionContext>()> chartingSection;
    // Times the coalesced re-sort.
    std::shared_ptr<Clock> clock = Clock::system();
    // The connectors' ticker icons: an icon cell repaints its row when its coin picture arrives.
    TradingIconsService* icons = nullptr;
};

}  // namespace zt
