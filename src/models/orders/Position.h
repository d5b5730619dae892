#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/enums/EnumInfo.h"
#include "core/math/BigFloat.h"
#include "models/instruments/Ticker.h"

namespace zt {

ZT_ENUM(PositionSide, long_, short_)

// One open position. qty is the broker's quantity (negative for a short where the connector
// reports it so); currentPrice is kept current from the ticker's live statistics, and is none
// until a price is known.
struct Position {
    QString id;
    Ticker ticker;
    PositionSide side = PositionSide::long_;
    BigFloat qty;
    BigFloat avgEntryPrice;
    std::optional<BigFloat> currentPrice;
    // The broker's own figure of the unrealised P&L, shown until a live price replaces it.
    std::optional<BigFloat> reportedPnL;

    std::optional<BigFloat> marketValue() const {
        if (!currentPrice) return std::nullopt;
        return qty * *currentPrice;
    }
    BigFloat tradeValue() const { return qty * avgEntryPrice; }
    // The side is not consulted: a short carries a negative quantity. None while no price is
    // known and the broker gave no figure.
    std::optional<BigFloat> PnL() const {
        if (reportedPnL) return reportedPnL;
        if (!currentPrice) return std::nullopt;
        return qty * (*currentPrice - avgEntryPrice);
    }
    // A live price: from now on the P&L is computed from it.
    void setLivePrice(const BigFloat& price) {
        currentPrice = price;
        reportedPnL.reset();
    }
};

// Positions are shared: the broker service keeps their current price up to date in place.
using PositionPtr = std::shared_ptr<Position>;

}  // namespace zt
