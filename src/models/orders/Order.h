#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/Json.h"
#include "core/math/BigFloat.h"
#include "models/instruments/Ticker.h"
#include "models/orders/OrderEnums.h"

namespace zt {

class Order;
using OrderPtr = std::shared_ptr<const Order>;

// The stored values of an order, exactly as the broker gave them.
struct OrderData {
    Ticker ticker;
    QString orderId;
    QString clientOrderId;  // "" where the broker has none
    BigFloat origBaseQty;
    BigFloat origQuoteQty;  // 0 when the order was given in the base asset
    BigFloat filledBaseQty;
    BigFloat filledQuoteQty;
    BigFloat filledAvgPrice;
    OrderStatus status = OrderStatus::undefined;
    OrderTimeInForce timeInForce = OrderTimeInForce::GTC;
    OrderType orderType = OrderType::market;
    OrderClass orderClass = OrderClass::simple;
    OrderSide side = OrderSide::buy;
    std::optional<BigFloat> stopPrice;
    std::optional<BigFloat> limitPrice;
    QDateTime createdTime;
    QDateTime updatedTime;
    OrderPtr stopLoss;    // stop-loss child of a parent order
    OrderPtr takeProfit;  // take-profit child of a parent order
};

// One order at a broker, created whole. An order with a child is a parent: its readers answer
// from its children (orderClass excepted), for display. Its JSON keeps its own stored values.
class Order {
public:
    explicit Order(OrderData data) : d_(std::move(data)) {}

    const OrderData& data() const { return d_; }
    bool isParent() const { return d_.stopLoss || d_.takeProfit; }
    const OrderPtr& stopLoss() const { return d_.stopLoss; }
    const OrderPtr& takeProfit() const { return d_.takeProfit; }
    OrderClass orderClass() const { return d_.orderClass; }

    // Readers that answer from the children of a parent.
    const Ticker& ticker() const;
    QString orderId() const;
    QString clientOrderId() const;
    BigFloat origBaseQty() const;
    BigFloat origQuoteQty() const;
    BigFloat filledBaseQty() const;
    BigFloat filledQuoteQty() const;
    BigFloat filledAvgPrice() const;
    OrderStatus status() const;
    OrderTimeInForce timeInForce() const;
    OrderType orderType() const;
    OrderSide side() const;
    std::optional<BigFloat> stopPrice() const;
    std::optional<BigFloat> limitPrice() const;
    QDateTime createdTime() const;
    QDateTime updatedTime() const;

    // Working, partially filled or done for the day.
    bool isWorking() const;
    // Given as an amount in the quote asset.
    bool isNotional() const;
    // The price shown for the order; BigFloat::nan() (shown "/") for a working market order.
    BigFloat displayPrice() const;
    // The quantity shown, in the base asset.
    BigFloat displayQuantity() const;
    // "Market", "Stop limit", ... by the order's own type.
    QString displayOrderType() const;

    // "Order{ticker: Binance - BTCUSDT, status: OrderStatus.working, ...}"
    QString toString() const;

    // Raises JsonFieldError on a missing or malformed required value (children included).
    static Order fromJson(const Json& map);
    static OrderPtr fromJsonPtr(const Json& map) { return std::make_shared<const Order>(fromJson(map)); }
    // The orders of a list; an order that fails to read is logged and skipped.
    static std::vector<OrderPtr> listFromJson(const Json& list);
    Json toJson() const;

    // Equal stored values, children compared by value.
    bool operator==(const Order& other) const;

private:
    OrderData d_;
};

}  // namespace zt
