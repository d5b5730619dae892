/*
 * Arrow tool. The command collects the tail and tip with two presses, and the tip follows the
 * pointer between them. Afterwards each end can be moved by its anchor. The painter converts both
 * points to pixels, strokes the shaft, and then adds an open head made of two wings at the tip.
 */
#include "addin_default/commands/DrawingCommandArrow.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "addin_default/commands/PressCreation.h"

namespace zt {

using namespace ToolSupport;

DrawingCommandArrow::DrawingCommandArrow() {
    addProperty(QStringLiteral("Arrow"), std::make_shared<BorderValue>(1, blue()), PropertyGroup::style,
                QStringLiteral("Color & style of the arrow."));
    // One empty point to start with; the presses fill it and add the tip.
    points = {DrawingPoint{}};
}

void DrawingCommandArrow::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    interactionStatus = DrawingCommandInteractionStatus::done;
    // Only the press that pressPoint reports as the last of two finishes the arrow and adds the
    // tip's anchor.
    anchorPath().addPoint(points[1].time, points[1].price);
    persist();
}

void DrawingCommandArrow::onHover(const SubWindowSnapshot& s, double x, double y) {
    // Hovering before the first press or after completion leaves the points alone.
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress || points.size() < 2) return;
    points[1] = pointerPoint(s, x, y);
    updateAnchorPoint();
}

void DrawingCommandArrow::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    // A negative or out-of-range index leaves the points unchanged.
    if (index < 0 || static_cast<size_t>(index) >= points.size()) return;
    points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    updateAnchorPoint();
}

void DrawingCommandArrow::updateAnchorPoint() { placeAnchors(*this); }

void DrawingCommandArrowPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                      const SubWindowSnapshot& s) {
    const auto arrow = require<BorderValue>(command, QStringLiteral("arrow"));
    if (command.points.size() < 2) return;
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    // Used also at thickness 0: the thinnest line.
    const QPen pen = linePen(*arrow);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(pen);
    drawCrispLine(canvas, p0, p1);
    // The shaft's direction from tail to tip, in screen coordinates where y grows downward.
    const double theta = std::atan2(p1.y() - p0.y(), p1.x() - p0.x());
    const double wing = std::numbers::pi / 6;
    QPainterPath head(p1);
    // Each wing runs back from the tip along theta rotated by 30 degrees. For a rightward arrow
    // (theta 0), the wings end 8.66 pixels left of the tip and 5 pixels below and above it.
    head.lineTo(p1 - wingLength * QPointF(std::cos(theta - wing), std::sin(theta - wing)));
    // The second wing starts again from the tip, so the wing ends are not joined and the head
    // stays open.
    head.moveTo(p1);
    head.lineTo(p1 - wingLength * QPointF(std::cos(theta + wing), std::sin(theta + wing)));
    canvas.strokePath(head, pen);
}

}  // namespace zt
