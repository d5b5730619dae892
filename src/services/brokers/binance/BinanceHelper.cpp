/*
 * Maps the order enumerations to and from the exchange's upper-case words, and each timeframe to
 * the exchange's kline interval name. Each EnumHelper is a function-local static, so it is built
 * once, on first use, and shared by every caller. side and tif write an enumeration through these
 * helpers as the exchange's text. Decoders elsewhere can read the exchange's words back through
 * the same tables.
 */
#include "services/brokers/binance/BinanceHelper.h"

namespace zt {

const EnumHelper<OrderSide>& BinanceHelper::helperOrderSide() {
    // Sides map one to one: buy is written "BUY" and sell is written "SELL".
    static const EnumHelper<OrderSide> helper(OrderSide::buy, {{OrderSide::buy, {"BUY"}}, {OrderSide::sell, {"SELL"}}});
    return helper;
}

const EnumHelper<OrderType>& BinanceHelper::helperOrderType() {
    // Only these six order types have exchange words. The trailing and OCO forms of the model are
    // built elsewhere from these basic types.
    static const EnumHelper<OrderType> helper(OrderType::market, {{OrderType::market, {"MARKET"}},
                                                                  {OrderType::limit, {"LIMIT"}},
                                                                  {OrderType::stop_loss, {"STOP_LOSS"}},
                                                                  {OrderType::stop_loss_limit, {"STOP_LOSS_LIMIT"}},
                                                                  {OrderType::take_profit, {"TAKE_PROFIT"}},
                                                                  {OrderType::take_profit_limit, {"TAKE_PROFIT_LIMIT"}}});
    return helper;
}

const EnumHelper<OrderTimeInForce>& BinanceHelper::helperOrderTif() {
    static const EnumHelper<OrderTimeInForce> helper(OrderTimeInForce::GTC);
    return helper;
}

const EnumHelper<OrderStatus>& BinanceHelper::helperOrderStatus() {
    // Two exchange statuses, NEW and PENDING_NEW, are both read as working. Any word the table
    // lacks falls to the helper's other value, undefined.
    static const EnumHelper<OrderStatus> helper(OrderStatus::undefined,
                                                {{OrderStatus::working, {"NEW", "PENDING_NEW"}},
                                                 {OrderStatus::partially_filled, {"PARTIALLY_FILLED"}},
                                                 {OrderStatus::filled, {"FILLED"}},
                                                 {OrderStatus::canceled, {"CANCELED"}},
                                                 {OrderStatus::pending_cancel, {"PENDING_CANCEL"}},
                                                 {OrderStatus::rejected, {"REJECTED"}},
                                                 {OrderStatus::expired, {"EXPIRED"}}});
    return helper;
}

QString BinanceHelper::side(OrderSide side) {
    // The helper yields a std::string, which is converted to the QString used in request
    // parameters.
    return QString::fromStdString(helperOrderSide().toStringValue(side));
}

QString BinanceHelper::tif(OrderTimeInForce tif) {
    return QString::fromStdString(helperOrderTif().toStringValue(tif));
}

// Each listed timeframe gets the exchange's interval word. Minutes use lower-case "m" and months
// upper-case "M", so "1m" and "1M" differ only in case.
QString BinanceHelper::intervalName(InstrumentTimeframe timeframe) {
    switch (timeframe) {
        case InstrumentTimeframe::m1: return QStringLiteral("1m");
        case InstrumentTimeframe::m3: return QStringLiteral("3m");
        case InstrumentTimeframe::m5: return QStringLiteral("5m");
        case InstrumentTimeframe::m15: return QStringLiteral("15m");
        case InstrumentTimeframe::m30: return QStringLiteral("30m");
        case InstrumentTimeframe::h1: return QStringLiteral("1h");
        case InstrumentTimeframe::h2: return QStringLiteral("2h");
        case InstrumentTimeframe::h4: return QStringLiteral("4h");
        case InstrumentTimeframe::h6: return QStringLiteral("6h");
        case InstrumentTimeframe::h8: return QStringLiteral("8h");
        case InstrumentTimeframe::h12: return QStringLiteral("12h");
        case InstrumentTimeframe::d1: return QStringLiteral("1d");
        case InstrumentTimeframe::d3: return QStringLiteral("3d");
        case InstrumentTimeframe::w1: return QStringLiteral("1w");
        case InstrumentTimeframe::M1: return QStringLiteral("1M");
    }
    // Only reached for a value outside the listed enumerators, such as one cast from an integer.
    // It then falls back to daily bars.
    return QStringLiteral("1d");
}

}  // namespace zt
