#pragma once

#include <QString>
#include <optional>

#include "core/json/Json.h"
#include "models/order_requests/OrderRequest.h"

namespace zt {

// An order in the library's terms.
struct CCXTOrderRequest {
    QString symbol;
    QString side;  // "buy", "sell"
    QString type;  // "market", "limit", "stop", "stop_limit", "trailing_stop"
    std::optional<double> amount;  // in the base asset
    std::optional<double> cost;    // a total in the quote asset
    std::optional<double> price;   // limit price
    std::optional<double> stopPrice;
    Json params = Json::object();
    std::optional<double> takeProfitPrice;
    std::optional<double> stopLossPrice;
    std::optional<double> stopLossLimitPrice;
    std::optional<QString> stopLossType;  // "stop", "stop_limit"
};

class OrderRequestConverter {
public:
    static CCXTOrderRequest convertToCCXTOrderRequest(const OrderRequest& request);
};

}  // namespace zt
