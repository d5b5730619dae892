/*
 * Builds the edition panels of the Gann fan and the Gann box from DrawingEditionPanel's grid, row
 * and editor helpers. Each constructor gives the drawing to the base and keeps its own typed
 * pointer, whose updateGraph the opacity slider calls. buildContent places labelled rows in a grid
 * wrapped in a box, and the fan adds a second box with one line per ratio slot. The editors reach
 * the drawing's properties by name.
 */
#include "addin_default/panels/GannEditionPanels.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "addin_default/commands/LevelSlots.h"
#include "presentation/widgets/LayoutGrid.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"

namespace zt {

namespace {
// These are property names shared by several editors. The text style name feeds the size dropdown
// and, in the box, the text colour too.
const QString gannTextStyle = QStringLiteral("Text style");
const QString gannOpacity = QStringLiteral("Opacity");
constexpr const char* textStyleTooltip = "The style parameters to apply to the Gann";
}  // namespace

// The base is built first and gets a copy of the drawing; only then does fan_ take it by move.
// start() runs after fan_ is set, so anything it triggers, such as the opacity callback, sees
// fan_.
GannFanEditionPanel::GannFanEditionPanel(std::shared_ptr<DrawingCommandGannFan> drawing, DialogHostPort* host,
                                         QWidget* parent)
    : DrawingEditionPanel(drawing, host, parent), fan_(std::move(drawing)) {
    start();
}

QWidget* GannFanEditionPanel::buildContent() {
    auto* body = new QWidget;
    // The grid has five rows. The line row takes the span of 2 given as addRow's last argument,
    // which is why the indices run 0, 1, 3, 4.
    LayoutGrid* rows = grid(body, 5);
    addRow(rows, 0, "Text style", textStyleTooltip, row({text(QStringLiteral("Size   ")), fontSizeDropdown(gannTextStyle)}));
    addRow(rows, 1, "Line", "The line style", thicknessEditor(QStringLiteral("Line")), 2);
    addRow(rows, 3, "Opacity", "The Gann opacity", opacitySlider(gannOpacity, [this] { fan_->updateGraph(); }));
    addRow(rows, 4, "Display ratios", "Display the Gann's ratios.",
           checkBox(QStringLiteral("Display ratios"), After::noticeAndRebuild));

    auto* ratios = new QWidget;
    auto* lines = new QVBoxLayout(ratios);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);
    // Each ratio slot gets one line: its active flag, found by the slot's property name, its
    // colour swatch, and its fixed label indented by four spaces.
    for (int slot = 0; slot < DrawingCommandGannFan::slotCount; ++slot) {
        auto* active = checkBox(LevelSlots::isActiveName(slot), After::noticeAndRebuild);
        const QString label = QStringLiteral("    ") +
                              QString::fromLatin1(DrawingCommandGannFan::slotLabels[static_cast<size_t>(slot)]);
        lines->addWidget(row({active, slotSwatch(slot), text(label)}, 5));
    }
    return column({UIHelper::buildBox(body), UIHelper::buildBox(ratios, QStringLiteral("The Gann ratios"),
                                                                 QStringLiteral("Ratios"))},
                  5);
}

GannBoxEditionPanel::GannBoxEditionPanel(std::shared_ptr<DrawingCommandGannBox> drawing, DialogHostPort* host,
                                         QWidget* parent)
    : DrawingEditionPanel(drawing, host, parent), box_(std::move(drawing)) {
    start();
}

QWidget* GannBoxEditionPanel::buildContent() {
    auto* body = new QWidget;
    LayoutGrid* rows = grid(body, 7);
    // Each picker writes straight into the property value fetched here, and only then notifies.
    // The object names tell the text colour picker apart from the grid colour picker of the same
    // type.
    const auto style = value<TextBasicStyleValue>(gannTextStyle);
    auto* textColor = colorPicker(gannTextStyle, style->color, [style](Color c) { style->color = c; }, After::notice);
    textColor->setObjectName(QStringLiteral("textColor"));
    addRow(rows, 0, "Text style", textStyleTooltip,
           column({row({text(QStringLiteral("Size   ")), fontSizeDropdown(gannTextStyle)}),
                   textColor},
                  5),
           3);
    const QString gridName = QStringLiteral("Grid Lines");
    const auto lines = value<BorderValue>(gridName);
    auto* gridColor = colorPicker(gridName, lines->color, [lines](Color c) { lines->color = c; }, After::notice);
    gridColor->setObjectName(QStringLiteral("gridColor"));
    addRow(rows, 3, "Grid line", "The line style", column({thicknessEditor(gridName), gridColor}, 5), 3);
    addRow(rows, 6, "Opacity", "The Gann opacity", opacitySlider(gannOpacity, [this] { box_->updateGraph(); }));
    return column({UIHelper::buildBox(body)}, 5);
}

}  // namespace zt
