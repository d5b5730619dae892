/*
 * Turns an order ticket into the library's order request: symbol, side and type names, quantities,
 * limit and stop prices, and the stop-loss and take-profit legs. The amount is the ticket's base
 * quantity as it stands. When a contract is passed, the amount is instead that quantity converted
 * by the contract's contractsFor, using a reference price from orderPrice. A conversion that
 * yields no count raises ServerException with inversePriceMessage. The quote quantity goes to cost
 * unconverted.
 */
#include "services/brokers/ccxt/wrapper/OrderRequestConverter.h"

#include "core/result/ServerException.h"
#include "models/instruments/Instrument.h"

namespace zt {

const QString OrderRequestConverter::inversePriceMessage =
    QStringLiteral("An order on an inverse contract needs a price");

namespace {

// Picks the reference price for a contract count in this order: a limit ticket's limit price, a
// stop-limit's limit price, a stop's stop price, else the instrument's last close when above zero,
// else none. For example, a market ticket on an instrument closing at 30000 gives 30000, and one
// whose close is 0 gives none.
std::optional<BigFloat> orderPrice(const OrderRequest& request) {
    if (const auto* limit = dynamic_cast<const OrderRequestLimit*>(&request)) return limit->limitPrice();
    if (const auto* stopLimit = dynamic_cast<const OrderRequestStopLimit*>(&request)) return stopLimit->limitPrice();
    if (const auto* stop = dynamic_cast<const OrderRequestStop*>(&request)) return stop->stopPrice();
    if (request.instrument() && request.instrument()->stats.current.close > 0)
        return BigFloat::num(request.instrument()->stats.current.close);
    return std::nullopt;
}

std::optional<double> contractsOf(const OrderRequest& request, const CCXTContract& contract) {
    // Without a base quantity, amount stays empty and only cost carries the size.
    if (!request.baseQuantity()) return std::nullopt;
    const std::optional<BigFloat> contracts = contract.contractsFor(*request.baseQuantity(), orderPrice(request));
    // No count from contractsFor is turned into the inverse-contract refusal, so no request leaves
    // here with an unconverted amount.
    if (!contracts) throw ServerException(OrderRequestConverter::inversePriceMessage);
    return contracts->toDouble();
}

std::optional<double> toDouble(const std::optional<BigFloat>& value) {
    return value ? std::optional<double>(value->toDouble()) : std::nullopt;
}

}  // namespace

CCXTOrderRequest OrderRequestConverter::convertToCCXTOrderRequest(const OrderRequest& request,
                                                                  const CCXTContract* contract) {
    CCXTOrderRequest out;
    out.symbol = request.instrument() ? request.instrument()->ticker().symbol : QString();
    out.side = QString::fromStdString(enumName(request.side()));
    out.type = QString::fromStdString(enumName(request.type()));
    // With a contract, the base quantity becomes a contract count; without one, it passes as a
    // plain base amount.
    out.amount = contract ? contractsOf(request, *contract) : toDouble(request.baseQuantity());
    out.cost = toDouble(request.quoteQuantity());
    // Each cast fills only the price fields its ticket type has, so a market ticket leaves price
    // and stopPrice empty.
    if (const auto* limit = dynamic_cast<const OrderRequestLimit*>(&request)) out.price = limit->limitPrice().toDouble();
    if (const auto* stop = dynamic_cast<const OrderRequestStop*>(&request)) out.stopPrice = stop->stopPrice().toDouble();
    if (const auto* stopLimit = dynamic_cast<const OrderRequestStopLimit*>(&request)) {
        out.price = stopLimit->limitPrice().toDouble();
        out.stopPrice = stopLimit->stopPrice().toDouble();
    }
    out.takeProfitPrice = toDouble(request.takeProfitPrice());
    out.stopLossPrice = toDouble(request.stopLossPrice());
    out.stopLossLimitPrice = toDouble(request.stopLossLimitPrice());
    // stopLossType is set only when the ticket names one and otherwise stays none.
    if (request.stopLossType()) out.stopLossType = QString::fromStdString(enumName(*request.stopLossType()));
    return out;
}

}  // namespace zt
