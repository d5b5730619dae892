/*
 * Block arrow tool. Placement works like the plain arrow: two presses, with the tip following the
 * pointer in between. The painter builds the outline in the arrow's own frame, lying along the x
 * axis from the origin. It then translates to the tail and rotates by the shaft's angle. Finally
 * it fills the outline with the background colour and strokes it with the arrow pen.
 */
#include "addin_default/commands/DrawingCommandArrowMark.h"

#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "addin_default/commands/PressCreation.h"
#include "core/drawing/ColorExtensions.h"

namespace zt {

using namespace ToolSupport;

DrawingCommandArrowMark::DrawingCommandArrowMark() {
    addProperty(QStringLiteral("Arrow"), std::make_shared<BorderValue>(1, blue()), PropertyGroup::style,
                QStringLiteral("Color & style of the arrow."));
    addProperty(QStringLiteral("Background"), std::make_shared<RGBAColorValue>(blue()), PropertyGroup::style,
                QStringLiteral("Background color of the arrow."));
    points = {DrawingPoint{}};
}

void DrawingCommandArrowMark::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    interactionStatus = DrawingCommandInteractionStatus::done;
    anchorPath().addPoint(points[1].time, points[1].price);
    persist();
}

void DrawingCommandArrowMark::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress || points.size() < 2) return;
    points[1] = pointerPoint(s, x, y);
    placeAnchors(*this);
}

void DrawingCommandArrowMark::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    if (index < 0 || static_cast<size_t>(index) >= points.size()) return;
    points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    placeAnchors(*this);
}

QPainterPath DrawingCommandArrowMarkPainter::outline(double L) {
    // The sizes grow with L until they hit their caps. L = 100 gives s 15, a 40 and b 40; L = 50
    // gives s 7.5, a 20 and b 25.
    const double s = std::min(0.15 * L, 20.0);
    const double a = std::min(0.4 * L, 40.0);
    const double b = std::min(0.5 * L, 40.0);
    // Arcs of radius 2, counter-clockwise on screen: Qt's positive sweep.
    QPainterPath path(QPointF(2, -2));
    path.arcTo(QRectF(0, -2, 4, 4), 90, 180);  // the rounded tail, through (0, 0) to (2, 2)
    // The lower edge of the shaft runs to the base of the head at x = L - a. It then steps out to
    // half the head's width.
    path.lineTo(L - a, s / 2);
    path.lineTo(L - a, b / 2);
    path.lineTo(L - 2, 2);
    path.arcTo(QRectF(L - 4, -2, 4, 4), -90, 180);  // the rounded tip, to (L - 2, -2)
    // The upper side mirrors the lower one, back from the tip to the tail.
    path.lineTo(L - a, -b / 2);
    path.lineTo(L - a, -s / 2);
    path.lineTo(2, -2);
    path.closeSubpath();
    return path;
}

void DrawingCommandArrowMarkPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                          const SubWindowSnapshot& s) {
    const auto arrow = require<BorderValue>(command, QStringLiteral("arrow"));
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    if (command.points.size() < 2) return;
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    // The length is measured in pixels after conversion, so the proportions follow the size on
    // screen.
    const double length = QLineF(p0, p1).length();
    const double theta = std::atan2(p1.y() - p0.y(), p1.x() - p0.x());
    // The save and restore undo the translate and rotate for later painters.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.translate(p0);
    // QPainter::rotate takes degrees, while atan2 gives radians.
    canvas.rotate(theta * 180 / std::numbers::pi);
    const QPainterPath path = outline(length);
    canvas.fillPath(path, ColorExtensions::toQColor(background->color));
    QPen pen = linePen(*arrow);  // at thickness 0 the thinnest line
    // Round joins soften the corners where the head meets the shaft.
    pen.setJoinStyle(Qt::RoundJoin);
    canvas.strokePath(path, pen);
    canvas.restore();
}

}  // namespace zt
