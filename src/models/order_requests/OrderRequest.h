/*
 * Describes the order request that connectors receive. The shared values live in one fields
 * struct, and each subclass fixes the order type and adds that type's own prices. fromCalculator
 * builds them.
 */
#pragma once

#include <memory>
#include <optional>

#include "core/math/BigFloat.h"
#include "models/instruments/Instrument.h"
#include "models/order_requests/OrderCalculator.h"
#include "models/orders/OrderEnums.h"

namespace zt {

// The values every kind of order request carries. Exactly one of baseQuantity and
// quoteQuantity is present.
struct OrderRequestFields {
    // The calculator's instrument, shared with it.
    InstrumentPtr instrument;
    OrderSide side = OrderSide::buy;
    // Empty when the instrument's features allow no time in force for the order.
    std::optional<OrderTimeInForce> timeInForce;
    // Filled when the calculator's quantity is in base units.
    std::optional<BigFloat> baseQuantity;
    // Filled when the calculator's quantity is in any other unit.
    std::optional<BigFloat> quoteQuantity;
    // Present only when the take-profit leg is enabled.
    std::optional<BigFloat> takeProfitPrice;
    // Present only when the stop-loss leg is enabled.
    std::optional<StopLossOrderType> stopLossType;
    // Present together with stopLossType.
    std::optional<BigFloat> stopLossPrice;
    // Present only when the stop-loss type is stop_limit.
    std::optional<BigFloat> stopLossLimitPrice;
};

// What a connector is asked to send; connectors tell the kinds apart by class.
class OrderRequest {
public:
    virtual ~OrderRequest() = default;

    const InstrumentPtr& instrument() const { return f_.instrument; }
    OrderSide side() const { return f_.side; }
    OrderType type() const { return type_; }
    // Every request reports a simple class; there is no field for it.
    OrderClass orderClass() const { return OrderClass::simple; }
    const std::optional<OrderTimeInForce>& timeInForce() const { return f_.timeInForce; }
    const std::optional<BigFloat>& baseQuantity() const { return f_.baseQuantity; }
    const std::optional<BigFloat>& quoteQuantity() const { return f_.quoteQuantity; }
    const std::optional<BigFloat>& takeProfitPrice() const { return f_.takeProfitPrice; }
    const std::optional<StopLossOrderType>& stopLossType() const { return f_.stopLossType; }
    const std::optional<BigFloat>& stopLossPrice() const { return f_.stopLossPrice; }
    const std::optional<BigFloat>& stopLossLimitPrice() const { return f_.stopLossLimitPrice; }

    // The request of the calculator's order type; none for a type outside the five kinds.
    // Raises ServerException when an enabled leg has no price above zero (a leg is never sent
    // at price 0) or cannot be priced.
    static std::unique_ptr<OrderRequest> fromCalculator(const OrderCalculator& calculator);

protected:
    // Protected so that only subclasses build requests, each passing its own fixed type.
    OrderRequest(OrderType type, OrderRequestFields fields) : type_(type), f_(std::move(fields)) {}

private:
    // Set once by the subclass constructor and never changed.
    OrderType type_;
    OrderRequestFields f_;
};

// A market request needs no price beyond the shared fields.
class OrderRequestMarket : public OrderRequest {
public:
    explicit OrderRequestMarket(OrderRequestFields fields) : OrderRequest(OrderType::market, std::move(fields)) {}
};

// Carries the calculator's limit price.
class OrderRequestLimit : public OrderRequest {
public:
    OrderRequestLimit(OrderRequestFields fields, BigFloat limitPrice)
        : OrderRequest(OrderType::limit, std::move(fields)), limitPrice_(std::move(limitPrice)) {}
    // The price the order is limited to.
    const BigFloat& limitPrice() const { return limitPrice_; }

private:
    BigFloat limitPrice_;
};

// Carries the calculator's stop price.
class OrderRequestStop : public OrderRequest {
public:
    OrderRequestStop(OrderRequestFields fields, BigFloat stopPrice)
        : OrderRequest(OrderType::stop, std::move(fields)), stopPrice_(std::move(stopPrice)) {}
    // The price that triggers the order.
    const BigFloat& stopPrice() const { return stopPrice_; }

private:
    BigFloat stopPrice_;
};

// Carries both the calculator's stop price and its limit price.
class OrderRequestStopLimit : public OrderRequest {
public:
    OrderRequestStopLimit(OrderRequestFields fields, BigFloat stopPrice, BigFloat limitPrice)
        : OrderRequest(OrderType::stop_limit, std::move(fields)),
          stopPrice_(std::move(stopPrice)),
          limitPrice_(std::move(limitPrice)) {}
    // The price that triggers the order.
    const BigFloat& stopPrice() const { return stopPrice_; }
    // The limit price used once the order is triggered.
    const BigFloat& limitPrice() const { return limitPrice_; }

private:
    BigFloat stopPrice_;
    BigFloat limitPrice_;
};

// Carries the trailing amount and how to read it.
class OrderRequestTrailingStop : public OrderRequest {
public:
    OrderRequestTrailingStop(OrderRequestFields fields, BigFloat trailingAmount, OrderTrailingStopType type)
        : OrderRequest(OrderType::trailing_stop, std::move(fields)),
          trailingAmount_(std::move(trailingAmount)),
          trailingStopType_(type) {}
    // A fraction between 0 and 1 with Percent, a price distance with Price.
    const BigFloat& trailingAmount() const { return trailingAmount_; }
    // The unit of trailingAmount.
    OrderTrailingStopType trailingStopType() const { return trailingStopType_; }

private:
    BigFloat trailingAmount_;
    OrderTrailingStopType trailingStopType_;
};

}  // namespace zt
