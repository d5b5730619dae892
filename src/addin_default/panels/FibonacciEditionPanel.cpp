/*
 * Builds the edition panel of the Fibonacci drawings: a style box laid out as a seven-row grid,
 * followed by the shared level-slots box. Each control is bound by property name to the drawing's
 * values through the base panel's builders. The two icon toggles here write their choice straight
 * into the text style or the format string. Every handler is wrapped by guarded(), so a locked
 * drawing or a control of an older build changes nothing.
 */
#include "addin_default/panels/FibonacciEditionPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "addin_default/panels/EditionPanelTexts.h"
#include "presentation/widgets/LayoutGrid.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"

namespace zt {

namespace {

constexpr IconData alignLeftGlyph{0xE236};
constexpr IconData alignRightGlyph{0xE237};
constexpr IconData percentGlyph{0xEB58};
constexpr IconData decimalGlyph{0xEAC7};

namespace FibPanelTexts = FibonacciPanelTexts;

// These names must match the drawing's property names exactly, because the builders dereference
// whatever the lookup returns.
const QString textStyleName = QStringLiteral("Text style");
const QString lineName = QStringLiteral("Line");
const QString opacityName = QStringLiteral("Opacity");
const QString formatName = QStringLiteral("Levels format");

// Two icon buttons of which the one at `selected` shows toggled; a tap runs its choice.
QWidget* iconToggle(IconData first, IconData second, int selected, std::function<void(int)> choose,
                    const QString& objectName) {
    // Both buttons share one toggle group, which holds the toggled index, and one item group.
    auto toggle = std::make_shared<ClickableItemToggleGroup>();
    auto group = std::make_shared<ClickableItemGroup>();
    std::vector<QWidget*> items;
    for (int index : {0, 1}) {
        ClickableItemOptions options;
        options.leftIcon = index == 0 ? first : second;
        options.type = ClickableItemType::button;
        options.toggleGroup = toggle;
        options.group = group;
        options.paddingh = 4;
        // choose is already the caller's guarded handler, so the tap is not guarded again here.
        options.onTap = [choose, index](QPointF) { choose(index); };
        auto* item = new ClickableItem(std::move(options));
        // The object names are the given name followed by the index; e.g. align0 and align1.
        item->setObjectName(objectName + QString::number(index));
        items.push_back(item);
    }
    // Set after both buttons have joined the group, so the index refers to an existing button.
    toggle->setToggleIndex(selected);
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (QWidget* item : items) line->addWidget(item);
    return box;
}

}  // namespace

FibonacciEditionPanelAbstract::FibonacciEditionPanelAbstract(std::shared_ptr<DrawingCommandFibonacciAbstract> drawing,
                                                             DialogHostPort* host, QWidget* parent)
    : DrawingEditionPanel(drawing, host, parent), fibonacci_(std::move(drawing)) {
    // Called last in the constructor, after fibonacci_ is set, because the opacity slider's
    // repaint callback uses it.
    start();
}

QWidget* FibonacciEditionPanelAbstract::buildContent() {
    // The style box sits above the level slots, 5 px apart.
    return column({styleBox(), levelSlotsBox(FibPanelTexts::levels, FibPanelTexts::levelsTooltip)}, 5);
}

QWidget* FibonacciEditionPanelAbstract::styleBox() {
    auto* body = new QWidget;
    // Seven rows: text style at 0, the line's colour and thickness over rows 1 to 3, then opacity,
    // prices and levels at 4, 5 and 6.
    LayoutGrid* rows = grid(body, 7);
    addRow(rows, 0, FibPanelTexts::textStyle, FibPanelTexts::textStyleTooltip,
           row({alignmentToggle(), text(EditionPanelTexts::size), fontSizeDropdown(textStyleName)}, 10));
    // The thickness goes under the colours, so the panel fits the properties panel's width.
    const auto line = value<BorderValue>(lineName);
    // The picker starts at the line's current colour. A choice writes into the border and only
    // announces it, since the picker updates its own display.
    addRow(rows, 1, FibPanelTexts::line, FibPanelTexts::lineTooltip,
           column({colorPicker(lineName, line->color, [line](Color c) { line->color = c; }, After::notice),
                   thicknessEditor(lineName)},
                  5),
           3);
    // Each change repaints the graph through updateGraph before the panel rebuilds.
    auto* slider = opacitySlider(opacityName, [this] { fibonacci_->updateGraph(); });
    addRow(rows, 4, FibPanelTexts::opacity, FibPanelTexts::opacityTooltip, slider);
    addRow(rows, 5, FibPanelTexts::displayPrices, FibPanelTexts::displayPricesTooltip,
           checkBox(QStringLiteral("Display prices"), After::noticeAndRebuild));
    addRow(rows, 6, FibPanelTexts::displayLevels, FibPanelTexts::displayLevelsTooltip,
           row({checkBox(QStringLiteral("Display levels"), After::noticeAndRebuild), formatToggle()}, 10));
    return UIHelper::buildBox(body);
}

QWidget* FibonacciEditionPanelAbstract::alignmentToggle() {
    const PropertyPtr p = property(textStyleName);
    const auto style = p->valueAs<TextStyleValue>();
    // Any alignment other than left shows the right button; e.g. a centred style shows right
    // toggled until a tap writes left or right.
    const int selected = style->alignH == TextHAlignValue::left ? 0 : 1;
    return iconToggle(alignLeftGlyph, alignRightGlyph, selected,
                      guarded([this, p, style](int index) {
                          style->alignH = index == 0 ? TextHAlignValue::left : TextHAlignValue::right;
                          changed(p, After::noticeAndRebuild);
                      }),
                      QStringLiteral("align"));
}

QWidget* FibonacciEditionPanelAbstract::formatToggle() {
    const PropertyPtr p = property(formatName);
    const auto format = p->valueAs<StringValue>();
    // Only the exact percent format selects the percent button; any other text shows the decimal
    // button.
    const int selected = format->text == QLatin1String(DrawingCommandFibonacciAbstract::percentFormat) ? 0 : 1;
    return iconToggle(percentGlyph, decimalGlyph, selected,
                      guarded([this, p, format](int index) {
                          // Writes one of the two format constants, so after a tap the text
                          // matches one of them.
                          format->text = QString::fromLatin1(index == 0
                                                                 ? DrawingCommandFibonacciAbstract::percentFormat
                                                                 : DrawingCommandFibonacciAbstract::fibonacciFormat);
                          changed(p, After::noticeAndRebuild);
                      }),
                      QStringLiteral("format"));
}

}  // namespace zt
