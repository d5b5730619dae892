/*
 * Holds the state of an order being prepared and checks it. setup and setupFromOrder fill the
 * instrument, portfolio and prices. Price setters keep the targets' entry price in step through
 * updateEntry, except while an order is being replaced. canPlaceOrder checks quantity, legs and
 * stop direction in that order, and keeps the first failure in message_ for display.
 */
#include "models/order_requests/OrderCalculator.h"

#include "core/result/ServerException.h"
#include "models/common/Decimals.h"

namespace zt {

namespace OrderCalculatorMessages {
QString noQuoteBalance(const QString& leg, const QString& quoteAsset) {
    return QStringLiteral("There is no %1 balance to compute your %2.").arg(quoteAsset, leg);
}
QString unpricedLeg(const QString& leg) { return QStringLiteral("Your %1 price cannot be computed.").arg(leg); }
}  // namespace OrderCalculatorMessages

namespace {
// The initial target of a new order: ask × factor, rounded down to the quote step when there is one.
BigFloat initialTarget(const BigFloat& ask, const char* factor, const std::optional<double>& step) {
    // Example: ask 101.3 with factor "1.1" gives 111.43; with a step of 0.5, floor(222.86) = 222
    // and 222 × 0.5 = 111.
    const BigFloat x = ask * BigFloat::parse(factor);
    // A missing or zero step leaves the price unrounded, which also avoids a division by zero.
    if (!step || *step == 0) return x;
    const BigFloat s = Decimals::fromDouble(*step);
    // A step that converts to NaN leaves the price unrounded as well.
    if (s.isNaN()) return x;
    return Decimals::floor(x / s) * s;
}
}  // namespace

// Gives every member a usable value before setup: an invalid instrument and zero targets. The
// targets and the quantity are built with *this, which is why copying is deleted.
OrderCalculator::OrderCalculator()
    : instrument_(Instrument::invalid()),
      takeProfit_(std::make_unique<TakeProfit>(*this, OrderSide::buy, TargetPricetUnit::targetQuoteAsset,
                                               BigFloat::zero())),
      stopLoss_(std::make_unique<StopLoss>(*this, OrderSide::buy, TargetPricetUnit::targetQuoteAsset,
                                           BigFloat::zero())),
      stopLossLimit_(std::make_unique<StopLossLimit>(*this, OrderSide::buy, TargetPricetUnit::targetQuoteAsset,
                                                     BigFloat::zero())),
      quantity_(*this) {}

std::optional<Balance> OrderCalculator::quoteBalance() const {
    // Without a portfolio there is no balance to look up.
    if (!userAccount_) return std::nullopt;
    return userAccount_->getBalance(instrument_->ticker().quoteAsset);
}

void OrderCalculator::setSide(OrderSide side) {
    // The targets keep their own side, so each change must be pushed to all three.
    side_ = side;
    takeProfit_->setSide(side);
    stopLoss_->setSide(side);
    stopLossLimit_->setSide(side);
}

void OrderCalculator::setStopPrice(const BigFloat& price) {
    // Each price change moves the targets' entry price through updateEntry.
    stopPrice_ = price;
    updateEntry();
}

void OrderCalculator::setLimitPrice(const BigFloat& price) {
    limitPrice_ = price;
    updateEntry();
}

void OrderCalculator::setTrailingStopType(OrderTrailingStopType type) {
    trailingStopType_ = type;
    // Only switching to Percent clamps: 1.5 becomes 1 and -0.2 becomes 0. Switching to Price
    // leaves the amount unchanged.
    if (type == OrderTrailingStopType::Percent) trailingAmount_ = trailingAmount_.clamp(BigFloat::zero(), BigFloat::one());
}

void OrderCalculator::updateEntry() {
    // While an order is being replaced, the targets keep the entry they already have.
    if (replacedOrder_) return;
    const auto entry = getEntryPrice();
    // A trailing stop has no entry price, so the targets keep the last one they received.
    if (!entry) return;
    takeProfit_->setEntryPrice(*entry);
    stopLoss_->setEntryPrice(*entry);
}

BigFloat OrderCalculator::getLastPrice() const {
    const InstrumentStats& stats = instrument_->stats;
    // A buy would pay the ask and a sell would get the bid; with no market data both are 0.
    return Decimals::fromDouble(side_ == OrderSide::buy ? stats.ask : stats.bid);
}

std::optional<BigFloat> OrderCalculator::getEntryPrice() const {
    switch (orderType_) {
    case OrderType::market: return getLastPrice();
    case OrderType::limit: return limitPrice_;
    case OrderType::trailing_stop: return std::nullopt;
    // Covers stop and stop_limit, and any other type not listed.
    default: return stopPrice_;
    }
}

void OrderCalculator::setup(const Portfolio& portfolio, InstrumentPtr instrument) {
    userAccount_ = portfolio;
    // A null instrument becomes the shared invalid one, so instrument_ is never null.
    instrument_ = instrument ? std::move(instrument) : Instrument::invalid();
    // The quantity is reset after the instrument is set, because it is built against this
    // calculator.
    quantity_ = Quantity(*this);

    const BigFloat ask = Decimals::fromDouble(instrument_->stats.ask);
    const auto step = instrument_->features().quoteStepSize();
    // Rebuilds each target at ask × factor, rounded to the quote step, with the ask as its entry
    // reference. The targets are rebuilt on the buy side and turned to side_ just after.
    const auto make = [&](auto& target, const char* factor) {
        using Target = typename std::decay_t<decltype(target)>::element_type;
        target = std::make_unique<Target>(*this, OrderSide::buy, TargetPricetUnit::targetQuoteAsset,
                                          initialTarget(ask, factor, step));
        target->setEntryReference(ask);
    };
    // With an ask of 100 and no step, the targets start at 110, 90 and 85.
    make(takeProfit_, "1.1");
    make(stopLoss_, "0.9");
    make(stopLossLimit_, "0.85");
    takeProfit_->setSide(side_);
    stopLoss_->setSide(side_);
    stopLossLimit_->setSide(side_);

    const BigFloat last = getLastPrice();
    // The targets already exist here, so setting the prices passes the last price to them as their
    // entry.
    setLimitPrice(last);
    setStopPrice(last);

    // Asks the features for the current type, a simple class and the side, and takes the first
    // time in force allowed. An empty list leaves none.
    const auto tifs = instrument_->features().allowedTimeInForces(
        InstrumentFeaturesContext{orderType_, OrderClass::simple, side_});
    timeInForce_ = tifs.empty() ? std::nullopt : std::optional(tifs.front());
    isSetup_ = true;
}

void OrderCalculator::setupFromOrder(const Portfolio& portfolio, InstrumentPtr instrument, OrderPtr order,
                                     const std::optional<BigFloat>& newPrice) {
    // replacedOrder_ is set first so that every price setter below skips updateEntry.
    replacedOrder_ = std::move(order);
    userAccount_ = portfolio;
    instrument_ = instrument ? std::move(instrument) : Instrument::invalid();
    // A null order updates only the portfolio and the instrument; isSetup_ keeps its earlier
    // value.
    if (!replacedOrder_) return;
    const Order& o = *replacedOrder_;

    // A quote quantity is assigned after the base quantity, so the quote quantity wins when both
    // are non-zero. When both are zero, the quantity is left as it was.
    if (!(o.origBaseQty() == BigFloat::zero())) quantity_ = Quantity(*this, o.origBaseQty(), QuantityUnit::baseCurrency);
    if (!(o.origQuoteQty() == BigFloat::zero()))
        quantity_ = Quantity(*this, o.origQuoteQty(), QuantityUnit::quoteCurrency);

    side_ = o.side();
    orderType_ = o.orderType();
    timeInForce_ = o.timeInForce();
    // A missing stop or limit price on the order reads as 0.
    setStopPrice(o.stopPrice().value_or(BigFloat::zero()));
    setLimitPrice(o.limitPrice().value_or(BigFloat::zero()));

    // The new price replaces the limit price for a limit order and the stop price for a stop or
    // stop-limit order; for any other type it is ignored.
    if (newPrice) {
        if (orderType_ == OrderType::limit) setLimitPrice(*newPrice);
        else if (orderType_ == OrderType::stop || orderType_ == OrderType::stop_limit) setStopPrice(*newPrice);
    }
    isSetup_ = true;
}

std::optional<QString> OrderCalculator::legError(const TargetPrice& target, const QString& leg,
                                                 const QString& priceMessage, const QString& profitMessage) const {
    try {
        // The leg's price in the quote asset; failures inside target.get are caught below.
        const BigFloat price = target.get(TargetPricetUnit::targetQuoteAsset);
        // A missing price is explained by a missing quote balance when the target says so, and
        // otherwise by the leg having no price.
        if (Decimals::isMissing(price)) {
            if (target.lacksQuoteBalance())
                return OrderCalculatorMessages::noQuoteBalance(leg, instrument_->ticker().quoteAsset);
            return OrderCalculatorMessages::unpricedLeg(leg);
        }
        if (price <= BigFloat::zero()) return priceMessage;
        // The profit is checked only when a message is given and there is an entry price, so
        // trailing stops and the stop-loss-limit leg skip it.
        if (!profitMessage.isEmpty() && getEntryPrice() &&
            target.get(TargetPricetUnit::profitQuoteAsset) <= BigFloat::zero())
            return profitMessage;
    } catch (const ServerException& e) {
        // A ServerException raised while pricing becomes the reason given to the caller.
        return e.toString();
    }
    return std::nullopt;
}

std::optional<QString> OrderCalculator::legsError() const {
    namespace M = OrderCalculatorMessages;
    // Legs are checked in a fixed order, take-profit then stop-loss then stop-loss limit, and the
    // first error is returned.
    if (takeProfitEnabled_)
        if (auto e = legError(*takeProfit_, QStringLiteral("take-profit"), M::takeProfitPrice, M::profit)) return e;
    if (stopLossEnabled_) {
        if (auto e = legError(*stopLoss_, QStringLiteral("stop-loss"), M::stopLossPrice, M::loss)) return e;
        // The limit leg counts only when the stop-loss is a stop-limit; it passes no profit
        // message.
        if (stopLossType_ == StopLossOrderType::stop_limit)
            if (auto e = legError(*stopLossLimit_, QStringLiteral("stop-loss limit"), M::stopLossLimitPrice, {}))
                return e;
    }
    return std::nullopt;
}

bool OrderCalculator::canPlaceOrder() {
    namespace M = OrderCalculatorMessages;
    const BigFloat last = getLastPrice();
    // The quantity is compared in base units whatever unit it was entered in.
    const BigFloat q = quantity_.get(QuantityUnit::baseCurrency);
    auto refuse = [this](const QString& reason) {
        message_ = reason;
        return false;
    };
    // Infinity comes before the sign check, so an amount that cannot be priced gets its own
    // message.
    if (q.isInfinity()) return refuse(M::unpricedQuantity);
    if (q <= BigFloat::zero() || q.isNaN()) return refuse(M::quantity);
    if (auto e = legsError()) return refuse(*e);
    // Example: a buy stop at 100 with an ask of 101 is refused, and so is a sell stop at 100 with
    // a bid of 99.
    if (orderType_ == OrderType::stop || orderType_ == OrderType::stop_limit) {
        if (side_ == OrderSide::buy && stopPrice_ <= last) return refuse(M::stopAboveMarket);
        if (side_ == OrderSide::sell && stopPrice_ >= last) return refuse(M::stopBelowMarket);
    }
    // Cleared on success so that no earlier reason remains.
    message_.clear();
    return true;
}

}  // namespace zt
