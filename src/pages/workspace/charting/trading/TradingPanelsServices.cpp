/*
 * Returns the clock that times error notices, falling back to the system clock.
 */
#include "pages/workspace/charting/trading/TradingPanelsServices.h"

#include "core/system/Clock.h"

namespace zt {

Clock& TradingPanelsServices::noticeClock() const { return clock ? *clock : *Clock::system(); }

}  // namespace zt
