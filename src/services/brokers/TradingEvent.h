#pragma once

namespace zt {

// Orders and positions were refreshed, or an open position's current price changed.
struct TradingEvent {};

}  // namespace zt
