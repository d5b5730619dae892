/*
 * Holds the order ticket's state apart from its widgets, behind a shared pointer. start asks for
 * the portfolio. When it arrives, the OrderCalculator is set up from it, or from the order being
 * replaced, and a ticker-statistics subscription begins feeding bid and ask. Each form operation
 * parses its input, changes the calculator, then calls updateValues, which rebuilds the display
 * texts and raises onValuesChanged; operations that change the form's layout also raise onRedraw.
 * Placement moves from formMode to progressMode in placeOrder, executeOrder sends the calculator
 * to the trading service, and the outcome sets successMode or failureMode. The coroutines reach
 * the object only through a weak pointer, so results arriving after it is destroyed are dropped.
 */
#include "pages/workspace/charting/orderrequestpanel/NewOrderPanelState.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/async/Launch.h"
#include "core/formatters/Formatter.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "models/common/Decimals.h"
#include "presentation/widgets/extended_textfield/ExtendedTextFieldFormatter.h"
#include "services/brokers/BrokersService.h"

namespace zt {

namespace {

// Tag passed with every log entry the ticket's state writes.
const QString ticketLogLabel = QStringLiteral("Order ticket");

// Trims spaces before parsing. Text that does not parse, or that parses to the missing-value
// marker, gives nullopt; every changed handler then returns without touching the calculator, so
// the stored value stays as it was.
std::optional<BigFloat> parsedTicketNumber(const QString& text) {
    const std::optional<BigFloat> value = BigFloat::tryParse(std::string_view(text.trimmed().toStdString()));
    if (!value || Decimals::isMissing(*value)) return std::nullopt;
    return value;
}

// A price figure: "/" without a value, trailing zeros removed.
QString ticketPriceFigure(const BigFloat& value) {
    if (Decimals::isMissing(value)) return QStringLiteral("/");
    Formatter::PriceOptions options;
    options.removeLeadingZero = true;
    return Formatter::formatPrice(value.toDouble(), options);
}

// Formats a fraction as a percentage, scaled by 100 first, so 0.025 is formatted as 2.5. A missing
// value shows "/".
QString ticketShareFigure(const BigFloat& value) {
    if (Decimals::isMissing(value)) return QStringLiteral("/");
    return Formatter::formatPercentage((value * BigFloat::num(100)).toDouble(), true, false);
}

// The two units that express a target as profit or loss relative to the entry rather than as a
// price.
bool isProfitUnit(TargetPricetUnit unit) {
    return unit == TargetPricetUnit::profitQuoteAsset || unit == TargetPricetUnit::profitPercentOfBalance;
}

}  // namespace

// Goes through the BigFloat's own string, not through double as the price and share figures do, so
// no digits are lost to double precision.
QString plainDecimalText(const BigFloat& value) {
    if (Decimals::isMissing(value)) return QStringLiteral("/");
    // The shared writer of plain decimals, which keeps the text short whatever the exponent.
    return plainDecimalText(QString::fromStdString(value.toString()));
}

// A null instrument is replaced by Instrument::invalid(), so the instrument_-> calls below never
// meet null. In replace mode the calculator starts on the order's side, not on the side passed in.
NewOrderPanelState::NewOrderPanelState(BrokersService& brokers, InstrumentPtr instrument, OrderSide side,
                                       OrderPtr order, std::optional<BigFloat> price)
    : brokers_(brokers),
      instrument_(instrument ? std::move(instrument) : Instrument::invalid()),
      side_(side),
      order_(std::move(order)),
      price_(std::move(price)) {
    calculator_.setSide(order_ ? order_->side() : side_);
}

// Built with new because the constructor is private. It must be owned by a shared_ptr before start
// or onPortfolio run, since both call weak_from_this.
std::shared_ptr<NewOrderPanelState> NewOrderPanelState::create(BrokersService& brokers, InstrumentPtr instrument,
                                                               OrderSide side) {
    return std::shared_ptr<NewOrderPanelState>(
        new NewOrderPanelState(brokers, std::move(instrument), side, nullptr, std::nullopt));
}

std::shared_ptr<NewOrderPanelState> NewOrderPanelState::createReplace(BrokersService& brokers, InstrumentPtr instrument,
                                                                      OrderPtr order, std::optional<BigFloat> price) {
    // Without an order the side falls back to buy, and the ticket is then not in edition mode,
    // since isEditionMode tests order_.
    const OrderSide side = order ? order->side() : OrderSide::buy;
    return std::shared_ptr<NewOrderPanelState>(
        new NewOrderPanelState(brokers, std::move(instrument), side, std::move(order), std::move(price)));
}

// Ends the subscription only if onPortfolio made one. An unsubscribe failure is logged rather than
// rethrown, since a destructor must not throw, and the handle is cancelled either way.
NewOrderPanelState::~NewOrderPanelState() {
    if (statsSubscription_.isActive()) {
        try {
            brokers_.market().unsubscribeToTickerStatsUpdates(instrument_, statsSubscription_);
        } catch (const std::exception& error) {
            LogService::error(error, ticketLogLabel);
        }
        statsSubscription_.cancel();
    }
}

void NewOrderPanelState::start() {
    // The request and the placement go on after the ticket closes; what they bring is then dropped.
    auto request = brokers_.getPortfolio();
    // The task is parented to the application object, not to this state, and holds only a weak
    // pointer.
    launch(QCoreApplication::instance(), awaitPortfolio(weak_from_this(), std::move(request)), ticketLogLabel);
}

// Static, so the coroutine frame holds no strong reference; the weak pointer is locked only after
// the request finishes. An exception's text goes to onPortfolioProblem, an empty optional gives an
// empty problem text, and a portfolio goes to onPortfolio.
QCoro::Task<> NewOrderPanelState::awaitPortfolio(std::weak_ptr<NewOrderPanelState> weak,
                                                 QCoro::Task<std::optional<Portfolio>> request) {
    std::optional<Portfolio> portfolio;
    std::optional<QString> problem;
    try {
        portfolio = co_await std::move(request);
    } catch (const std::exception& error) {
        LogService::error(error, ticketLogLabel);
        problem = errorText(std::current_exception());
    }
    const std::shared_ptr<NewOrderPanelState> self = weak.lock();
    if (!self) co_return;
    if (problem) self->onPortfolioProblem(*problem);
    else if (!portfolio) {
        LogService::error(QStringLiteral("No portfolio for the order ticket"), ticketLogLabel);
        // An empty text still sets portfolioProblem_, so "no portfolio" stays distinct from "still
        // waiting", which is nullopt.
        self->onPortfolioProblem(QString());
    } else {
        self->onPortfolio(*portfolio);
    }
}

void NewOrderPanelState::onPortfolioProblem(const QString& text) {
    portfolioProblem_ = text;
    redraw();
}

// The calculator is set up first because its type and side seed context_, which the rule queries
// read. updateValues(true) then fills the main target texts, and updateBidAsk runs before
// subscribing so bid and ask show at once.
void NewOrderPanelState::onPortfolio(const Portfolio& portfolio) {
    if (order_) calculator_.setupFromOrder(portfolio, instrument_, order_, price_);
    else calculator_.setup(portfolio, instrument_);
    context_.orderType = calculator_.orderType();
    context_.side = calculator_.side();
    updateValues(true);
    updateBidAsk();
    std::weak_ptr<NewOrderPanelState> weak = weak_from_this();
    try {
        // The callback holds only a weak pointer, so an update after destruction does nothing. A
        // failed subscription is only logged, and bid and ask then keep their first values.
        statsSubscription_ = brokers_.market().subscribeToTickerStatsUpdates(instrument_, [weak](const auto&) {
            if (const auto self = weak.lock()) self->updateBidAsk();
        });
    } catch (const std::exception& error) {
        LogService::error(error, ticketLogLabel);
    }
    redraw();
}

// Reads the instrument's current stats on each call; a bid of 1.5 quoted in USD gives the
// formatted price followed by " USD".
void NewOrderPanelState::updateBidAsk() {
    const QString quote = instrument_->ticker().quoteAsset;
    values_.bidText = Formatter::formatPrice(instrument_->stats.bid) + QLatin1Char(' ') + quote;
    values_.askText = Formatter::formatPrice(instrument_->stats.ask) + QLatin1Char(' ') + quote;
    // Before setup only the bid and ask texts are announced. After setup, updateValues(false) also
    // refreshes the per-unit target figures but leaves the main target texts alone.
    if (calculator_.isSetup()) updateValues(false);
    else valuesChanged();
}

std::vector<InstrumentFeaturesAction> NewOrderPanelState::allowedActions() const {
    return instrument_->features().allowedActions(context_);
}

// Linear search over the list, which is rebuilt from the instrument's rules on every call.
bool NewOrderPanelState::allows(InstrumentFeaturesAction action) const {
    const auto actions = allowedActions();
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

std::vector<OrderTimeInForce> NewOrderPanelState::allowedTimeInForces() const {
    return instrument_->features().allowedTimeInForces(context_);
}

void NewOrderPanelState::switchOrderSide(OrderSide pressed) {
    // Ignored in edition mode, and when the pressed side is already current, so no redraw happens
    // then.
    if (isEditionMode() || pressed == calculator_.side()) return;
    calculator_.setSide(pressed);
    context_.side = pressed;
    updateValues(true);
    redraw();
}

// Converts each profit-based target to a price in the quote asset. A failed conversion is logged
// and the loop moves on to the next target.
void NewOrderPanelState::convertProfitTargetsToPrice() {
    for (TicketTarget t : {TicketTarget::takeProfit, TicketTarget::stopLoss, TicketTarget::stopLossLimit}) {
        TargetPrice& price = target(t);
        if (!isProfitUnit(price.unit())) continue;
        try {
            price.setUnit(TargetPricetUnit::targetQuoteAsset);
        } catch (const std::exception& error) {
            LogService::error(error, ticketLogLabel);
        }
    }
}

void NewOrderPanelState::switchOrderType(OrderType type) {
    if (isEditionMode()) return;
    OrderType previous = calculator_.orderType();
    // Probes whether the new type yields an entry price by setting it briefly; the old type is
    // restored before converting, because the conversion needs the old type's entry price.
    calculator_.setOrderType(type);
    const bool hasEntry = calculator_.getEntryPrice().has_value();
    calculator_.setOrderType(previous);
    // The profit units need an entry price: convert while the old type still gives one.
    if (!hasEntry) convertProfitTargetsToPrice();
    calculator_.setOrderType(type);
    context_.orderType = type;
    // context_ is updated first because allowedTimeInForces reads it. The time in force resets to
    // the first allowed one, or to none when the list is empty.
    const auto tifs = allowedTimeInForces();
    calculator_.setTimeInForce(tifs.empty() ? std::nullopt : std::optional(tifs.front()));
    values_.timeInForce = calculator_.timeInForce();
    redraw();
}

void NewOrderPanelState::changedQuantity(const QString& text) {
    const auto value = parsedTicketNumber(text);
    if (!value) return;
    // Stored in the quantity's current unit. No redraw follows, because only texts change and
    // updateValues announces them.
    calculator_.quantity().setValue(*value);
    updateValues(true);
}

void NewOrderPanelState::swapQuantityUnit() {
    Quantity& quantity = calculator_.quantity();
    // Toggles between base and quote currency. get(other) is read only to see whether the amount
    // converts.
    const QuantityUnit other =
        quantity.unit() == QuantityUnit::baseCurrency ? QuantityUnit::quoteCurrency : QuantityUnit::baseCurrency;
    // At a last price of 0 the amount has no quantity: the unit and value stay.
    if (!Decimals::isMissing(quantity.get(other))) quantity.setUnit(other);
    updateValues(true);
    redraw();
}

void NewOrderPanelState::changedLimit(const QString& text) {
    const auto value = parsedTicketNumber(text);
    if (!value) return;
    calculator_.setLimitPrice(*value);
    updateValues(true);
}

void NewOrderPanelState::changedStop(const QString& text) {
    const auto value = parsedTicketNumber(text);
    if (!value) return;
    calculator_.setStopPrice(*value);
    updateValues(true);
}

void NewOrderPanelState::changedTrailingStop(const QString& text) {
    const auto value = parsedTicketNumber(text);
    if (!value) return;
    // In percent mode the figure is typed as a percentage and stored as a fraction: typing 2
    // stores 0.02, which updateValues multiplies by 100 again for display.
    const bool percent = calculator_.trailingStopType() == OrderTrailingStopType::Percent;
    calculator_.setTrailingAmount(percent ? *value / BigFloat::num(100) : *value);
    updateValues(true);
}

void NewOrderPanelState::changedTrailingStopType(OrderTrailingStopType type) {
    calculator_.setTrailingStopType(type);
    // Resetting to zero keeps a figure of one type from being read as the other; an offset of 2 is
    // not 2%.
    calculator_.setTrailingAmount(BigFloat::zero());
    updateValues(true);
    redraw();
}

void NewOrderPanelState::changedTimeInForce(OrderTimeInForce tif) {
    calculator_.setTimeInForce(tif);
    updateValues(true);
    // The drop-down shows the choice.
    redraw();
}

void NewOrderPanelState::adaptOrderCalculator() {
    const OrderCalculator& c = calculator_;
    const auto types = instrument_->features().allowedOrderTypes();
    // A type the instrument does not allow falls back to the first allowed one. An empty list
    // leaves the type unchanged.
    if (!types.empty() && std::find(types.begin(), types.end(), c.orderType()) == types.end())
        calculator_.setOrderType(types.front());
    // context_ follows the possibly changed type before the time-in-force and quantity rules are
    // read from it.
    context_.orderType = calculator_.orderType();
    context_.side = calculator_.side();

    const auto tifs = allowedTimeInForces();
    // Keeps the current time in force if it is still allowed, otherwise takes the first allowed
    // one, or none when none is allowed.
    if (tifs.empty()) calculator_.setTimeInForce(std::nullopt);
    else if (!c.timeInForce() || std::find(tifs.begin(), tifs.end(), *c.timeInForce()) == tifs.end())
        calculator_.setTimeInForce(tifs.front());

    const bool base = allows(InstrumentFeaturesAction::useBaseQuantity);
    const bool quote = allows(InstrumentFeaturesAction::useQuoteQuantity);
    std::optional<QuantityUnit> forced;
    // If base quantities are refused the unit is forced to quote; otherwise, if quote quantities
    // are refused, it is forced to base. When both are refused quote wins, and when both are
    // allowed nothing is forced.
    if (!base) forced = QuantityUnit::quoteCurrency;
    else if (!quote) forced = QuantityUnit::baseCurrency;
    Quantity& quantity = calculator_.quantity();
    if (forced && *forced != quantity.unit()) {
        // Without a market price the amount cannot be converted, so the unit stays and only an
        // error is logged.
        if (Decimals::isMissing(quantity.get(*forced))) {
            LogService::error(QStringLiteral("The quantity cannot be converted without a market price"), ticketLogLabel);
        } else {
            quantity.setUnit(*forced);
            updateValues(true);
        }
    }
    values_.timeInForce = calculator_.timeInForce();
}

// refreshMain true also copies each target's figure in its current unit into the input's main
// text. False refreshes only the per-unit figures.
void NewOrderPanelState::updateValues(bool refreshMain) {
    const OrderCalculator& c = calculator_;
    if (c.trailingStopType() == OrderTrailingStopType::Percent)
        values_.trailingAmountText =
            Formatter::formatPercentage((c.trailingAmount() * BigFloat::num(100)).toDouble(), true, true);
    else values_.trailingAmountText = ticketPriceFigure(c.trailingAmount());
    values_.stopPriceText = Formatter::formatPrice(c.stopPrice().toDouble());
    values_.limitPriceText = Formatter::formatPrice(c.limitPrice().toDouble());
    values_.timeInForce = c.timeInForce();
    values_.quantityText = plainDecimalText(c.quantity().value());
    // Skipped in edition mode and before setup, so the target texts keep their earlier or default
    // values there.
    if (!isEditionMode() && c.isSetup()) updateTargetTexts(refreshMain);
    // Recomputed after every change; executeOrder checks it again before sending.
    values_.canPlace = calculator_.canPlaceOrder();
    valuesChanged();
}

// For each target, fills four figures in TargetPricetUnit order. Ticks are blank unless the
// instrument supports them, and both profit figures are blank without an entry price. A conversion
// that throws shows "/" instead of breaking the whole update.
void NewOrderPanelState::updateTargetTexts(bool refreshMain) {
    const bool ticks = allows(InstrumentFeaturesAction::supportTicks);
    const bool entryKnown = calculator_.getEntryPrice().has_value();
    for (TicketTarget t : {TicketTarget::takeProfit, TicketTarget::stopLoss, TicketTarget::stopLossLimit}) {
        const TargetPrice& price = target(t);
        // TicketTarget's values 0 to 2 index the targets array directly.
        TicketTargetTexts& texts = values_.targets[static_cast<size_t>(t)];
        const auto figure = [&price](TargetPricetUnit unit, bool share) {
            try {
                const BigFloat value = price.get(unit);
                return share ? ticketShareFigure(value) : ticketPriceFigure(value);
            } catch (const std::exception&) {
                return QStringLiteral("/");
            }
        };
        texts.unitTexts[0] = figure(TargetPricetUnit::targetQuoteAsset, false);
        texts.unitTexts[1] = ticks ? figure(TargetPricetUnit::targetQuoteTick, false) : QString();
        texts.unitTexts[2] = entryKnown ? figure(TargetPricetUnit::profitQuoteAsset, false) : QString();
        texts.unitTexts[3] = entryKnown ? figure(TargetPricetUnit::profitPercentOfBalance, true) : QString();
        // Indexes unitTexts by the unit's numeric value, so a target in profitPercentOfBalance
        // copies unitTexts[3]; TargetPricetUnit must number these four units 0 to 3 in this order.
        if (refreshMain) texts.mainText = texts.unitTexts[static_cast<size_t>(price.unit())];
    }
}

// Maps a target to the calculator's TargetPrice it edits. The final return is reached only for a
// value outside the three enumerators.
TargetPrice& NewOrderPanelState::target(TicketTarget t) {
    switch (t) {
    case TicketTarget::takeProfit: return calculator_.takeProfit();
    case TicketTarget::stopLoss: return calculator_.stopLoss();
    case TicketTarget::stopLossLimit: return calculator_.stopLossLimit();
    }
    return calculator_.takeProfit();
}

// Nothing is on before setup. stopLossLimit is on only when the stop loss is on and its type is
// stop_limit.
bool NewOrderPanelState::isTargetOn(TicketTarget t) const {
    if (!calculator_.isSetup()) return false;
    switch (t) {
    case TicketTarget::takeProfit: return calculator_.takeProfitEnabled();
    case TicketTarget::stopLoss: return calculator_.stopLossEnabled();
    case TicketTarget::stopLossLimit:
        return calculator_.stopLossEnabled() && calculator_.stopLossType() == StopLossOrderType::stop_limit;
    }
    return false;
}

void NewOrderPanelState::switchTargetEnabled(TicketTarget t) {
    if (isEditionMode() || !calculator_.isSetup()) return;
    switch (t) {
    case TicketTarget::takeProfit: calculator_.setTakeProfitEnabled(!calculator_.takeProfitEnabled()); break;
    case TicketTarget::stopLoss:
        calculator_.setStopLossEnabled(!calculator_.stopLossEnabled());
        // Turning the stop loss off also resets its type to stop, so turning it back on does not
        // bring back the limit leg.
        if (!calculator_.stopLossEnabled()) calculator_.setStopLossType(StopLossOrderType::stop);
        break;
    case TicketTarget::stopLossLimit:
        calculator_.setStopLossType(calculator_.stopLossType() == StopLossOrderType::stop_limit
                                        ? StopLossOrderType::stop
                                        : StopLossOrderType::stop_limit);
        break;
    }
    // false keeps the main texts the user typed.
    updateValues(false);
    redraw();
}

void NewOrderPanelState::changedTargetValue(TicketTarget t, const QString& text) {
    auto value = parsedTicketNumber(text);
    if (!value) return;
    TargetPrice& price = target(t);
    // A percentage of balance is typed as a percent and stored as a fraction: typing 5 stores
    // 0.05.
    if (price.unit() == TargetPricetUnit::profitPercentOfBalance) value = *value * BigFloat::parse("0.01");
    price.setValue(*value);
    updateValues(true);
}

// The quote-asset price always comes first, ticks follow when supported, and the two profit units
// appear only while an entry price exists. cycleTargetUnit steps through this order.
std::vector<TargetPricetUnit> NewOrderPanelState::offeredUnits() const {
    std::vector<TargetPricetUnit> units{TargetPricetUnit::targetQuoteAsset};
    if (allows(InstrumentFeaturesAction::supportTicks)) units.push_back(TargetPricetUnit::targetQuoteTick);
    if (calculator_.getEntryPrice()) {
        units.push_back(TargetPricetUnit::profitQuoteAsset);
        units.push_back(TargetPricetUnit::profitPercentOfBalance);
    }
    return units;
}

void NewOrderPanelState::cycleTargetUnit(TicketTarget t) {
    TargetPrice& price = target(t);
    const auto units = offeredUnits();
    const auto at = std::find(units.begin(), units.end(), price.unit());
    // Wraps from the last unit to the first. A unit no longer offered, such as a profit unit after
    // the entry price is gone, also restarts at the first: with [quote asset, ticks] offered,
    // ticks goes back to quote asset.
    const TargetPricetUnit next = (at == units.end() || at + 1 == units.end()) ? units.front() : *(at + 1);
    try {
        price.setUnit(next);
    } catch (const std::exception& error) {
        LogService::error(error, ticketLogLabel);
    }
    updateValues(true);
    redraw();
}

void NewOrderPanelState::placeOrder(double formHeight) {
    // Accepted only from the form after setup. This only switches to the progress view; sending
    // waits for that view to call executeOrder, and placementStarted_ is cleared so that call goes
    // through once.
    if (mode_ != formMode || !calculator_.isSetup()) return;
    formHeight_ = formHeight;
    placementStarted_ = false;
    mode_ = progressMode;
    redraw();
}

void NewOrderPanelState::executeOrder() {
    // placementStarted_ makes repeated calls during one progress view send a single order.
    if (placementStarted_ || mode_ != progressMode) return;
    placementStarted_ = true;
    // The order sent is the one the calculator accepts now, not the one the button was drawn for.
    if (!calculator_.canPlaceOrder()) {
        // A refused order returns to the form with placing disabled, instead of going to the
        // failure view.
        values_.canPlace = false;
        mode_ = formMode;
        redraw();
        return;
    }
    auto sending = brokers_.trading().trade(calculator_);
    launch(QCoreApplication::instance(), awaitPlacement(weak_from_this(), std::move(sending)), ticketLogLabel);
}

// A ServerException passes its own message on without logging; any other exception is logged and
// its text used. Both lead to the failure view, and a normal finish leads to the success view.
QCoro::Task<> NewOrderPanelState::awaitPlacement(std::weak_ptr<NewOrderPanelState> weak, QCoro::Task<> sending) {
    bool failed = false;
    std::optional<QString> message;
    try {
        co_await std::move(sending);
    } catch (const ServerException& error) {
        failed = true;
        message = error.message();
    } catch (const std::exception& error) {
        LogService::error(error, ticketLogLabel);
        failed = true;
        message = errorText(std::current_exception());
    }
    const std::shared_ptr<NewOrderPanelState> self = weak.lock();
    if (!self) co_return;
    if (failed) self->onOrderFailed(message);
    else self->onOrderSuccess();
}

void NewOrderPanelState::onOrderSuccess() {
    // Clears the message of an earlier failure so the success view does not carry it.
    failureMessage_.reset();
    mode_ = successMode;
    redraw();
}

void NewOrderPanelState::onOrderFailed(std::optional<QString> message) {
    failureMessage_ = std::move(message);
    mode_ = failureMode;
    redraw();
}

// The calculator keeps its values, so the same order can be changed and placed again.
void NewOrderPanelState::backToOrderPanel() {
    failureMessage_.reset();
    mode_ = formMode;
    redraw();
}

// Both callbacks are optional; with none set, these calls do nothing.
void NewOrderPanelState::redraw() {
    if (onRedraw) onRedraw();
}

void NewOrderPanelState::valuesChanged() {
    if (onValuesChanged) onValuesChanged();
}

}  // namespace zt
