/*
 * Builds the take-profit and stop-loss section of a new-order ticket from a NewOrderPanelState
 * shared by every part. TakeProfitStopLossBlock makes one TargetEntry per target and wraps each
 * one so that it is disabled when the instrument lacks the feature. Each entry reads its on flag,
 * unit and texts from the state once, at construction. Check-box taps, unit taps and submitted
 * input all go back to the state as calls. refresh() then copies only the state's current texts
 * into the input and figure boxes; the on flag, unit label and set of figure boxes stay as built.
 */
#include "pages/workspace/charting/orderrequestpanel/TakeProfitStopLossBlock.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/drawing/ColorExtensions.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketTexts.h"
#include "pages/workspace/charting/orderrequestpanel/OrderTicketWidgets.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/DisableWidget.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"

namespace zt {

namespace T = OrderTicketTexts;

namespace {

// Fixed width of the input and of its disabling wrapper.
constexpr int targetInputWidth = 210;
// Fixed width of the title block, which holds the title text and its tooltip icon.
constexpr int targetTitleWidth = 80;
constexpr int targetLineHeight = 25;

// stopLossLimit is titled with the with-limit text. The return after the switch covers a value
// outside the enum.
const OrderTicketText& targetTitleText(TicketTarget target) {
    switch (target) {
    case TicketTarget::takeProfit: return T::takeProfit;
    case TicketTarget::stopLoss: return T::stopLoss;
    case TicketTarget::stopLossLimit: return T::withLimit;
    }
    return T::takeProfit;
}

// A unit outside the enum gets a default IconData.
IconData targetUnitIcon(TargetPricetUnit unit) {
    switch (unit) {
    case TargetPricetUnit::targetQuoteAsset: return OrderTicketIcons::dollar;
    case TargetPricetUnit::targetQuoteTick: return OrderTicketIcons::circledT;
    case TargetPricetUnit::profitQuoteAsset: return OrderTicketIcons::swipeUp;
    case TargetPricetUnit::profitPercentOfBalance: return OrderTicketIcons::percent;
    }
    return {};
}

// The input's unit text. For example, profitQuoteAsset with quote "USD" gives "USD" followed by
// the of-profit text.
QString targetInputSuffix(const QWidget* widget, TargetPricetUnit unit, const QString& quote) {
    switch (unit) {
    case TargetPricetUnit::targetQuoteAsset: return quote;
    case TargetPricetUnit::targetQuoteTick: return ticketText(widget, T::ticks);
    case TargetPricetUnit::profitQuoteAsset: return quote + ticketText(widget, T::ofProfit);
    case TargetPricetUnit::profitPercentOfBalance: return ticketText(widget, T::percentOfProfit);
    }
    return {};
}

// The shorter suffix for figure boxes. Only ticks and percent differ here; every other unit shows
// the quote asset.
QString targetFigureSuffix(const QWidget* widget, TargetPricetUnit unit, const QString& quote) {
    switch (unit) {
    case TargetPricetUnit::targetQuoteTick: return ticketText(widget, T::ticks);
    case TargetPricetUnit::profitPercentOfBalance: return QStringLiteral("%");
    default: return quote;
    }
}

}  // namespace

TargetFigureBox::TargetFigureBox(TargetPricetUnit unit, QString suffix, QString tooltip, QWidget* parent)
    : ThemedWidget(parent), unit_(unit), suffix_(std::move(suffix)) {
    // A fixed horizontal policy, so the box keeps its hinted width instead of stretching along the
    // row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setToolTip(tooltip);
}

void TargetFigureBox::setValueText(const QString& text) {
    if (text == value_) return;
    value_ = text;
    // A longer figure (a price in ticks runs to many digits) widens the box rather than be cut.
    updateGeometry();
    update();
}

// For example, value "12.5" with suffix "USD" gives "12.5 USD".
QString TargetFigureBox::text() const { return value_ + QLatin1Char(' ') + suffix_; }

QSize TargetFigureBox::sizeHint() const {
    const QFontMetricsF metrics(ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level1).normal.font());
    // Text advance + 2×2 margin + 11 icon + 2 gap, but never below 90. A 70 px text needs 87, so
    // the box stays 90; a 100 px text makes it 117.
    const int needed = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * boxMargin + iconSize + iconGap;
    return {std::max(boxWidth, needed), int(std::ceil(metrics.height())) + 2 * boxMargin};
}

// The least size equals the hint, so a row never squeezes the text.
QSize TargetFigureBox::minimumSizeHint() const { return sizeHint(); }

void TargetFigureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelThemeData& panel = ApplicationTheme::panelOrLevel(this, PanelThemeLevel::level1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panel.qbackground());
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    const QRectF inner = QRectF(rect()).adjusted(boxMargin, boxMargin, -boxMargin, -boxMargin);
    // The panel's normal text colour passed through withLightness with 0.5, used for both the text
    // and the icon.
    const QColor color = toQColor(ColorExtensions::withLightness(panel.normal.color, 0.5));
    const double icon = iconSize;
    painter.setFont(panel.normal.font());
    painter.setPen(color);
    const QFontMetricsF metrics(panel.normal.font());
    // The text is elided to the space left of the icon, and the icon sits at the inner right edge,
    // centred vertically.
    const QRectF textRect(inner.left(), inner.top(), inner.width() - icon - iconGap, inner.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
    paintIcon(painter, Icons::infoOutline, QRectF(inner.right() - icon, inner.center().y() - icon / 2, icon, icon), icon,
              color);
}

TargetEntry::TargetEntry(std::shared_ptr<NewOrderPanelState> state, TicketTarget target, QWidget* parent)
    : ThemedWidget(parent), state_(std::move(state)), target_(target), on_(state_->isTargetOn(target)) {
    // The target's enum value is used as the index into titleTooltips and values().targets.
    const size_t index = static_cast<size_t>(target);
    const TargetPrice& price = state_->target(target);
    const QString quote = state_->instrument()->ticker().quoteAsset;
    // The title tooltip depends on both the target and its current unit.
    titleTooltip_ = ticketText(this, T::titleTooltips[index][static_cast<size_t>(price.unit())]);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    // The leading stretch pushes the whole line to the right edge.
    line->addStretch(1);
    check_ = new TicketCheckBox(on_, this);
    // The tap only asks the state to switch. This entry keeps on_ and the box as built.
    connect(check_, &TicketCheckBox::tapped, this, [s = state_, target] { s->switchTargetEnabled(target); });
    line->addWidget(check_);
    auto* title = new QWidget(this);
    title->setFixedSize(targetTitleWidth, targetLineHeight);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(2, 0, 0, 0);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(new TextView(ticketText(this, targetTitleText(target)), TextView::defaultText(), title));
    titleLayout->addStretch(1);
    titleLayout->addWidget(UIHelper::createTooltipIcon(titleTooltip_, title));
    line->addWidget(title);
    line->addSpacing(static_cast<int>(ApplicationTheme::of(this).gap));

    ExtendedTextFieldOptions options;
    // The formatter takes a minimum of 1e-9 and no maximum. The lambda is called at once, so the
    // instrument's quote step is read only here: a positive step is used, and zero or missing
    // gives none.
    options.formatter = std::make_shared<ExtendedTextFieldFormatterDouble>(
        1e-9, std::nullopt, [this]() -> std::optional<double> {
            const auto step = state_->instrument()->features().quoteStepSize();
            if (step && *step > 0) return step;
            return std::nullopt;
        }());
    // Created without a parent and handed to the field as its suffix widget.
    unit_ = new TicketUnitControl(targetInputSuffix(this, price.unit(), quote), targetUnitIcon(price.unit()));
    connect(unit_, &TicketUnitControl::tapped, this, [s = state_, target] { s->cycleTargetUnit(target); });
    options.suffixWidget = unit_;
    // The submitted text goes to the state as typed, together with the target.
    options.onSubmitted = [s = state_, target](const QString& text) { s->changedTargetValue(target, text); };
    const QString main = state_->values().targets[index].mainText;
    // The main text last put into the field, compared against the state in refresh.
    shownMain_ = main;
    field_ = new ExtendedTextField(main, QString(), std::move(options));
    field_->setFixedWidth(targetInputWidth);
    // The input is disabled while the target is off. The wrapper has the same fixed width as the
    // field.
    auto* fieldWrapper = new DisableWidget(!on_, field_, this);
    fieldWrapper->setFixedWidth(targetInputWidth);
    line->addWidget(fieldWrapper);
    column->addLayout(line);
    column->addSpacing(2);

    // While off there is no figure row, so figures_ stays empty and refresh only touches the
    // field.
    if (!on_) return;
    auto* figures = new QHBoxLayout();
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(2);
    figures->addStretch(1);
    // One box per offered unit other than the current one, in the order the state offers them.
    for (TargetPricetUnit unit : state_->offeredUnits()) {
        if (unit == price.unit()) continue;
        auto* box = new TargetFigureBox(unit, targetFigureSuffix(this, unit, quote),
                                        ticketText(this, T::figureTooltips[index][static_cast<size_t>(unit)]), this);
        box->setValueText(state_->values().targets[index].unitTexts[static_cast<size_t>(unit)]);
        figures_.push_back(box);
        figures->addWidget(box);
    }
    column->addLayout(figures);
    column->addSpacing(6);
}

void TargetEntry::refresh() {
    const TicketTargetTexts& texts = state_->values().targets[static_cast<size_t>(target_)];
    for (TargetFigureBox* box : figures_) box->setValueText(texts.unitTexts[static_cast<size_t>(box->unit())]);
    // The field is rewritten only when the state's main text moved since the last push. If the
    // user typed "1.5" but the state still holds "1.2", the typed text stays.
    if (field_ && texts.mainText != shownMain_) field_->setText(texts.mainText);
    shownMain_ = texts.mainText;
}

TakeProfitStopLossBlock::TakeProfitStopLossBlock(std::shared_ptr<NewOrderPanelState> state, QWidget* parent)
    : ThemedWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // In edition mode, or when the calculator is not set up, the block stays empty. Every entry is
    // then null and refresh does nothing.
    if (state->isEditionMode() || !state->calculator().isSetup()) return;
    const bool tp = state->allows(InstrumentFeaturesAction::supportTP);
    const bool sl = state->allows(InstrumentFeaturesAction::supportSL);
    // stopLossLimit shares the stop-loss allowance. An entry is built even when its feature is not
    // allowed, only disabled.
    for (TicketTarget target : {TicketTarget::takeProfit, TicketTarget::stopLoss, TicketTarget::stopLossLimit}) {
        auto* entry = new TargetEntry(state, target, this);
        const bool allowed = target == TicketTarget::takeProfit ? tp : sl;
        auto* wrapper = new DisableWidget(!allowed, entry, this);
        entries_[static_cast<size_t>(target)] = entry;
        wrappers_[static_cast<size_t>(target)] = wrapper;
        column->addWidget(wrapper);
    }
}

void TakeProfitStopLossBlock::refresh() {
    // Skips the null entries of an empty block.
    for (TargetEntry* entry : entries_)
        if (entry) entry->refresh();
}

}  // namespace zt
