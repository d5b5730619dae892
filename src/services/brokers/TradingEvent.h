#pragma once

#include "core/enums/EnumInfo.h"
#include "models/instruments/Ticker.h"

namespace zt {

// refreshed: the orders and positions were fetched again; priceChanged: only the current price
// of an open position changed (the kept positions hold it).
ZT_ENUM(TradingEventKind, refreshed, priceChanged)

// Orders and positions were refreshed, or an open position's current price changed.
struct TradingEvent {
    TradingEventKind kind = TradingEventKind::refreshed;
    // priceChanged: the ticker whose positions moved.
    Ticker ticker;
};

}  // namespace zt
