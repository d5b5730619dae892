/*
 * Gives each time-in-force value a label with its spelled-out name for short display; GTD yields
 * an empty string.
 */
#include "models/orders/OrderEnums.h"

namespace zt::OrderTimeInForceExtension {

QString toShortString(OrderTimeInForce timeInForce) {
    switch (timeInForce) {
    case OrderTimeInForce::GTC: return QStringLiteral("GTC (Good-Till-Cancel)");
    case OrderTimeInForce::IOC: return QStringLiteral("IOC (Immediate-Or-Cancel)");
    case OrderTimeInForce::FOK: return QStringLiteral("FOK (Fill-Or-Kill)");
    case OrderTimeInForce::OPG: return QStringLiteral("OPG (Opening Price Guarantee)");
    case OrderTimeInForce::CLS: return QStringLiteral("CLS (Closing)");
    case OrderTimeInForce::DAY: return QStringLiteral("Day (Day-Or-Cancel)");
    case OrderTimeInForce::PO: return QStringLiteral("PO (Post-Only)");
    case OrderTimeInForce::GTD: return QString();
    }
    // A value outside the listed cases also yields an empty string.
    return QString();
}

}  // namespace zt::OrderTimeInForceExtension
