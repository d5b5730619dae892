/*
 * Builds the order ticket's entry form from a shared NewOrderPanelState and sends every user edit
 * back to that state. The constructor reads the calculator's order type to decide which price rows
 * to build, then adds the quantity, time-in-force and take-profit/stop-loss rows, and finally the
 * place button. Control handlers capture the state (strong or weak) instead of the form, so an
 * edit goes to the state, which then asks for a redraw or a value refresh. refresh() is the light
 * path: it copies changed display texts into the existing fields and re-asks the calculator
 * whether placing is allowed.
 */
#include "pages/workspace/charting/orderrequestpanel/NewOrderForm.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"
#include "pages/workspace/charting/orderrequestpanel/TakeProfitStopLossBlock.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/Divider.h"
#include "presentation/widgets/InfoPanel.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/toggle_switch/ToggleSwitch.h"

namespace zt {

namespace T = OrderTicketTexts;

// Resolves a ticket text in the localizations found for the given widget, so texts follow the
// language of the scope the widget sits in.
QString ticketText(const QWidget* widget, const OrderTicketText& text) { return text.in(appLocalizationsOf(widget)); }

namespace {

// Linear search; the type lists are short.
bool ticketAllowsType(const std::vector<OrderType>& types, OrderType type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

QColor ticketSideColor(OrderSide side) {
    // Buy takes the candle up colour and sell the down colour, so the side buttons and place
    // button match the chart.
    const CandleSticksThemeData style = ThemeManager::candleSticksStyle();
    return toQColor(side == OrderSide::buy ? style.upColor : style.downColor);
}

// A missing, zero or negative step becomes no step at all. For example 0.01 passes through, while
// 0 or -1 yields nullopt, so the formatter never gets a step that is not positive.
std::optional<double> ticketStep(const std::optional<double>& step) {
    if (step && *step > 0) return step;
    return std::nullopt;
}

}  // namespace

// Each entry appears only when the instrument allows it, and the list order is fixed: market,
// limit, stop, stop-limit, OCO, trailing. OCO depends on the allowed order classes in the state's
// feature context, not on the allowed types.
std::vector<OrderTypeEntry> orderTypeEntries(const NewOrderPanelState& state) {
    const TickerFeatures& features = state.instrument()->features();
    const auto types = features.allowedOrderTypes();
    const auto classes = features.allowedOrderClasses(state.featuresContext());
    std::vector<OrderTypeEntry> entries;
    if (ticketAllowsType(types, OrderType::market))
        entries.push_back({OrderType::market, OrderClass::simple, TextId::orderTypeMarket});
    if (ticketAllowsType(types, OrderType::limit))
        entries.push_back({OrderType::limit, OrderClass::simple, TextId::orderTypeLimit});
    if (ticketAllowsType(types, OrderType::stop))
        entries.push_back({OrderType::stop, OrderClass::simple, TextId::orderTypeStop});
    if (ticketAllowsType(types, OrderType::stop_limit))
        entries.push_back({OrderType::stop_limit, OrderClass::simple, TextId::orderTypeStopLimit});
    // The OCO entry carries market as its type and differs from the market entry only in its
    // class, so choosing it asks the state to switch to market.
    if (std::find(classes.begin(), classes.end(), OrderClass::oco) != classes.end())
        entries.push_back({OrderType::market, OrderClass::oco, TextId::orderTypeOco});
    if (ticketAllowsType(types, OrderType::trailing_stop))
        entries.push_back({OrderType::trailing_stop, OrderClass::simple, TextId::orderTypeTrailing});
    return entries;
}

// The calculator must be adapted before anything reads it, because the rows built below depend on
// its order type, side, quantity unit and time in force.
NewOrderForm::NewOrderForm(std::shared_ptr<NewOrderPanelState> state, QWidget* parent)
    : ThemedWidget(parent), state_(std::move(state)) {
    state_->adaptOrderCalculator();
    // Snapshot of the texts the fields start with; refresh() compares against it to decide which
    // fields to overwrite.
    shown_ = state_->values();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSideButtons(), 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addWidget(buildTypeSelector(), 0, Qt::AlignHCenter);
    column->addSpacing(5);

    const OrderType type = state_->calculator().orderType();
    const NewOrderDisplayValues& v = state_->values();
    std::vector<QWidget*> rows;
    // Prices span four columns as the quantity does: in two, a price with its unit shows its end only.
    const auto addStop = [&] {
        stop_ = buildPriceField(v.stopPriceText, T::priceHint, [s = state_](const QString& t) { s->changedStop(t); });
        rows.push_back(buildRow(T::stop, T::stopBubble, stop_, 4, 8));
    };
    const auto addLimit = [&] {
        limit_ = buildPriceField(v.limitPriceText, T::limit, [s = state_](const QString& t) { s->changedLimit(t); });
        rows.push_back(buildRow(T::limit, T::limitBubble, limit_, 4, 8));
    };
    // For any other type only the side buttons, the type selector and the place button are built,
    // and the field pointers stay null.
    const bool known = type == OrderType::market || type == OrderType::limit || type == OrderType::stop ||
                       type == OrderType::stop_limit || type == OrderType::trailing_stop;
    if (type == OrderType::limit) addLimit();
    // Stop-limit builds the stop row before the limit row, because addStop runs before addLimit.
    if (type == OrderType::stop || type == OrderType::stop_limit) addStop();
    if (type == OrderType::stop_limit) addLimit();
    if (type == OrderType::trailing_stop) rows.push_back(buildTrailingRow());
    if (known) {
        rows.push_back(buildQuantityRow());
        rows.push_back(buildTimeInForceRow());
        rows.push_back(new Divider(this));
        targets_ = new TakeProfitStopLossBlock(state_, this);
        rows.push_back(targets_);
    }
    // A 5 px gap goes between rows but not before the first one.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) column->addSpacing(5);
        column->addWidget(rows[i]);
    }
    column->addSpacing(15);
    column->addWidget(buildPlaceButton());
}

QWidget* NewOrderForm::buildSideButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    sell_ = new OrderSideButton(ticketText(this, T::sell), false, row);
    buy_ = new OrderSideButton(ticketText(this, T::buy), true, row);
    const OrderSide side = state_->calculator().side();
    sell_->setChosen(side == OrderSide::sell, ticketSideColor(OrderSide::sell));
    buy_->setChosen(side == OrderSide::buy, ticketSideColor(OrderSide::buy));
    sell_->setPriceText(state_->values().bidText);
    buy_->setPriceText(state_->values().askText);
    connect(sell_, &OrderSideButton::pressed, this, [s = state_] { s->switchOrderSide(OrderSide::sell); });
    connect(buy_, &OrderSideButton::pressed, this, [s = state_] { s->switchOrderSide(OrderSide::buy); });
    layout->addWidget(sell_);
    layout->addWidget(buy_);
    return row;
}

QWidget* NewOrderForm::buildTypeSelector() {
    entries_ = orderTypeEntries(*state_);
    ToggleSwitchOptions options;
    // The active segment uses the accent panel colours and the inactive ones use level 3.
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    const PanelThemeData& level3 = ApplicationTheme::panelOf(this, PanelThemeLevel::level3);
    options.activeBackground = {accent.backgroundColor};
    options.activeForeground = accent.normal.color;
    options.inactiveBackground = level3.backgroundColor;
    options.inactiveForeground = level3.hover.color();
    QFont font = accent.normal.font();
    font.setPixelSize(static_cast<int>(ToggleSwitch::fontSize));
    const QFontMetricsF metrics(font);
    options.selectedIndex = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // The resolved text is used only for measuring; the selector receives the LocalizedText
        // itself.
        const QString label = entries_[i].label.resolve(this);
        options.labels.push_back(entries_[i].label);
        // Wide enough for the label in the active language.
        options.itemWidths.push_back(
            std::max(typeSegmentWidth, std::ceil(metrics.horizontalAdvance(label) + 2 * ToggleSwitch::paddingH + 2)));
    }
    // The selection falls back to index 0 when no entry matches the calculator's type. When market
    // is allowed it matches before the OCO entry, so a market order shows the market segment.
    options.itemCount = static_cast<int>(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].type == state_->calculator().orderType()) {
            options.selectedIndex = static_cast<int>(i);
            break;
        }
    // Weak capture keeps the selector's callbacks from holding the state alive. The entries are
    // copied so the callback keeps its own list.
    std::weak_ptr<NewOrderPanelState> weak = state_;
    const std::vector<OrderTypeEntry> entries = entries_;
    // Returns true, vetoing the toggle, when the state is gone or an existing order is being
    // edited, so the type cannot change during an edit.
    options.vetoToggle = [weak](int) -> QCoro::Task<bool> {
        const auto s = weak.lock();
        co_return !s || s->isEditionMode();
    };
    options.onToggled = [weak, entries](int index) {
        const auto s = weak.lock();
        // Guards against an index outside the copied list before indexing it.
        if (s && index >= 0 && index < static_cast<int>(entries.size()))
            s->switchOrderType(entries[static_cast<size_t>(index)].type);
    };
    typeSelector_ = new ToggleSwitch(std::move(options), this);
    return typeSelector_;
}

// Lays out one row on a grid of `columns` columns at rowHeight. The label with its help bubble
// takes two columns from column 0, and the input takes `span` columns right after it.
QWidget* NewOrderForm::buildRow(const OrderTicketText& label, const OrderTicketText& bubble, QWidget* input, int span,
                                int columns) {
    auto* row = new QWidget(this);
    LayoutGrid::Options grid;
    grid.columns = columns;
    grid.rowSize = rowHeight;
    grid.rowGap = 0;
    LayoutGrid* layout = UIHelper::buildLayoutGrid(1, grid, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addPlacement({UIHelper::buildTextWithBubble(ticketText(this, label), ticketText(this, bubble)), 2, 0, 0});
    if (input) {
        // The input width covers span columns plus the gaps between them. With span 4 that is four
        // column widths and three gaps.
        input->setFixedWidth(static_cast<int>(span * grid.columnSize + (span - 1) * grid.columnGap));
        layout->addPlacement({input, span, 0, 2});
    }
    return row;
}

// Price formatter with minimum 1e-9, no maximum, and the quote step when it is positive. The
// suffix shows the quote asset and is given no icon.
ExtendedTextField* NewOrderForm::buildPriceField(const QString& text, const OrderTicketText& hint,
                                                 std::function<void(const QString&)> onSubmitted) {
    ExtendedTextFieldOptions options;
    options.formatter = std::make_shared<ExtendedTextFieldFormatterDouble>(
        1e-9, std::nullopt, ticketStep(state_->instrument()->features().quoteStepSize()));
    auto* suffix = new TicketUnitControl(state_->instrument()->ticker().quoteAsset, {});
    suffix->setCursor(Qt::ArrowCursor);
    options.suffixWidget = suffix;
    options.onSubmitted = std::move(onSubmitted);
    return new ExtendedTextField(text, ticketText(this, hint), std::move(options));
}

QWidget* NewOrderForm::buildQuantityRow() {
    const OrderCalculator& c = state_->calculator();
    const TickerFeatures& features = state_->instrument()->features();
    // The unit picks the limits, the step and the suffix asset together, so base quantities use
    // the base min, max and step, and quote quantities use the quote ones.
    const bool base = c.quantity().unit() == QuantityUnit::baseCurrency;
    // Swapping the unit is offered only when both base and quote quantities are allowed. Otherwise
    // the suffix has no icon and no tap handler is connected.
    const bool both = state_->allows(InstrumentFeaturesAction::useBaseQuantity) &&
                      state_->allows(InstrumentFeaturesAction::useQuoteQuantity);
    ExtendedTextFieldOptions options;
    options.formatter = base ? std::make_shared<ExtendedTextFieldFormatterDouble>(
                                   features.baseMinSize(), features.baseMaxSize(), ticketStep(features.baseStepSize()))
                             : std::make_shared<ExtendedTextFieldFormatterDouble>(
                                   features.quoteMinSize(), features.quoteMaxSize(), ticketStep(features.quoteStepSize()));
    const Ticker& ticker = state_->instrument()->ticker();
    quantityUnit_ = new TicketUnitControl(base ? ticker.baseAsset : ticker.quoteAsset,
                                          both ? OrderTicketIcons::swap : IconData{});
    options.suffixWidget = quantityUnit_;
    options.onSubmitted = [s = state_](const QString& t) { s->changedQuantity(t); };
    quantity_ = new ExtendedTextField(state_->values().quantityText, ticketText(this, T::quantityHint), std::move(options));
    if (both) {
        // A guarded pointer, so the tap handler skips reading the field once it has been deleted.
        QPointer<ExtendedTextField> field = quantity_;
        connect(quantityUnit_, &TicketUnitControl::tapped, this, [s = state_, field] {
            // The text typed but not confirmed counts first.
            if (field && field->isValid()) s->changedQuantity(field->text());
            s->swapQuantityUnit();
        });
    }
    return buildRow(T::quantity, T::quantityBubble, quantity_, 4, 8);
}

QWidget* NewOrderForm::buildTrailingRow() {
    const OrderCalculator& c = state_->calculator();
    // Percent offsets get no step and a "% " suffix. Price offsets use the quote step and the
    // quote asset.
    const bool percent = c.trailingStopType() == OrderTrailingStopType::Percent;
    ExtendedTextFieldOptions options;
    options.formatter = std::make_shared<ExtendedTextFieldFormatterDouble>(
        1e-9, std::nullopt, percent ? std::nullopt : ticketStep(state_->instrument()->features().quoteStepSize()));
    trailingUnit_ = new TicketUnitControl(percent ? QStringLiteral("% ") : state_->instrument()->ticker().quoteAsset,
                                          OrderTicketIcons::swap);
    options.suffixWidget = trailingUnit_;
    options.onSubmitted = [s = state_](const QString& t) { s->changedTrailingStop(t); };
    // The type read when the row was built decides the target: a percent row asks for Price and a
    // price row asks for Percent.
    connect(trailingUnit_, &TicketUnitControl::tapped, this, [s = state_, percent] {
        s->changedTrailingStopType(percent ? OrderTrailingStopType::Price : OrderTrailingStopType::Percent);
    });
    trailing_ = new ExtendedTextField(state_->values().trailingAmountText, ticketText(this, T::trailingStop),
                                      std::move(options));
    // This row uses a narrower grid than the others: three of five columns.
    return buildRow(T::trailingStop, T::trailingBubble, trailing_, 3, 5);
}

QWidget* NewOrderForm::buildTimeInForceRow() {
    const auto tifs = state_->allowedTimeInForces();
    // With no allowed time-in-force the row is a 1 px blank. timeInForce_ stays null, and the row
    // still counts in the spacing loop.
    if (tifs.empty()) {
        auto* empty = new QWidget(this);
        empty->setFixedHeight(1);
        return empty;
    }
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    const auto current = state_->calculator().timeInForce();
    // With no current time in force the dropdown shows empty text.
    options.text = current ? OrderTimeInForceExtension::toShortString(*current) : QString();
    options.dropdownWidth = 160;
    TextStyle itemStyle = ThemeManager::defaultTextStyle().withSize(11);
    itemStyle.lineHeight = 1;
    for (OrderTimeInForce tif : tifs) {
        DropdownMenuItem item;
        // The enum is stored as its int value and cast back in the selection handler, so both
        // sides rely on the same numbering.
        item.value = static_cast<int>(tif);
        item.text = OrderTimeInForceExtension::toShortString(tif);
        item.textColor = itemStyle.qcolor();
        options.dropdownItems.push_back(std::move(item));
    }
    options.onDropdownItemSelected = [weak = std::weak_ptr<NewOrderPanelState>(state_)](const QVariant& value) {
        if (const auto s = weak.lock()) s->changedTimeInForce(static_cast<OrderTimeInForce>(value.toInt()));
    };
    timeInForce_ = new ClickableItem(std::move(options));
    return buildRow(T::timeInForce, T::timeInForceBubble, timeInForce_, 4, 8);
}

QWidget* NewOrderForm::buildPlaceButton() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    OrderCalculator& c = state_->calculator();
    // The label switches to "replace" in edition mode. The colour follows the side.
    place_ = new TicketButton(ticketText(this, state_->isEditionMode() ? T::replaceOrder : T::placeOrder),
                              ticketSideColor(c.side()));
    connect(place_, &TicketButton::pressed, this, &NewOrderForm::placePressed);
    // The wrapper is created disabled; refreshPlaceButton right after sets the real state.
    placeWrapper_ = new DisableWidget(true, place_, box);
    layout->addWidget(placeWrapper_);
    // Failure-styled notice; refreshPlaceButton fills its message and hides it when the message is
    // empty.
    notice_ = new InfoPanel(LocalizedText(TextId::issue), QString(), ContentType::failure(), 50, box);
    layout->addWidget(notice_);
    refreshPlaceButton();
    return box;
}

void NewOrderForm::refreshPlaceButton() {
    // Drawn anew: the calculator is asked again.
    OrderCalculator& c = state_->calculator();
    // The calculator's verdict enables or disables the wrapper. Its message fills the notice,
    // which is shown only when that message is not empty.
    const bool canPlace = c.canPlaceOrder();
    placeWrapper_->setDisabled(!canPlace);
    notice_->setMessage(c.message());
    notice_->setVisible(!c.message().isEmpty());
}

void NewOrderForm::refresh() {
    const NewOrderDisplayValues& v = state_->values();
    if (sell_) sell_->setPriceText(v.bidText);
    if (buy_) buy_->setPriceText(v.askText);
    // A field is written only when the state's text differs from the one shown last. Text the user
    // is typing therefore survives refreshes that leave that value alone: if the quantity stays
    // "1.5" while the user has typed "2", the field keeps "2".
    const auto put = [](ExtendedTextField* field, const QString& now, const QString& before) {
        if (field && now != before) field->setText(now);
    };
    put(quantity_, v.quantityText, shown_.quantityText);
    put(limit_, v.limitPriceText, shown_.limitPriceText);
    put(stop_, v.stopPriceText, shown_.stopPriceText);
    put(trailing_, v.trailingAmountText, shown_.trailingAmountText);
    // The block refreshes itself from the same state.
    if (targets_) targets_->refresh();
    refreshPlaceButton();
    // Recorded last, so the comparisons above run against the previous snapshot.
    shown_ = v;
}

}  // namespace zt
