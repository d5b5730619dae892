/*
 * Turns a calculator's state into the order request of its type. It checks the legs first, then
 * copies the shared fields, then picks the subclass that carries the type's own prices.
 */
#include "models/order_requests/OrderRequest.h"

#include "core/result/ServerException.h"

namespace zt {

std::unique_ptr<OrderRequest> OrderRequest::fromCalculator(const OrderCalculator& c) {
    // An order type outside the five kinds returns null here, before legsError runs, so such a
    // type never raises.
    switch (c.orderType()) {
    case OrderType::market:
    case OrderType::limit:
    case OrderType::stop:
    case OrderType::stop_limit:
    case OrderType::trailing_stop: break;
    default: return nullptr;
    }
    // Legs are checked before any field is copied, so a request is never built with an invalid
    // enabled leg.
    if (auto error = c.legsError()) throw ServerException(*error);

    OrderRequestFields f;
    f.instrument = c.instrument();
    f.side = c.side();
    f.timeInForce = c.timeInForce();
    const Quantity& q = c.quantity();
    // The quantity's unit decides which field is filled, so exactly one of the two is present.
    if (q.unit() == QuantityUnit::baseCurrency) f.baseQuantity = q.get(QuantityUnit::baseCurrency);
    else f.quoteQuantity = q.get(QuantityUnit::quoteCurrency);
    // Disabled legs stay empty, not 0.
    if (c.takeProfitEnabled()) f.takeProfitPrice = c.takeProfit().get(TargetPricetUnit::targetQuoteAsset);
    if (c.stopLossEnabled()) {
        f.stopLossType = c.stopLossType();
        f.stopLossPrice = c.stopLoss().get(TargetPricetUnit::targetQuoteAsset);
        // The limit price of the stop-loss is sent only for the stop-limit type.
        if (c.stopLossType() == StopLossOrderType::stop_limit)
            f.stopLossLimitPrice = c.stopLossLimit().get(TargetPricetUnit::targetQuoteAsset);
    }

    switch (c.orderType()) {
    case OrderType::market: return std::make_unique<OrderRequestMarket>(std::move(f));
    case OrderType::limit: return std::make_unique<OrderRequestLimit>(std::move(f), c.limitPrice());
    case OrderType::stop: return std::make_unique<OrderRequestStop>(std::move(f), c.stopPrice());
    case OrderType::stop_limit:
        return std::make_unique<OrderRequestStopLimit>(std::move(f), c.stopPrice(), c.limitPrice());
    // Only trailing_stop reaches this branch, since the first switch returned for every other
    // type.
    default:
        return std::make_unique<OrderRequestTrailingStop>(std::move(f), c.trailingAmount(), c.trailingStopType());
    }
}

}  // namespace zt
