#pragma once

#include <QString>
#include <optional>

#include "core/formatters/EnumHelper.h"
#include "models/candles/InstrumentTimeframe.h"
#include "models/orders/OrderEnums.h"

namespace zt {

// The exchange's words for the model's enumerations, and its interval names. Sides and types
// are written in the documented upper case; reading ignores case.
class BinanceHelper {
public:
    static const EnumHelper<OrderSide>& helperOrderSide();
    static const EnumHelper<OrderType>& helperOrderType();
    static const EnumHelper<OrderTimeInForce>& helperOrderTif();
    static const EnumHelper<OrderStatus>& helperOrderStatus();

    static QString side(OrderSide side);
    static QString tif(OrderTimeInForce tif);

    // "1m", "15m", "1h", "1d", "1w", "1M", ...
    static QString intervalName(InstrumentTimeframe timeframe);
};

// The clock offset to the exchange (local UTC time minus server time), shared by the REST
// clients of one connector. Absent until a synchronisation has measured it.
struct BinanceServerTime {
    std::optional<qint64> timestampDifference;
    // No request is sent before this time (epoch ms) after a 429 or 418 with Retry-After.
    qint64 blockedUntilMs = 0;

    // The request timestamp for the local time nowMs: nowMs minus the measured offset.
    qint64 timestampFor(qint64 nowMs) const { return nowMs - timestampDifference.value_or(0); }
};

}  // namespace zt
