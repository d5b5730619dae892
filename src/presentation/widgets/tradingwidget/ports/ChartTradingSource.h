#pragma once

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "models/orders/Order.h"
#include "models/orders/Position.h"

namespace zt {

// What the chart reads of the trading side of the broker service: the last fetched orders and
// positions (the same objects until the next refresh), a refresh, and the refresh events.
class ChartTradingSource {
public:
    virtual ~ChartTradingSource() = default;

    virtual std::vector<PositionPtr> positions() const = 0;
    virtual std::vector<OrderPtr> orders() const = 0;
    virtual QCoro::Task<> refreshOrdersAndPositions() = 0;
    // Called after each refresh of orders and positions, until the subscription ends.
    virtual StreamSubscription subscribeToTradingUpdates(std::function<void()> callback) = 0;
};

}  // namespace zt
