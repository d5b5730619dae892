/*
 * Builds the pitchfork's edition panel with the DrawingEditionPanel helpers. One box holds the
 * switches, the median line editors and opacity in a grid, followed by the level slots box.
 */
#include "addin_default/panels/PitchforkEditionPanel.h"

#include <QCheckBox>

#include "presentation/widgets/LayoutGrid.h"
#include "presentation/widgets/TextView.h"
#include "presentation/widgets/UIHelper.h"
#include "presentation/widgets/fast_color_picker/FastColorPicker.h"
#include "presentation/widgets/opacity_slider/OpacitySlider.h"

namespace zt {

// pitchfork_ takes the drawing by move after the base has its copy, and start() runs once
// pitchfork_ is set.
PitchforkEditionPanel::PitchforkEditionPanel(std::shared_ptr<DrawingCommandPitchfork> drawing, DialogHostPort* host,
                                             QWidget* parent)
    : DrawingEditionPanel(drawing, host, parent), pitchfork_(std::move(drawing)) {
    start();
}

QWidget* PitchforkEditionPanel::buildContent() {
    auto* body = new QWidget;
    LayoutGrid* rows = grid(body, 5);
    addRow(rows, 0, "Show Background", "Display the pitchwork background",
           checkBox(QStringLiteral("Show Background"), After::noticeAndRebuild));
    addRow(rows, 1, "Use One Color", "Use only one main color for all levels",
           checkBox(QStringLiteral("Use One Color"), After::noticeAndRebuild));
    const QString medianName = QStringLiteral("Median Line");
    // The colour picker writes into this median line value before notifying. The thickness editor
    // sits beside it at spacing 10.
    const auto median = value<BorderValue>(medianName);
    addRow(rows, 2, "Median Line", "Display the median line",
           row({colorPicker(medianName, median->color, [median](Color c) { median->color = c; }, After::notice),
                thicknessEditor(medianName)},
               10),
           2);
    // A change of opacity redraws through the drawing's updateGraph.
    addRow(rows, 4, "Opacity", "The Pitchfork opacity",
           opacitySlider(QStringLiteral("Opacity"), [this] { pitchfork_->updateGraph(); }));
    return column({UIHelper::buildBox(body), levelSlotsBox("Levels", "The Pitchfork levels")}, 5);
}

}  // namespace zt
