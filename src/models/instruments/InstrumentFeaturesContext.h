#pragma once

#include "core/enums/EnumInfo.h"
#include "models/orders/OrderEnums.h"

namespace zt {

// Capabilities a broker or an instrument declares.
ZT_ENUM(InstrumentFeaturesAction, useBaseQuantity, useQuoteQuantity, supportMarginTrading, supportFractionable,
        supportShortable, supportLeverage, supportCancelReplace, supportSL, supportTP, supportTicks,
        supportOfflineMarketData)

// The question put to trading rules: which order is meant.
struct InstrumentFeaturesContext {
    OrderType orderType = OrderType::market;
    OrderClass orderClass = OrderClass::simple;
    OrderSide side = OrderSide::buy;
};

}  // namespace zt
