#pragma once

#include <QString>

#include "core/enums/EnumInfo.h"

namespace zt {

ZT_ENUM(OrderSide, buy, sell)
ZT_ENUM(OrderType, market, limit, stop, stop_limit, trailing_stop, stop_loss, stop_loss_limit, take_profit,
        take_profit_limit)
ZT_ENUM(OrderClass, simple, bracket, oco)
ZT_ENUM(OrderStatus, working, partially_filled, filled, canceled, pending_cancel, replaced, pending_replace,
        rejected, expired, done_for_day, failed, undefined)
ZT_ENUM(OrderTimeInForce, GTC, GTD, IOC, FOK, OPG, CLS, DAY, PO)
// The kind of a stop-loss leg; stop wherever one is needed and none is given.
ZT_ENUM(StopLossOrderType, stop, stop_limit)

namespace OrderTimeInForceExtension {
// The label of a time in force: "GTC (Good-Till-Cancel)"; GTD has none ("").
QString toShortString(OrderTimeInForce timeInForce);
}  // namespace OrderTimeInForceExtension

}  // namespace zt
