#pragma once

#include <QString>

#include "core/http/WebHelper.h"
#include "models/order_requests/OrderRequest.h"

namespace zt {

// The spot order call of one order request: its endpoint and its parameters in the order they
// are sent (signing parameters aside).
struct BinanceOrderCall {
    QString path;
    WebHelper::Params params;

    bool isList() const;
    // Names the order (an order list: the list) with the client order id the exchange keeps.
    void setClientOrderId(const QString& clientOrderId);
    // The symbol the call trades.
    QString symbol() const;
};

// Turns order requests into the exchange's order calls. A limit order with exits is an order
// list: both exits an OTOCO, one exit an OTO. Raises ServerException for a request the
// exchange cannot take (a missing time in force, a trailing amount in price units) and
// std::invalid_argument for a number longer than 20 characters, before anything is sent.
class BinanceOrderParams {
public:
    static constexpr const char* orderPath = "/api/v3/order";
    static constexpr const char* otoPath = "/api/v3/orderList/oto";
    static constexpr const char* otocoPath = "/api/v3/orderList/otoco";

    static const QString timeInForceRequiredMessage;  // "A time in force is required for this order"
    static const QString trailingInPriceMessage;      // "Binance takes trailing stops in percent only"
    static const QString stopLossLimitRequiredMessage;

    static BinanceOrderCall fromOrderRequest(const OrderRequest& request);

    static WebHelper::Params fromOrderRequestMarket(const OrderRequestMarket& request);
    static WebHelper::Params fromOrderRequestLimit(const OrderRequestLimit& request);
    static WebHelper::Params fromOrderRequestLimitOto(const OrderRequestLimit& request);
    static WebHelper::Params fromOrderRequestLimitOtoco(const OrderRequestLimit& request);
    static WebHelper::Params fromOrderRequestStop(const OrderRequestStop& request);
    static WebHelper::Params fromOrderRequestStopLimit(const OrderRequestStopLimit& request);
    static WebHelper::Params fromOrderRequestTrailingStop(const OrderRequestTrailingStop& request);
};

}  // namespace zt
