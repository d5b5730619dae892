#pragma once

#include "core/json/Json.h"
#include "models/order_requests/OrderRequest.h"
#include "models/orders/Order.h"
#include "models/orders/Position.h"
#include "models/orders/Transaction.h"

#include <QString>
#include <optional>
#include <vector>

namespace zt {

// The JSON of Alpaca's orders, positions and account activities, both ways.
namespace AlpacaOrders {

// "This asset is not fractionable, you must used a fixed quantity of shares"
extern const QString notFractionableMessage;

// "gtc", "ioc", "fok", "opg", "cls", "day"; none for GTD, PO and no time in force.
std::optional<QString> timeInForceText(const std::optional<OrderTimeInForce>& timeInForce);

// The body of POST v2/orders, keys in the broker's documented order. Raises ServerException
// when the quantity cannot be sent for the instrument (not fractionable).
Json newOrderBody(const OrderRequest& request);
// The body of PATCH v2/orders/<id>.
Json replacementBody(const OrderRequest& request);

// The order of one item of GET v2/orders, with the matched instrument's ticker.
Order decodeOrder(const Json& item, const Ticker& ticker);
OrderStatus decodeStatus(const QString& status);
// The position of one item of GET v2/positions.
Position decodePosition(const Json& item, const Ticker& ticker, QString id);
// The transactions of one page of account activities, in reply order; items without a
// description, not executed or of another type give none.
std::vector<Transaction> decodeActivities(const Json& page);

}  // namespace AlpacaOrders

}  // namespace zt
