/*
 * Implements the two-press Fibonacci retracement: its creation, its pointer tracking, its handles
 * and its painting. The second press finishes the drawing and places two handles. Until then,
 * hovering or dragging moves point 1. The painter draws a horizontal line for each level between
 * the two points' x positions. It fills the band from the previous level, places the label on the
 * side chosen by the text alignment, and draws the trend over everything.
 */
#include "addin_default/commands/DrawingCommandFibonacciRetracement.h"

#include "addin_default/commands/PressCreation.h"
#include "addin_default/panels/FibonacciEditionPanel.h"

namespace zt {

using namespace ToolSupport;

void DrawingCommandFibonacciRetracement::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Only the press that pressPoint reports as the last of two finishes the drawing; the other
    // presses end here.
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    interactionStatus = DrawingCommandInteractionStatus::done;
    anchorPath().addPoint(0, 0);
    placeAnchors(*this, 2);
    persist();
}

// onPanUpdate forwards here as well, so a drag moves point 1 just as hovering does.
void DrawingCommandFibonacciRetracement::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[1] = pointerPoint(s, x, y);
}

void DrawingCommandFibonacciRetracement::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x,
                                                            double y) {
    // Only handles 0 and 1 move a point, and the size check keeps a handle from writing past the
    // points that exist. placeAnchors runs in every case so the handles follow.
    const int index = anchorIndex(*this, anchor);
    if ((index == 0 || index == 1) && static_cast<size_t>(index) < points.size())
        points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    placeAnchors(*this, 2);
}

std::shared_ptr<EditionPanelFactory> DrawingCommandFibonacciRetracement::getCustomEditionPanel() {
    return editionPanelFactory<FibonacciRetracementEditionPanel>(*this);
}

void DrawingCommandFibonacciRetracementPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                                     const SubWindowSnapshot& s) {
    if (command.points.size() < 2) return;
    const FibonacciPaint paint(command);
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    // Right alignment puts the labels right of point 1, left-aligned; any other alignment puts
    // them left of point 0, right-aligned. Each label box is 500 px wide.
    const bool right = paint.textStyle->alignH == TextHAlignValue::right;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // The first band starts at point 0's height, so a level of 0 fills nothing.
    double previous = p0.y();
    for (const LevelSlots::Level& level : paint.levels) {
        // Example: p0.y = 400 and p1.y = 100 at level 0.382 give y = 400 + (-300 × 0.382) = 285.4.
        const double y = p0.y() + (p1.y() - p0.y()) * level.value;
        paint.fillBand(canvas, QPolygonF(QRectF(QPointF(p0.x(), previous), QPointF(p1.x(), y))), level);
        paint.drawLevelLine(canvas, {p0.x(), y}, {p1.x(), y}, level);
        const QString text = paint.label(level, s.computePrice(y));
        if (right) paint.drawLabel(canvas, text, level, TextHAlignValue::left, p1.x() + 10, p1.x() + 510, y);
        else paint.drawLabel(canvas, text, level, TextHAlignValue::right, p0.x() - 500, p0.x() - 10, y);
        previous = y;
    }
    paint.drawTrend(canvas, p0, p1);
}

}  // namespace zt
