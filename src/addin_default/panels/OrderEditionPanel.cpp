/*
 * Builds the position drawing's editor from plain widgets: a colours box, a risk box, and one box
 * each for the entry, profit and stop prices. rebuild() discards the whole content and builds it
 * again from DrawingCommandOrder. The drawing calls rebuild() back through dataUpdatedListener,
 * and the unit buttons call it after changing a unit. Every field submits through a weak pointer
 * to the drawing, and only once its text parses. The accessors return widgets of the latest build
 * only, because each rebuild resets them.
 */
#include "addin_default/panels/OrderEditionPanel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "addin_default/commands/DrawingCommandOrder.h"
#include "core/formatters/Formatter.h"
#include "core/math/NumberText.h"
#include "models/addin/ChartingSnapshot.h"
#include "presentation/theming/ThemeColor.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/clickable_item/ClickableItemGroups.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/extended_textfield/ExtendedTextFieldFormatter.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"

namespace zt {

namespace {

// Decimal numbers as the panel shows them: digits and a point, and the exponent form the
// panel writes for large values ("1.00000e+6"), which reads back as the same number.
class PanelDecimalFormatter final : public ExtendedTextFieldFormatterDouble {
public:
    // Only digits, the point, 'e' and '+' can be typed, which is enough for the exponent form
    // decimalText writes. No minus sign gets through.
    std::optional<std::vector<FilteringTextInputFormatter>> inputFormatters() const override {
        return std::vector{FilteringTextInputFormatter(QStringLiteral("[0-9.e+]"))};
    }
    // The text reaches the parser exactly as typed, with no clean-up.
    QString prepareCodeText(const QString& text) const override { return text; }
};

// One formatter, built on first use, is shared by every field of every panel.
std::shared_ptr<const ExtendedTextFieldFormatter> decimalFormatter() {
    static const auto shared = std::make_shared<const PanelDecimalFormatter>();
    return shared;
}

// This is the panel's normal text style at weight 700, used for the account size label.
TextView::StyleSource boldStyle() {
    return [](const QWidget* widget) { return TextView::panelNormal()(widget).withWeight(700); };
}

QHBoxLayout* row(QWidget* parent, int spacing = 5) {
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// layout_ exists on this before rebuild() adds the first content to it, so builds_ is 1 once the
// constructor returns.
OrderEditionPanel::OrderEditionPanel(std::shared_ptr<DrawingCommandOrder> order, QWidget* parent)
    : ThemedWidget(parent), order_(std::move(order)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Drops the callback rebuild() gave the drawing, so the drawing keeps no closure of this panel
// after the panel closes.
OrderEditionPanel::~OrderEditionPanel() {
    if (order_) order_->dataUpdatedListener = nullptr;
}

// An infinite or NaN value gives an empty field instead of text the input filter could not hold.
QString OrderEditionPanel::decimalText(double value) {
    return std::isfinite(value) ? QString::fromStdString(NumberText::toPrecision(value, 6)) : QString();
}

// The price is read in the given unit. A NaN there leaves the field empty; any other value goes
// through the price formatter as a double.
QString OrderEditionPanel::priceText(const Price& price, PriceUnit unit) {
    const BigFloat value = price.get(unit);
    return value.isNaN() ? QString() : Formatter::formatPrice(value.toDouble());
}

// Returns an empty string when the drawing has no snapshot or the snapshot has no instrument.
// Otherwise it returns the ticker's quote asset, which is shown beside the account size and on the
// currency and price unit buttons.
QString OrderEditionPanel::quoteAsset() const {
    const auto chart = order_->snapshot();
    const auto& instrument = chart ? chart->symbolInformation.instrument : nullptr;
    return instrument ? instrument->ticker().quoteAsset : QString();
}

// Searches the pairs recorded by decimalField in order. A field from an earlier build gives null,
// because rebuild() clears the list.
TextView* OrderEditionPanel::messageOf(const ExtendedTextField* field) const {
    for (const auto& [f, message] : messages_)
        if (f == field) return message;
    return nullptr;
}

void OrderEditionPanel::rebuild() {
    ++builds_;
    // The old content may be the sender of the change: it goes once the event is over.
    if (content_) {
        // The old content is hidden at once, so old and new content never show together while the
        // old waits for deletion.
        content_->hide();
        content_->deleteLater();
    }
    // The list and the widget pointers are reset before building, so the accessors never return
    // widgets of the content being deleted.
    messages_.clear();
    accountSize_ = risk_ = entry_ = profit_ = stop_ = nullptr;
    riskUnitButtons_[0] = riskUnitButtons_[1] = priceUnitButtons_[0] = priceUnitButtons_[1] = nullptr;
    // The new listener replaces any earlier one and holds only a guarded pointer. Once the panel
    // is destroyed, a drawing update does nothing.
    QPointer<OrderEditionPanel> self(this);
    order_->dataUpdatedListener = [self] {
        if (self) self->rebuild();
    };
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(buildColors(content));
    column->addWidget(buildRisk(content));
    // Levels 0, 1 and 2 are the entry, profit and stop prices, the only indices buildPrices can
    // take.
    for (int level = 0; level < 3; ++level) column->addWidget(buildPrices(content, level));
    column->addStretch(1);
    layout_->addWidget(content);
    content_ = content;
}

// A line is built only for each colour property the drawing has. A missing target or stop colour
// property leaves no line.
QWidget* OrderEditionPanel::buildColors(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    struct Entry {
        const char* name;
        const char* title;
        const char* tooltip;
    };
    const Entry entries[] = {{DrawingCommandOrder::profitName, "Target color", "The target color"},
                             {DrawingCommandOrder::stopName, "Stop color", "The stop color"}};
    for (const auto& [name, title, tooltip] : entries) {
        const PropertyPtr property = order_->findProperty<RGBAColorValue>(QString::fromLatin1(name));
        if (!property) continue;
        auto* line = new QWidget(body);
        QHBoxLayout* layout = row(line);
        layout->addWidget(new TextView(title, TextView::panelNormal(), line));
        layout->addWidget(UIHelper::createTooltipIcon(tooltip, line));
        layout->addStretch(1);
        FastColorPickerOptions options;
        // The picker opens on the stored colour with opacity editable. A choice writes the colour
        // into the property value, then notifies the property's change.
        options.color = property->valueAs<RGBAColorValue>()->color;
        options.enableOpacity = true;
        options.onColorSelected = [property](Color color) {
            property->valueAs<RGBAColorValue>()->color = color;
            property->notifyPropertyChanged();
        };
        layout->addWidget(new FastColorPicker(options, line));
        column->addWidget(line);
    }
    return UIHelper::buildBox(body, LocalizedText(QString()), LocalizedText("Colors"));
}

ExtendedTextField* OrderEditionPanel::decimalField(const QString& text, const char* label,
                                                   std::function<void(const QString&)> submit, QWidget* parent,
                                                   QWidget** column) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    ExtendedTextFieldOptions options;
    options.formatter = decimalFormatter();
    options.onSubmitted = std::move(submit);
    auto* field = new ExtendedTextField(text, label, options, holder);
    auto* message = new TextView(QString(), [](const QWidget* w) {
        return TextView::panelNormal()(w).withColor(colorFromArgb(ExtendedTextField::errorColor));
    }, holder);
    message->hide();
    const auto refresh = [field, message] {
        const auto& text = field->validationMessage();
        message->setText(text.value_or(QString()));
        message->setVisible(text.has_value());
    };
    connect(field->lineEdit(), &QLineEdit::textChanged, message, refresh);
    connect(field->lineEdit(), &QLineEdit::editingFinished, message, refresh);
    connect(field->lineEdit(), &QLineEdit::returnPressed, message, refresh);
    layout->addWidget(field);
    layout->addWidget(message);
    messages_.emplace_back(field, message);
    *column = holder;
    return field;
}

QWidget* OrderEditionPanel::buildRisk(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const QString quote = quoteAsset();
    const std::weak_ptr<DrawingCommandOrder> weak = order_;

    auto* accountLine = new QWidget(body);
    QHBoxLayout* account = row(accountLine);
    account->addWidget(new TextView("Account size", boldStyle(), accountLine));
    account->addWidget(UIHelper::createTooltipIcon("The current balance within your account", accountLine));
    QWidget* holder = nullptr;
    // The account size is stored as the typed text, but only once the text parses as a double and
    // only while the drawing still exists.
    accountSize_ = decimalField(decimalText(order_->accountSize()), "Account size", [weak](const QString& text) {
        if (ExtendedTextFieldFormatterDouble::parse(text))
            if (auto order = weak.lock()) order->setAccountSize(text);
    }, accountLine, &holder);
    account->addWidget(holder, 1);
    account->addWidget(new TextView(quote, TextView::panelNormal(), accountLine));
    column->addWidget(accountLine);

    auto* riskLine = new QWidget(body);
    QHBoxLayout* risk = row(riskLine);
    risk->addWidget(new TextView("Risk", TextView::panelNormal(), riskLine));
    risk_ = decimalField(decimalText(order_->riskValue()), "Risk", [weak](const QString& text) {
        if (ExtendedTextFieldFormatterDouble::parse(text))
            if (auto order = weak.lock()) order->setRiskValue(text);
    }, riskLine, &holder);
    risk->addWidget(holder, 1);
    // The two risk unit buttons share one toggle group. Buttons are stored, and the group is set,
    // at the unit's integer value, so percent and currency must be 0 and 1 to fit the two slots.
    auto group = std::make_shared<ClickableItemToggleGroup>();
    QPointer<OrderEditionPanel> self(this);
    for (RiskUnit unit : {RiskUnit::percent, RiskUnit::currency}) {
        ClickableItemOptions options;
        options.text = unit == RiskUnit::percent ? QStringLiteral(" % ") : quote;
        options.type = ClickableItemType::button;
        options.toggleGroup = group;
        // A tap sets the unit on the drawing and then rebuilds, so every field is read again after
        // the change. The content holding this button is deleted only later.
        options.onTap = [weak, self, unit](QPointF) {
            if (auto order = weak.lock()) order->setRiskUnit(unit);
            if (self) self->rebuild();
        };
        auto* button = new ClickableItem(options, riskLine);
        riskUnitButtons_[static_cast<int>(unit)] = button;
        risk->addWidget(button);
    }
    group->setToggleIndex(static_cast<int>(order_->riskUnit()));
    column->addWidget(riskLine);
    return UIHelper::buildBox(body, LocalizedText("Define the amount to risk"), LocalizedText("Risk"));
}

QWidget* OrderEditionPanel::buildPrices(QWidget* parent, int level) {
    struct Level {
        const char* title;
        const char* label;
        const char* fieldLabel;
    };
    static constexpr Level levels[] = {
        {"Entry price", "Entry", "Entry price"}, {"Profit price", "Profit", "Profit price"}, {"Stop price", "Stop", "Stop price"}};
    // level must be 0, 1 or 2, because it indexes levels without a check.
    const Level& l = levels[level];
    auto* body = new QWidget(parent);
    QHBoxLayout* layout = row(body);
    layout->addWidget(new TextView(l.label, TextView::panelNormal(), body));
    const PriceUnit unit = order_->priceUnit();
    const PNLSimulator* simulator = order_->pnlSimulator();
    // Without a simulator there is no price to show, and the field starts empty.
    const Price* price = !simulator ? nullptr
                         : level == 0 ? &simulator->entryPrice
                         : level == 1 ? &simulator->profitPrice
                                      : &simulator->stopPrice;
    const std::weak_ptr<DrawingCommandOrder> weak = order_;
    QWidget* holder = nullptr;
    ExtendedTextField* field = decimalField(price ? priceText(*price, unit) : QString(), l.fieldLabel,
                                            [weak, level](const QString& text) {
        const std::string typed = text.trimmed().toStdString();
        const auto value = BigFloat::tryParse(std::string_view(typed));
        const auto order = weak.lock();
        if (!value || !order) return;
        // The unit is read from the drawing at submit time, not at build time, so a typed price is
        // taken in the unit selected at that moment.
        const PriceUnit unit = order->priceUnit();
        if (level == 0) order->setEntryPrice(*value, unit);
        else if (level == 1) order->setProfitPrice(*value, unit);
        else order->setStopPrice(*value, unit);
    }, body, &holder);
    layout->addWidget(holder, 1);
    (level == 0 ? entry_ : level == 1 ? profit_ : stop_) = field;
    if (level == 0) {
        auto group = std::make_shared<ClickableItemToggleGroup>();
        QPointer<OrderEditionPanel> self(this);
        const auto chart = order_->snapshot();
        const auto& instrument = chart ? chart->symbolInformation.instrument : nullptr;
        // The tick button exists only when the instrument has a usable tick size. Otherwise its
        // slot in priceUnitButtons_ stays null from the reset in rebuild().
        const bool hasTicks = instrument && Price::usableTickSize(*instrument);
        for (PriceUnit u : {PriceUnit::quoteAsset, PriceUnit::tick}) {
            if (u == PriceUnit::tick && !hasTicks) continue;
            if (u == PriceUnit::tick) layout->addSpacing(5);
            ClickableItemOptions options;
            options.text = u == PriceUnit::tick ? QStringLiteral("Ticks") : quoteAsset();
            options.type = ClickableItemType::button;
            options.toggleGroup = group;
            options.onTap = [weak, self, u](QPointF) {
                if (auto order = weak.lock()) order->setPriceUnit(u);
                if (self) self->rebuild();
            };
            auto* button = new ClickableItem(options, body);
            priceUnitButtons_[static_cast<int>(u)] = button;
            layout->addWidget(button);
        }
        // Index 1 is the tick button only when that button was built. A stored tick unit without
        // usable ticks selects index 0, the quote asset button: unit tick with hasTicks false
        // gives 0.
        group->setToggleIndex(unit == PriceUnit::tick && hasTicks ? 1 : 0);
    }
    return UIHelper::buildBox(body, LocalizedText(QString()), LocalizedText(l.title));
}

// The long and short panels share all their behaviour; only the class chosen follows the drawing's
// side.
QWidget* OrderEditionPanelFactory::build(QWidget* parent) const {
    if (order_->isLong()) return new OrderLongEditionPanel(order_, parent);
    return new OrderShortEditionPanel(order_, parent);
}

}  // namespace zt
