/*
 * Builds the editor for one property of a PropertiesPanel, chosen by the runtime type of its
 * value. Each editor writes edits straight into the shared value and then runs an After, which
 * notifies the property and, for redraw edits, first rebuilds the whole panel. An After remembers
 * the panel's draw count when it was made, so callbacks from editors of an earlier pass, or left
 * behind by a deleted panel, do nothing. Single controls are handed back through the control
 * reference for the panel's list, and boxes are titled with the property's name and description.
 */
#include "presentation/widgets/properties/PropertyEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>

#include "core/log/LogService.h"
#include "core/math/NumberText.h"
#include "l10n/ThreeLanguageText.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelThemeData.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/LayoutGrid.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/properties/PropertiesPanel.h"
#include "presentation/widgets/properties/PropertiesPanelTexts.h"

namespace zt {

namespace {

// Icons indexed as [horizontal ? 0 : 1][alignment index]: left, centre, right, then top, middle,
// bottom, in the order of the alignment enums.
constexpr IconData propertyAlignIcons[2][3] = {{{0xE236}, {0xE234}, {0xE237}}, {{0xE25A}, {0xE259}, {0xE258}}};
constexpr IconData propertyArrowBack{0xE5C4};
constexpr IconData propertyArrowForward{0xE5C8};
constexpr IconData propertyArrowHeadLeft{0xE5DE};
constexpr IconData propertyArrowHeadRight{0xE5DF};
constexpr IconData propertyDot{0xE061};

// The thickness preview: a bar 30 pixels wide and as high as the thickness, in the accent
// panel's background; nothing at thickness 0.
class PropertyThicknessPreview final : public ThemedWidget {
public:
    explicit PropertyThicknessPreview(int thickness) {
        setObjectName(QStringLiteral("thicknessPreview"));
        // A negative thickness gives a bar of height 0.
        setFixedSize(30, std::max(0, thickness));
        setVisible(thickness > 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground());
    }
};

// A row of widgets at their own sizes, left-aligned, with the given gap.
QWidget* propertyRow(std::initializer_list<QWidget*> children, int gap) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    for (QWidget* child : children) layout->addWidget(child, 0, Qt::AlignVCenter);
    // The trailing stretch keeps the children at the left.
    layout->addStretch(1);
    return row;
}

IconData propertyArrowIcon(ArrowType type, bool start) {
    switch (type) {
        case ArrowType::straight: return start ? propertyArrowBack : propertyArrowForward;
        case ArrowType::full: return start ? propertyArrowHeadLeft : propertyArrowHeadRight;
        case ArrowType::dot: return propertyDot;
        case ArrowType::none: break;
    }
    // No arrow yields an empty icon.
    return {};
}

}  // namespace

PropertyEditors::PropertyEditors(PropertiesPanel& panel, PropertyPtr property)
    : panel_(panel), property_(std::move(property)) {}

QString PropertyEditors::text(const ThreeLanguageText& text) const { return text.in(appLocalizationsOf(&panel_)); }

PropertyEditors::After PropertyEditors::after(Then then) const {
    // The panel is held through a QPointer so a deleted panel reads as null; pass is the draw
    // count at the moment the editor is built.
    return After{QPointer<PropertiesPanel>(&panel_), panel_.drawCount(), property_, then};
}

bool PropertyEditors::After::live() const { return panel && panel->drawCount() == pass; }

void PropertyEditors::After::operator()() const {
    // Redraws only when asked and the panel still exists; the property is notified in every case,
    // after the redraw.
    if (then == Then::redraw && panel) panel->redraw();
    property->notifyPropertyChanged();
}

QWidget* PropertyEditors::build(QWidget*& control) {
    const AbstractValuePtr& value = property_->value();
    // LineValue is tested before BorderValue because a line is also a border, and only a line gets
    // the arrows row.
    if (std::dynamic_pointer_cast<RGBAColorValue>(value)) return colorBox(control);
    if (auto line = std::dynamic_pointer_cast<LineValue>(value)) return borderBox(line, true);
    if (auto border = std::dynamic_pointer_cast<BorderValue>(value)) return borderBox(border, false);
    if (auto style = std::dynamic_pointer_cast<TextBasicStyleValue>(value)) return textBox(style);
    if (std::dynamic_pointer_cast<BoolValue>(value)) return boolBox(control);
    if (std::dynamic_pointer_cast<IntValue>(value)) return intBox(control);
    if (std::dynamic_pointer_cast<DoubleValue>(value)) return decimalBox(control, false);
    if (std::dynamic_pointer_cast<PercentageValue>(value)) return decimalBox(control, true);
    // A string value gets an empty placeholder box: it counts as an entry and an editor but has no
    // control.
    if (std::dynamic_pointer_cast<StringValue>(value)) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyBox"));
        return empty;
    }
    if (std::dynamic_pointer_cast<OptionsValue>(value)) return optionsBox(control);
    return nullptr;
}

QWidget* PropertyEditors::box(LayoutGrid*& grid, int rows) const {
    auto* holder = new QWidget;
    grid = UIHelper::buildLayoutGrid(rows, {}, holder);
    // The box is named after the property, which is how editorOf and entries can be matched to it.
    auto* titled = UIHelper::buildBox(holder, property_->description, property_->name);
    titled->setObjectName(property_->name);
    return titled;
}

QWidget* PropertyEditors::subgroupBox(const QString& title, const QString& description,
                                      const std::vector<QWidget*>& members) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* member : members) {
        layout->addWidget(member);
        layout->addSpacing(5);
    }
    auto* box = UIHelper::buildBox(column, description, title);
    // The "subgroup:" prefix tells subgroup boxes apart from editor boxes named after a property.
    box->setObjectName(QStringLiteral("subgroup:") + title);
    return box;
}

QWidget* PropertyEditors::colorPicker(Color color, std::function<void(Color)> write, Then then) const {
    FastColorPickerOptions options;
    options.color = color;
    options.compact = false;
    options.enableOpacity = true;
    options.host = panel_.host_;
    // The callback is made before the picker exists, so it reaches the picker through a shared
    // QPointer filled in below, which turns null once the picker is deleted.
    auto self = std::make_shared<QPointer<FastColorPicker>>();
    options.onColorSelected = [self, write = std::move(write), done = after(then)](Color chosen) {
        if (!done.live()) return;
        write(chosen);
        // Shows the chosen colour on the picker itself, which matters for announce edits where no
        // redraw builds a new picker.
        if (*self) (*self)->setColor(chosen);
        done();
    };
    auto* picker = new FastColorPicker(std::move(options));
    *self = picker;
    picker->setObjectName(QStringLiteral("color"));
    return picker;
}

QWidget* PropertyEditors::colorBox(QWidget*& control) {
    const auto value = property_->valueAs<RGBAColorValue>();
    LayoutGrid* grid = nullptr;
    QWidget* result = box(grid, 2);
    // A plain colour property redraws the panel; the colours inside border and text boxes only
    // announce.
    control = colorPicker(value->color, [value](Color c) { value->color = c; }, Then::redraw);
    grid->addPlacement({control, 5, 0, 0, 2});
    return result;
}

QWidget* PropertyEditors::thicknessRow(const std::shared_ptr<BorderValue>& border) const {
    ExtendedTextFieldOptions options;
    // Thickness is limited to 0..thicknessMax, so 0 to 10.
    options.formatter = std::make_shared<ExtendedTextFieldFormatterInt>(0, PropertiesPanel::thicknessMax);
    options.size = ExtendedTextFieldSize::small;
    options.onSubmitted = [border, done = after(Then::redraw)](const QString& typed) {
        if (!done.live()) return;
        const auto number = ExtendedTextFieldFormatterInt::parse(typed);
        // Unparsable text or the same number changes nothing and sends no notification.
        if (!number || *number == border->thickness) return;
        border->thickness = static_cast<int>(*number);
        // Redraw so the preview bar is built again with the new height.
        done();
    };
    auto* field = new ExtendedTextField(QString::number(border->thickness), QString(), std::move(options));
    field->setObjectName(QStringLiteral("thickness"));
    field->setFixedWidth(40);
    auto* label = new TextView(text(PropertiesPanelTexts::thickness), TextView::panelNormal());
    return propertyRow({label, field, new PropertyThicknessPreview(border->thickness)}, 6);
}

QWidget* PropertyEditors::borderBox(const std::shared_ptr<BorderValue>& border, bool line) {
    LayoutGrid* grid = nullptr;
    // A line takes one more row than a border, used by the arrows row.
    QWidget* result = box(grid, line ? 4 : 3);
    grid->addPlacement({thicknessRow(border), 5, 0, 0, 1});
    grid->addPlacement({colorPicker(border->color, [border](Color c) { border->color = c; }, Then::announce), 5, 1,
                        0, 2});
    if (line) grid->addPlacement({arrowsRow(std::static_pointer_cast<LineValue>(border)), 5, 3, 0, 1});
    return result;
}

QWidget* PropertyEditors::arrowsRow(const std::shared_ptr<LineValue>& line) const {
    // Full arrowheads get an icon 4 pixels larger than the level3 icon size, or 20 when the theme
    // sets none.
    const double iconSize = ApplicationTheme::panelOf(&panel_, PanelThemeLevel::level3).iconTheme.size.value_or(16);
    const auto list = [&](bool start) {
        const ArrowType current = start ? line->startArrowType : line->endArrowType;
        ClickableItemOptions options;
        options.type = ClickableItemType::dropdown;
        options.leftIcon = propertyArrowIcon(current, start);
        if (current == ArrowType::full) options.iconSize = iconSize + 4;
        options.dropdownWidth = 60;
        for (ArrowType type : {ArrowType::none, ArrowType::straight, ArrowType::full, ArrowType::dot}) {
            DropdownMenuItem item;
            // Each item carries the enum's integer, which the callback casts back to an ArrowType.
            item.value = static_cast<int>(type);
            item.icon = propertyArrowIcon(type, start);
            options.dropdownItems.push_back(std::move(item));
        }
        options.onDropdownItemSelected = [line, start, done = after(Then::redraw)](const QVariant& chosen) {
            if (!done.live()) return;
            (start ? line->startArrowType : line->endArrowType) = static_cast<ArrowType>(chosen.toInt());
            done();
        };
        auto* item = new ClickableItem(std::move(options));
        item->setObjectName(start ? QStringLiteral("startArrow") : QStringLiteral("endArrow"));
        return item;
    };
    auto* label = new TextView(text(PropertiesPanelTexts::arrow) + QStringLiteral("  "), TextView::panelNormal());
    auto* row = propertyRow({label, list(true)}, 0);
    // The row starts as label, start list, stretch; inserting at 2 and 3 puts a 5-pixel gap and
    // the end list before the stretch.
    static_cast<QHBoxLayout*>(row->layout())->insertSpacing(2, 5);
    static_cast<QHBoxLayout*>(row->layout())->insertWidget(3, list(false), 0, Qt::AlignVCenter);
    return row;
}

QWidget* PropertyEditors::fontSizeRow(const std::shared_ptr<TextBasicStyleValue>& style) const {
    const auto sizeText = [](double size) { return QString::fromStdString(NumberText::real(size)); };
    ClickableItemOptions options;
    options.type = ClickableItemType::dropdown;
    // Shows the current size even when it is not one of fontSizes.
    options.text = sizeText(style->fontSize);
    options.dropdownWidth = 70;
    for (double size : PropertiesPanel::fontSizes) {
        DropdownMenuItem item;
        item.value = size;
        item.text = sizeText(size);
        options.dropdownItems.push_back(std::move(item));
    }
    options.onDropdownItemSelected = [style, done = after(Then::redraw)](const QVariant& chosen) {
        if (!done.live()) return;
        style->fontSize = chosen.toDouble();
        done();
    };
    auto* list = new ClickableItem(std::move(options));
    list->setObjectName(QStringLiteral("fontSize"));
    auto* label = new TextView(text(PropertiesPanelTexts::size) + QStringLiteral("  "), TextView::panelNormal());
    return propertyRow({label, list}, 0);
}

QWidget* PropertyEditors::alignRow(const std::shared_ptr<TextStyleValue>& style, bool horizontal) const {
    auto toggle = std::make_shared<ClickableItemToggleGroup>();
    auto strip = std::make_shared<ClickableItemGroup>();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    static const char* names[2][3] = {{"alignLeft", "alignCenter", "alignRight"}, {"alignTop", "alignMiddle", "alignBottom"}};
    for (int index = 0; index < 3; ++index) {
        ClickableItemOptions options;
        options.type = ClickableItemType::button;
        options.leftIcon = propertyAlignIcons[horizontal ? 0 : 1][index];
        options.toggleGroup = toggle;
        options.group = strip;
        options.paddingh = 4;
        // index 0, 1, 2 is cast straight to the alignment enum, so the icons and names must keep
        // the enum's order.
        options.onTap = [style, horizontal, index, done = after(Then::announce)](QPointF) {
            if (!done.live()) return;
            if (horizontal) style->alignH = static_cast<TextHAlignValue>(index);
            else style->alignV = static_cast<TextVAlignValue>(index);
            done();
        };
        auto* item = new ClickableItem(std::move(options));
        item->setObjectName(QString::fromLatin1(names[horizontal ? 0 : 1][index]));
        layout->addWidget(item);
    }
    layout->addStretch(1);
    // Selects the button of the current alignment when the row is built.
    toggle->setToggleIndex(horizontal ? static_cast<int>(style->alignH) : static_cast<int>(style->alignV));
    return row;
}

QWidget* PropertyEditors::textInput(const std::shared_ptr<TextValue>& value) const {
    auto* input = new QPlainTextEdit(value->text);
    input->setObjectName(QStringLiteral("text"));
    input->setFrameShape(QFrame::NoFrame);
    input->setPlaceholderText(text(PropertiesPanelTexts::textHint));
    const PanelThemeData& panel = ApplicationTheme::panelOf(&panel_, PanelThemeLevel::level3);
    input->setFont(panel.normal.font());
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, ApplicationTheme::panelOf(&panel_, PanelThemeLevel::level1).qbackground());
    palette.setColor(QPalette::Text, panel.normal.qcolor());
    input->setPalette(palette);
    // Height is the smaller of ten text lines and three grid rows with their two gaps; width spans
    // five grid columns and four gaps.
    const int lines = 10 * QFontMetrics(input->font()).lineSpacing();
    const LayoutGrid::Options grid;
    input->setFixedSize(static_cast<int>(5 * grid.columnSize + 4 * grid.columnGap),
                        std::min(lines, static_cast<int>(3 * grid.rowSize + 2 * grid.rowGap)));
    // Every keystroke writes and only announces: a redraw would replace this input while it is
    // being typed into.
    QObject::connect(input, &QPlainTextEdit::textChanged, input, [input, value, done = after(Then::announce)] {
        if (!done.live()) return;
        value->text = input->toPlainText();
        done();
    });
    return input;
}

QWidget* PropertyEditors::textBox(const std::shared_ptr<TextBasicStyleValue>& style) {
    const auto full = std::dynamic_pointer_cast<TextValue>(style);
    const auto aligned = std::dynamic_pointer_cast<TextStyleValue>(style);
    // With text and alignment: top 3, colour at row 5, 7 rows. With alignment only: top 0, colour
    // at row 2, 4 rows. Basic style: colour at row 1, 3 rows.
    const int top = full ? 3 : 0;
    const int colorRow = aligned ? top + 2 : 1;
    LayoutGrid* grid = nullptr;
    QWidget* result = box(grid, colorRow + 2);
    if (full) grid->addPlacement({textInput(full), 5, 0, 0, 3});
    if (aligned) {
        grid->addPlacement({alignRow(aligned, true), 3, top, 0, 1});
        grid->addPlacement({fontSizeRow(style), 2, top, 3, 1});
        grid->addPlacement({alignRow(aligned, false), 3, top + 1, 0, 1});
    } else {
        grid->addPlacement({fontSizeRow(style), 3, 0, 0, 1});
    }
    grid->addPlacement({colorPicker(style->color, [style](Color c) { style->color = c; }, Then::announce), 5,
                        colorRow, 0, 2});
    return result;
}

QWidget* PropertyEditors::boolBox(QWidget*& control) {
    const auto value = property_->valueAs<BoolValue>();
    auto* check = new QCheckBox;
    check->setChecked(value->value);
    QObject::connect(check, &QCheckBox::toggled, check, [value, done = after(Then::redraw)](bool checked) {
        if (!done.live()) return;
        value->value = checked;
        done();
    });
    control = check;
    auto* name = new TextView(property_->name, TextView::defaultText());
    auto* row = propertyRow({name, UIHelper::createTooltipIcon(property_->description), check}, 5);
    // The row is name, tooltip icon, check box, stretch; the extra 5 pixels go after the check
    // box, before the stretch.
    static_cast<QHBoxLayout*>(row->layout())->insertSpacing(3, 5);
    auto* result = UIHelper::buildBox(row);
    result->setObjectName(property_->name);
    return result;
}

QWidget* PropertyEditors::intBox(QWidget*& control) {
    const auto value = property_->valueAs<IntValue>();
    ExtendedTextFieldOptions options;
    // The field accepts only integers within the value's own min and max.
    options.formatter = std::make_shared<ExtendedTextFieldFormatterInt>(value->min, value->max);
    options.size = ExtendedTextFieldSize::small;
    options.onSubmitted = [value, done = after(Then::announce)](const QString& typed) {
        if (!done.live()) return;
        const auto number = ExtendedTextFieldFormatterInt::parse(typed);
        if (!number || *number == value->number) return;
        value->number = *number;
        done();
    };
    auto* field = new ExtendedTextField(QString::number(value->number), QString(), std::move(options));
    LayoutGrid* grid = nullptr;
    QWidget* result = box(grid, 1);
    // Five grid columns and four gaps wide, the same width as the decimal field and the options
    // list.
    field->setFixedWidth(static_cast<int>(5 * grid->options().columnSize + 4 * grid->options().columnGap));
    grid->addPlacement({field, 5, 0, 0, 1});
    control = field;
    return result;
}

QWidget* PropertyEditors::decimalBox(QWidget*& control, bool percentage) {
    // Both kinds expose number, min and max; a pointer to the number lets one callback serve both.
    double* number = nullptr;
    std::optional<double> min, max;
    if (percentage) {
        const auto value = property_->valueAs<PercentageValue>();
        number = &value->number, min = value->min, max = value->max;
    } else {
        const auto value = property_->valueAs<DoubleValue>();
        number = &value->number, min = value->min, max = value->max;
    }
    ExtendedTextFieldOptions options;
    options.formatter = std::make_shared<ExtendedTextFieldFormatterDouble>(min, max);
    options.size = ExtendedTextFieldSize::small;
    if (percentage) {
        auto* percent = new TextView(QStringLiteral("%"), [](const QWidget* w) {
            return ApplicationTheme::panelOf(w, PanelThemeLevel::level3).normal.withSize(10);
        });
        options.suffixWidget = percent;
    }
    // The value outlives the field: the panel's object holds it.
    const AbstractValuePtr keep = property_->value();
    // keep is captured only to hold the value alive for as long as the raw number pointer may be
    // used.
    options.onSubmitted = [keep, number, done = after(Then::announce)](const QString& typed) {
        if (!done.live()) return;
        const auto parsed = ExtendedTextFieldFormatterDouble::parse(typed);
        // Unparsable text or the same number changes nothing and sends no notification.
        if (!parsed || *parsed == *number) return;
        *number = *parsed;
        done();
    };
    auto* field = new ExtendedTextField(QString::fromStdString(NumberText::real(*number)), QString(),
                                        std::move(options));
    LayoutGrid* grid = nullptr;
    QWidget* result = box(grid, 1);
    field->setFixedWidth(static_cast<int>(5 * grid->options().columnSize + 4 * grid->options().columnGap));
    grid->addPlacement({field, 5, 0, 0, 1});
    control = field;
    return result;
}

QWidget* PropertyEditors::optionsBox(QWidget*& control) {
    const auto value = property_->valueAs<OptionsValue>();
    auto* list = new QComboBox;
    list->addItems(value->options);
    const qsizetype chosen = value->options.indexOf(value->value);
    // Logged only when there are options to fall back to.
    if (chosen < 0 && !value->options.isEmpty())
        LogService::error(QStringLiteral("The choice \"%1\" of %2 is not among its options: the first one is shown")
                              .arg(value->value, property_->name));
    // A missing choice (index -1) shows the first option, while the stored value stays as it was
    // until the user picks one.
    list->setCurrentIndex(std::max<qsizetype>(0, chosen));
    // Listed so the panel themes it again on appearance changes and shows.
    panel_.boxes_.push_back(list);
    panel_.themeBox(list);
    // Connected after the initial selection, so setting it does not write back or notify.
    QObject::connect(list, &QComboBox::currentTextChanged, list, [value, done = after(Then::redraw)](const QString& t) {
        if (!done.live()) return;
        value->value = t;
        done();
    });
    LayoutGrid* grid = nullptr;
    QWidget* result = box(grid, 1);
    list->setFixedWidth(static_cast<int>(5 * grid->options().columnSize + 4 * grid->options().columnGap));
    grid->addPlacement({list, 5, 0, 0, 1});
    control = list;
    return result;
}

}  // namespace zt
