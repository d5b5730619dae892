#pragma once

#include <qcoro/qcorotask.h>

#include "models/orders/Order.h"
#include "models/orders/Position.h"

namespace zt {

// What the order and position receivers ask of the trading side of the broker service.
class TradingActions {
public:
    virtual ~TradingActions() = default;
    // Cancels a working or partially filled order at its broker, then refreshes orders and
    // positions; any other order is left alone. Broker errors reach the caller.
    virtual QCoro::Task<void> cancelOrder(OrderPtr order) = 0;
    // Closes the position at its broker, then refreshes orders and positions.
    virtual QCoro::Task<void> closePosition(Position position) = 0;
};

}  // namespace zt
