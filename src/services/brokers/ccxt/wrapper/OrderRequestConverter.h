#pragma once

#include <QString>
#include <optional>

#include "core/json/Json.h"
#include "models/order_requests/OrderRequest.h"
#include "services/brokers/ccxt/wrapper/models/CCXTMarketModels.h"

namespace zt {

// An order in the library's terms.
struct CCXTOrderRequest {
    QString symbol;
    QString side;  // "buy", "sell"
    QString type;  // "market", "limit", "stop", "stop_limit", "trailing_stop"
    std::optional<double> amount;  // in the base asset; in contracts on a contract market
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
    // "An order on an inverse contract needs a price"
    static const QString inversePriceMessage;

    // On a contract market the ticket's base quantity becomes contracts, as the library counts
    // them there. An inverse contract's count takes the order's limit or stop price, else the
    // instrument's last price; without any it raises ServerException.
    static CCXTOrderRequest convertToCCXTOrderRequest(const OrderRequest& request,
                                                      const CCXTContract* contract = nullptr);
};

}  // namespace zt
