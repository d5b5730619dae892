/*
 * Builds the exchange's spot order call (path and parameters) from an order request.
 * fromOrderRequest picks a builder by the request's type and, for limit orders, by which exits are
 * set. Each builder starts from head or listHead and appends the rest in the order the parameters
 * are sent. Checks that can refuse a request run while the parameters are built, so a refusal
 * raises ServerException before any call exists.
 */
#include "services/brokers/binance/BinanceOrderParams.h"

#include <cmath>

#include "core/result/ServerException.h"
#include "services/brokers/binance/BinanceHelper.h"
#include "services/brokers/formatting/ApiFormatter.h"

namespace zt {

const QString BinanceOrderParams::timeInForceRequiredMessage =
    QStringLiteral("A time in force is required for this order");
const QString BinanceOrderParams::trailingInPriceMessage = QStringLiteral("Binance takes trailing stops in percent only");
const QString BinanceOrderParams::stopLossLimitRequiredMessage =
    QStringLiteral("A stop-loss limit order needs a stop-loss limit price");

namespace {

using Params = WebHelper::Params;

// Formats a price or quantity as the decimal text the exchange reads.
QString num(const std::optional<BigFloat>& value) {
    return *ApiFormatter::formatBigFloat(value);
}

QString symbolOf(const OrderRequest& request) {
    return request.instrument()->ticker().symbol;
}

QString requiredTif(const OrderRequest& request) {
    // The error is raised while the parameters are built, so no part of the order is sent.
    if (!request.timeInForce()) throw ServerException(BinanceOrderParams::timeInForceRequiredMessage);
    return BinanceHelper::tif(*request.timeInForce());
}

void addQuantity(Params& params, const OrderRequest& request) {
    // When both quantities are set, the base quantity wins. With neither set, no size parameter is
    // added at all.
    if (request.baseQuantity()) params.append({QStringLiteral("quantity"), num(request.baseQuantity())});
    else if (request.quoteQuantity()) params.append({QStringLiteral("quoteOrderQty"), num(request.quoteQuantity())});
}

Params head(const OrderRequest& request, const QString& type) {
    return {{QStringLiteral("symbol"), symbolOf(request)},
            {QStringLiteral("side"), BinanceHelper::side(request.side())},
            {QStringLiteral("type"), type}};
}

OrderSide opposite(OrderSide side) {
    // The exits of an order list trade against the entry: a BUY entry's exits are SELL orders.
    return side == OrderSide::buy ? OrderSide::sell : OrderSide::buy;
}

// The list's common part: the working limit order and the side and size of the exits.
Params listHead(const OrderRequestLimit& request) {
    // The exits use the entry's size. For a BUY of 0.5 at a limit, the exits SELL 0.5, so they
    // close what the entry opens.
    const QString quantity = num(request.baseQuantity());
    return {{QStringLiteral("symbol"), symbolOf(request)},
            {QStringLiteral("pendingSide"), BinanceHelper::side(opposite(request.side()))},
            {QStringLiteral("pendingQuantity"), quantity},
            {QStringLiteral("workingSide"), BinanceHelper::side(request.side())},
            {QStringLiteral("workingQuantity"), quantity},
            {QStringLiteral("workingType"), QStringLiteral("LIMIT")},
            {QStringLiteral("workingPrice"), num(request.limitPrice())},
            {QStringLiteral("workingTimeInForce"), requiredTif(request)},
            {QStringLiteral("newOrderRespType"), QStringLiteral("FULL")}};
}

// The stop-loss-limit exits always rest good-till-cancelled, whatever time in force the request
// carries.
const QString gtc = QStringLiteral("GTC");

}  // namespace

bool BinanceOrderCall::isList() const {
    // Any path other than the single-order path is one of the two order-list endpoints.
    return path != QLatin1String(BinanceOrderParams::orderPath);
}

void BinanceOrderCall::setClientOrderId(const QString& clientOrderId) {
    // An order list is named with listClientOrderId and a single order with newClientOrderId. The
    // pair is appended after the parameters already built.
    params.append({isList() ? QStringLiteral("listClientOrderId") : QStringLiteral("newClientOrderId"), clientOrderId});
}

QString BinanceOrderCall::symbol() const {
    // Returns the first symbol parameter, or an empty QString when the call has none.
    for (const auto& [name, value] : params)
        if (name == QLatin1String("symbol")) return value;
    return {};
}

BinanceOrderCall BinanceOrderParams::fromOrderRequest(const OrderRequest& request) {
    const QString single = QString::fromLatin1(orderPath);
    // Types are tried in this order and the first match builds the call.
    if (auto* market = dynamic_cast<const OrderRequestMarket*>(&request)) return {single, fromOrderRequestMarket(*market)};
    if (auto* limit = dynamic_cast<const OrderRequestLimit*>(&request)) {
        const bool tp = limit->takeProfitPrice().has_value();
        const bool sl = limit->stopLossPrice().has_value();
        // With both take-profit and stop-loss set, the call goes to the OTOCO list. With one of
        // them, it goes to the OTO list. With neither, it is a plain LIMIT order.
        if (tp && sl) return {QString::fromLatin1(otocoPath), fromOrderRequestLimitOtoco(*limit)};
        if (tp || sl) return {QString::fromLatin1(otoPath), fromOrderRequestLimitOto(*limit)};
        return {single, fromOrderRequestLimit(*limit)};
    }
    if (auto* stopLimit = dynamic_cast<const OrderRequestStopLimit*>(&request))
        return {single, fromOrderRequestStopLimit(*stopLimit)};
    if (auto* stop = dynamic_cast<const OrderRequestStop*>(&request)) return {single, fromOrderRequestStop(*stop)};
    if (auto* trailing = dynamic_cast<const OrderRequestTrailingStop*>(&request))
        return {single, fromOrderRequestTrailingStop(*trailing)};
    // A request of any type not tested above is refused here, before anything is sent.
    throw ServerException(QStringLiteral("Binance cannot place this kind of order"));
}

Params BinanceOrderParams::fromOrderRequestMarket(const OrderRequestMarket& request) {
    Params params = head(request, QStringLiteral("MARKET"));
    // Asks for the FULL response to the order.
    params.append({QStringLiteral("newOrderRespType"), QStringLiteral("FULL")});
    addQuantity(params, request);
    return params;
}

Params BinanceOrderParams::fromOrderRequestLimit(const OrderRequestLimit& request) {
    Params params = head(request, QStringLiteral("LIMIT"));
    params.append({QStringLiteral("price"), num(request.limitPrice())});
    // A limit order cannot be sent without a time in force; requiredTif raises when the request
    // has none.
    params.append({QStringLiteral("timeInForce"), requiredTif(request)});
    params.append({QStringLiteral("newOrderRespType"), QStringLiteral("FULL")});
    addQuantity(params, request);
    return params;
}

Params BinanceOrderParams::fromOrderRequestLimitOto(const OrderRequestLimit& request) {
    Params params = listHead(request);
    // A take-profit exit takes precedence. The stop-loss branches below are reached only when no
    // take-profit price is set.
    if (request.takeProfitPrice()) {
        params.append({QStringLiteral("pendingType"), QStringLiteral("TAKE_PROFIT")});
        params.append({QStringLiteral("pendingStopPrice"), num(request.takeProfitPrice())});
        return params;
    }
    // A request that gives no stop-loss type is treated as a plain stop.
    if (request.stopLossType().value_or(StopLossOrderType::stop) == StopLossOrderType::stop) {
        params.append({QStringLiteral("pendingType"), QStringLiteral("STOP_LOSS")});
        params.append({QStringLiteral("pendingStopPrice"), num(request.stopLossPrice())});
        return params;
    }
    // The stop-limit exit needs both a trigger and a limit price, so a missing limit price is
    // refused.
    if (!request.stopLossLimitPrice()) throw ServerException(stopLossLimitRequiredMessage);
    params.append({QStringLiteral("pendingType"), QStringLiteral("STOP_LOSS_LIMIT")});
    params.append({QStringLiteral("pendingStopPrice"), num(request.stopLossPrice())});
    params.append({QStringLiteral("pendingPrice"), num(request.stopLossLimitPrice())});
    params.append({QStringLiteral("pendingTimeInForce"), gtc});
    return params;
}

Params BinanceOrderParams::fromOrderRequestLimitOtoco(const OrderRequestLimit& request) {
    Params params = listHead(request);
    const bool buy = request.side() == OrderSide::buy;
    // A buy's take-profit sits above the entry and its stop-loss below; a sell's the reverse.
    const QString tpLeg = buy ? QStringLiteral("pendingAbove") : QStringLiteral("pendingBelow");
    const QString slLeg = buy ? QStringLiteral("pendingBelow") : QStringLiteral("pendingAbove");
    params.append({tpLeg + QStringLiteral("Type"), QStringLiteral("TAKE_PROFIT")});
    params.append({tpLeg + QStringLiteral("StopPrice"), num(request.takeProfitPrice())});
    // Unlike the OTO builder, this one ignores stopLossType. The stop-loss leg is STOP_LOSS_LIMIT
    // only when a stop-loss limit price is set.
    const bool withLimit = request.stopLossLimitPrice().has_value();
    params.append({slLeg + QStringLiteral("Type"), withLimit ? QStringLiteral("STOP_LOSS_LIMIT") : QStringLiteral("STOP_LOSS")});
    params.append({slLeg + QStringLiteral("StopPrice"), num(request.stopLossPrice())});
    if (withLimit) {
        // Only the limit variant carries a price and a time in force on its leg.
        params.append({slLeg + QStringLiteral("Price"), num(request.stopLossLimitPrice())});
        params.append({slLeg + QStringLiteral("TimeInForce"), gtc});
    }
    return params;
}

Params BinanceOrderParams::fromOrderRequestStop(const OrderRequestStop& request) {
    Params params = head(request, QStringLiteral("STOP_LOSS"));
    params.append({QStringLiteral("stopPrice"), num(request.stopPrice())});
    // No timeInForce: the exchange refuses it on a STOP_LOSS order (-1106).
    addQuantity(params, request);
    return params;
}

Params BinanceOrderParams::fromOrderRequestStopLimit(const OrderRequestStopLimit& request) {
    Params params = head(request, QStringLiteral("STOP_LOSS_LIMIT"));
    // The stop price triggers the order, and the price is the limit it then rests at.
    params.append({QStringLiteral("stopPrice"), num(request.stopPrice())});
    params.append({QStringLiteral("price"), num(request.limitPrice())});
    // A stop-limit order needs a time in force, so requiredTif raises when the request has none.
    params.append({QStringLiteral("timeInForce"), requiredTif(request)});
    addQuantity(params, request);
    return params;
}

Params BinanceOrderParams::fromOrderRequestTrailingStop(const OrderRequestTrailingStop& request) {
    // Only percent trailing is accepted, because trailingDelta has no price-unit form.
    if (request.trailingStopType() != OrderTrailingStopType::Percent) throw ServerException(trailingInPriceMessage);
    // The exchange trails in basis points: 1.5 % is 150.
    const qint64 basisPoints = std::llround(request.trailingAmount().toDouble() * 100);
    // An amount of 0.004 % gives llround(0.4) = 0 basis points and is refused here.
    if (basisPoints <= 0) throw ServerException(QStringLiteral("The trailing amount must be above zero"));
    // The trailing stop is sent as a STOP_LOSS order with no stop price, with trailingDelta
    // appended after the quantity.
    Params params = head(request, QStringLiteral("STOP_LOSS"));
    addQuantity(params, request);
    params.append({QStringLiteral("trailingDelta"), QString::number(basisPoints)});
    params.append({QStringLiteral("newOrderRespType"), QStringLiteral("FULL")});
    return params;
}

}  // namespace zt
