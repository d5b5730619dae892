/*
 * Builds the shared controls of the tools' edition panels, each bound to one property of the
 * drawing. A control reads its value once when built, and its handler writes the new value into
 * the same shared value object, then calls changed() to announce it, rebuild, or both. rebuild()
 * bumps generation_ before building new content, so the guarded() handlers of the old controls
 * stop acting, and the old content is only scheduled for deletion. Each builder dereferences the
 * property it looks up, so the name must exist on the drawing with the requested value kind.
 */
#include "addin_default/panels/DrawingEditionPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "addin_default/commands/LevelSlots.h"
#include "addin_default/panels/EditionPanelTexts.h"
#include "core/drawing/ColorExtensions.h"
#include "core/math/NumberText.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"

namespace zt {

namespace {

constexpr IconData colorizeGlyph{0xE3B8};
constexpr int gap = 5;

// Shared by the dropdown's caption and its items, so the current size and the offered sizes are
// written the same way.
QString fontSizeText(double size) { return QString::fromStdString(NumberText::real(size)); }

// The thickness sample: a bar 30 px wide and as high as the thickness, in the accent colour.
class ThicknessSample final : public ThemedWidget {
public:
    // The height is clamped at 0, and the bar is hidden at thickness 0, the thinnest line; e.g.
    // thickness 3 gives a 30 × 3 bar.
    explicit ThicknessSample(int thickness, QWidget* parent = nullptr) : ThemedWidget(parent) {
        setFixedSize(30, std::max(0, thickness));
        setVisible(thickness > 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Fills the whole widget, so the fixed height alone sets how thick the bar looks; the
        // accent colour is read from the theme at each paint.
        painter.fillRect(rect(), ApplicationTheme::themeOf(this)->registry().accent().qbackground());
    }
};

// A Level field takes digits and the decimal point only, so a level is never negative.
class LevelFormatter final : public ExtendedTextFieldFormatterDouble {
public:
    // A single character filter, so a minus sign or a letter never reaches the field.
    std::optional<std::vector<FilteringTextInputFormatter>> inputFormatters() const override {
        return std::vector<FilteringTextInputFormatter>{FilteringTextInputFormatter(QStringLiteral("[0-9.]"))};
    }
};

}  // namespace

// Offered in this order; a style's size outside the list still shows as the dropdown's caption but
// cannot be picked again from it.
const std::vector<double> DrawingEditionPanel::fontSizes{8, 10, 12, 14, 16, 20, 24, 28, 32};

DrawingEditionPanel::DrawingEditionPanel(DrawingCommandPtr drawing, DialogHostPort* host, QWidget* parent)
    : ThemedWidget(parent), drawing_(std::move(drawing)), host_(host), layout_(new QVBoxLayout(this)) {
    // No margins or spacing, so the content fills the panel. Nothing is built here: buildContent
    // is pure virtual, and a base constructor cannot reach a subclass's override, so subclasses
    // call start().
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void DrawingEditionPanel::rebuild() {
    // Bumped before the new controls are built, so their guarded handlers capture the new value
    // and every handler of the old content turns inert.
    ++generation_;
    if (content_) {
        layout_->removeWidget(content_);
        // Hidden at once, because deleteLater keeps the widget alive until the event loop turns.
        content_->hide();
        content_->deleteLater();
    }
    // A locked drawing's panel is greyed by the drawing panel that hosts it, not here.
    content_ = buildContent();
    content_->setParent(this);
    layout_->addWidget(content_);
    content_->show();
}

void DrawingEditionPanel::changed(const PropertyPtr& p, After after) {
    // A null property skips the announcement but can still rebuild, and After::nothing does
    // neither. With notice alone the current controls stay in place, so a control must show its
    // new value by itself.
    if (p && (after == After::notice || after == After::noticeAndRebuild)) p->notifyPropertyChanged();
    if (after == After::rebuild || after == After::noticeAndRebuild) rebuild();
}

PropertyPtr DrawingEditionPanel::property(const QString& name) const { return drawing_->findProperty(name); }

// Null children are skipped, so a builder can pass an optional control as nullptr. The trailing
// stretch packs the children to the left at their own sizes.
QWidget* DrawingEditionPanel::row(std::initializer_list<QWidget*> children, int spacing) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* child : children)
        if (child) line->addWidget(child, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return box;
}

// Unlike row, no trailing stretch is added, and null children are skipped the same way.
QWidget* DrawingEditionPanel::column(std::initializer_list<QWidget*> children, int spacing) {
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(spacing);
    for (QWidget* child : children)
        if (child) lines->addWidget(child);
    return box;
}

TextView* DrawingEditionPanel::text(LocalizedText text) { return new TextView(std::move(text), TextView::defaultText()); }

// Three columns, with rows gap (5 px) apart; addRow puts the label and the control in these
// columns.
LayoutGrid* DrawingEditionPanel::grid(QWidget* owner, int rows) {
    LayoutGrid::Options options;
    options.rowGap = gap;
    options.columns = 3;
    return UIHelper::buildLayoutGrid(rows, options, owner);
}

void DrawingEditionPanel::addRow(LayoutGrid* grid, int at, LocalizedText label, LocalizedText tooltip, QWidget* control,
                                 int rowSpan) {
    // Label and control cover the same rows, at through at + rowSpan - 1; e.g. at 1 with rowSpan 3
    // fills rows 1 to 3, so the next row starts at 4.
    grid->addPlacement({UIHelper::buildTextWithBubble(std::move(label), std::move(tooltip)), 2, at, 0, rowSpan});
    // The control keeps its own size at the left of its cell.
    grid->addPlacement({row({control}), 2, at, 2, rowSpan});
}

ClickableItem* DrawingEditionPanel::fontSizeDropdown(const QString& styleName) {
    // The handler keeps p and the style object rather than a copy of the size, so writing through
    // style changes the drawing's value directly.
    const PropertyPtr p = property(styleName);
    const auto style = p->valueAs<TextBasicStyleValue>();
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    // The caption shows the current size even when it is not among fontSizes.
    options.text = fontSizeText(style->fontSize);
    options.dropdownWidth = 70;
    for (double size : fontSizes) {
        DropdownMenuItem item;
        item.value = size;
        item.text = fontSizeText(size);
        options.dropdownItems.push_back(std::move(item));
    }
    options.onDropdownItemSelected = guarded([this, p, style](const QVariant& chosen) {
        style->fontSize = chosen.toDouble();
        // The rebuild is what updates the caption, which is set only when the dropdown is built.
        changed(p, After::noticeAndRebuild);
    });
    return new ClickableItem(std::move(options));
}

QWidget* DrawingEditionPanel::fieldWithMessage(ExtendedTextField* field) {
    // The message's style is the level-3 panel's normal text in the field's error colour, computed
    // from the widget whenever the text view asks for it.
    auto* message = new TextView(QString(), [](const QWidget* w) {
        return ApplicationTheme::panelOf(w, PanelThemeLevel::level3).normal.withColor(
            Color::fromArgb32(ExtendedTextField::errorColor));
    });
    message->setObjectName(QStringLiteral("validationMessage"));
    // Empty and hidden when the field has no message, so the column shrinks to the field alone.
    const auto show = [field, message] {
        const auto& m = field->validationMessage();
        message->setText(m.value_or(QString()));
        message->setVisible(m.has_value());
    };
    // Run once so that a value already invalid at build time is flagged before any typing.
    show();
    // message is the connection's context, so the connection ends when the message is deleted
    // along with an old content.
    connect(field->lineEdit(), &QLineEdit::textChanged, message, show);
    return column({field, message}, 1);
}

QWidget* DrawingEditionPanel::thicknessEditor(const QString& borderName) {
    const PropertyPtr p = property(borderName);
    const auto border = p->valueAs<BorderValue>();
    ExtendedTextFieldOptions options;
    // Bounds the field to whole numbers from 0 to maxThickness, which is 10.
    options.formatter = std::make_shared<ExtendedTextFieldFormatterInt>(0, maxThickness);
    options.size = ExtendedTextFieldSize::small;
    options.onSubmitted = guarded([this, p, border](const QString& typed) {
        const auto number = ExtendedTextFieldFormatterInt::parse(typed);
        // Unparsable text or the current thickness changes nothing; e.g. submitting 2 over a
        // thickness of 2 neither announces nor rebuilds.
        if (!number || *number == border->thickness) return;
        border->thickness = static_cast<int>(*number);
        // The rebuild gives the new thickness a new sample bar, because the bar's size is fixed
        // when it is built.
        changed(p, After::noticeAndRebuild);
    });
    auto* field = new ExtendedTextField(QString::number(border->thickness), QString(), std::move(options));
    field->setObjectName(QStringLiteral("thickness"));
    field->setFixedWidth(50);
    return row({text(EditionPanelTexts::thickness), fieldWithMessage(field), new ThicknessSample(border->thickness)},
               gap);
}

OpacitySlider* DrawingEditionPanel::opacitySlider(const QString& name, std::function<void()> repaint) {
    const PropertyPtr p = property(name);
    const auto opacity = p->valueAs<OpacityValue>();
    // Unlike the other controls, the slider rebuilds without announcing; the repaint callback
    // passed by the panel updates the chart instead.
    auto* slider = new OpacitySlider(opacity->opacity, guarded([this, p, opacity, repaint](double value) {
        opacity->opacity = value;
        repaint();
        changed(p, After::rebuild);
    }));
    slider->setFixedWidth(150);
    return slider;
}

QCheckBox* DrawingEditionPanel::checkBox(const QString& name, After after) {
    const PropertyPtr p = property(name);
    const auto flag = p->valueAs<BoolValue>();
    auto* box = new QCheckBox;
    box->setObjectName(name);
    // Set before the connection, so the initial state does not run the handler.
    box->setChecked(flag->value);
    const auto toggled = guarded([this, p, flag, after](bool checked) {
        flag->value = checked;
        changed(p, after);
    });
    // guarded returns a generic variadic lambda, whose parameters Qt cannot deduce; this wrapper
    // gives the slot a single bool parameter.
    connect(box, &QCheckBox::toggled, box, [toggled](bool checked) { toggled(checked); });
    return box;
}

FastColorPicker* DrawingEditionPanel::colorPicker(const QString& name, Color color, std::function<void(Color)> write,
                                                  After after, bool enableOpacity) {
    const PropertyPtr p = property(name);
    // The handler is made before the picker exists, so this shared slot receives the picker
    // afterwards. QPointer turns null once the picker is destroyed, which the handler checks.
    auto self = std::make_shared<QPointer<FastColorPicker>>();
    FastColorPickerOptions options;
    options.color = color;
    options.icon = colorizeGlyph;
    options.enableOpacity = enableOpacity;
    options.host = host_;
    options.onColorSelected = guarded([this, p, self, write = std::move(write), after](Color chosen) {
        write(chosen);
        // The picker is given its new colour directly, so with After::notice it can stay in place
        // without a rebuild.
        if (*self) (*self)->setColor(chosen);
        changed(p, after);
    });
    auto* picker = new FastColorPicker(std::move(options));
    picker->setObjectName(name);
    *self = picker;
    return picker;
}

QWidget* DrawingEditionPanel::levelSlotsBox(LocalizedText title, LocalizedText tooltip) {
    auto* rows = new QWidget;
    auto* lines = new QVBoxLayout(rows);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(gap);
    // One row per slot, LevelSlots::count rows in all, in slot order from the top.
    for (int slot = 0; slot < LevelSlots::count; ++slot) lines->addWidget(levelRow(slot));
    return UIHelper::buildBox(rows, std::move(tooltip), std::move(title));
}

FastColorPicker* DrawingEditionPanel::slotSwatch(int slot) {
    const PropertyPtr colorProperty = property(LevelSlots::colorName(slot));
    const auto color = colorProperty->valueAs<RGBColorValue>();
    // The swatch shows the colour opaque; of a choice only red, green and blue count.
    Color shown = color->color;
    shown.a = 1;
    FastColorPickerOptions options;
    options.color = shown;
    options.compact = true;
    options.host = host_;
    options.onColorSelected = guarded([this, colorProperty, color](Color chosen) {
        // The chosen colour is stored as chosen; the rebuild then shows it again as an opaque
        // swatch.
        color->color = chosen;
        changed(colorProperty, After::rebuild);
    });
    auto* swatch = new FastColorPicker(std::move(options));
    swatch->setObjectName(LevelSlots::colorName(slot));
    return swatch;
}

QWidget* DrawingEditionPanel::levelRow(int slot) {
    auto* swatch = slotSwatch(slot);
    const PropertyPtr levelProperty = property(LevelSlots::levelName(slot));
    const auto level = levelProperty->valueAs<StringValue>();
    ExtendedTextFieldOptions fieldOptions;
    fieldOptions.formatter = std::make_shared<LevelFormatter>();
    fieldOptions.size = ExtendedTextFieldSize::small;
    fieldOptions.onSubmitted = guarded([this, levelProperty, level](const QString& typed) {
        // Unchanged text is ignored. Other text is stored as typed, not as a parsed number, and
        // the panel rebuilds without announcing.
        if (typed == level->text) return;
        level->text = typed;
        changed(levelProperty, After::rebuild);
    });
    auto* field = new ExtendedTextField(level->text, EditionPanelTexts::level, std::move(fieldOptions));
    field->setObjectName(LevelSlots::levelName(slot));
    field->setFixedWidth(80);
    // Toggling a slot both announces and rebuilds, whereas its colour and level only rebuild.
    auto* box = checkBox(LevelSlots::isActiveName(slot), After::noticeAndRebuild);
    return row({box, swatch, fieldWithMessage(field)}, gap);
}

}  // namespace zt
