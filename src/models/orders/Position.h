#pragma once

#include <QString>
#include <memory>

#include "core/enums/EnumInfo.h"
#include "core/math/BigFloat.h"
#include "models/instruments/Ticker.h"

namespace zt {

ZT_ENUM(PositionSide, long_, short_)

// One open position. qty is the broker's quantity (negative for a short where the connector
// reports it so); currentPrice is kept current from the ticker's live statistics.
struct Position {
    QString id;
    Ticker ticker;
    PositionSide side = PositionSide::long_;
    BigFloat qty;
    BigFloat avgEntryPrice;
    BigFloat currentPrice;

    BigFloat marketValue() const { return qty * currentPrice; }
    BigFloat tradeValue() const { return qty * avgEntryPrice; }
    // The side is not consulted: a short carries a negative quantity.
    BigFloat PnL() const { return qty * (currentPrice - avgEntryPrice); }
};

// Positions are shared: the broker service keeps their current price up to date in place.
using PositionPtr = std::shared_ptr<Position>;

}  // namespace zt
