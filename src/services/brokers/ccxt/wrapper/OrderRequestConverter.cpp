#include "services/brokers/ccxt/wrapper/OrderRequestConverter.h"

namespace zt {

namespace {

std::optional<double> toDouble(const std::optional<BigFloat>& value) {
    return value ? std::optional<double>(value->toDouble()) : std::nullopt;
}

}  // namespace

CCXTOrderRequest OrderRequestConverter::convertToCCXTOrderRequest(const OrderRequest& request) {
    CCXTOrderRequest out;
    out.symbol = request.instrument() ? request.instrument()->ticker().symbol : QString();
    out.side = QString::fromStdString(enumName(request.side()));
    out.type = QString::fromStdString(enumName(request.type()));
    out.amount = toDouble(request.baseQuantity());
    out.cost = toDouble(request.quoteQuantity());
    if (const auto* limit = dynamic_cast<const OrderRequestLimit*>(&request)) out.price = limit->limitPrice().toDouble();
    if (const auto* stop = dynamic_cast<const OrderRequestStop*>(&request)) out.stopPrice = stop->stopPrice().toDouble();
    if (const auto* stopLimit = dynamic_cast<const OrderRequestStopLimit*>(&request)) {
        out.price = stopLimit->limitPrice().toDouble();
        out.stopPrice = stopLimit->stopPrice().toDouble();
    }
    out.takeProfitPrice = toDouble(request.takeProfitPrice());
    out.stopLossPrice = toDouble(request.stopLossPrice());
    out.stopLossLimitPrice = toDouble(request.stopLossLimitPrice());
    if (request.stopLossType()) out.stopLossType = QString::fromStdString(enumName(*request.stopLossType()));
    return out;
}

}  // namespace zt
