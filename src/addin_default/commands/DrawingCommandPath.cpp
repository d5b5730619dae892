/*
 * Builds and draws a poly-line. Each press fixes the trailing point and appends a copy that hover
 * or drag then moves, adding one handle per press. A double tap drops that copy, moves the last
 * point to the tap and trims the handles to one per point before persisting. The painter strokes
 * the points in order, draws the line's arrows at both ends and puts the text along the last
 * segment.
 */
#include "addin_default/commands/DrawingCommandPath.h"

#include <QPainter>
#include <QPainterPath>

#include "addin_default/commands/DrawingCommandLine.h"

namespace zt {

using namespace ToolSupport;

DrawingCommandPath::DrawingCommandPath() {
    DrawingCommandLine::addLineProperties(*this);
    points = {DrawingPoint{}};
}

void DrawingCommandPath::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress || points.empty()) return;
    associateSubWindow(s);
    setCursor(*this, Qt::CrossCursor);
    points.back() = pointerPoint(s, x, y);
    // After n presses there are n + 1 points.
    points.push_back(points.back());
    anchorPath().addPoint(0, 0);
    updateAnchorPoint();
}

void DrawingCommandPath::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (points.size() > 1 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points.back() = pointerPoint(s, x, y);
}

void DrawingCommandPath::onDoubleTapDown(const SubWindowSnapshot& s, double x, double y) {
    // At least one press is needed; after exactly one, the path keeps a single point, which the
    // painter does not draw.
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress || points.size() < 2) return;
    points.pop_back();
    interactionStatus = DrawingCommandInteractionStatus::done;
    // The double tap's own position replaces the last pressed point.
    points.back() = pointerPoint(s, x, y);
    // A path keeps one handle per point.
    auto& anchors = anchorPath().points;
    while (anchors.size() > points.size()) anchors.pop_back();
    updateAnchorPoint();
    persist();
}

void DrawingCommandPath::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    // A handle beyond the points moves nothing, but the handles are still placed again.
    if (index >= 0 && static_cast<size_t>(index) < points.size())
        points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    updateAnchorPoint();
}

void DrawingCommandPath::updateAnchorPoint() { placeAnchors(*this); }

void DrawingCommandPathPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                     const SubWindowSnapshot& s) {
    const auto line = require<LineValue>(command, QStringLiteral("line"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    const auto& points = command.points;
    if (points.size() < 2) return;
    QPainterPath path(toPixels(s, points[0]));
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(toPixels(s, points[i]));
    const QPen pen = linePen(*line);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // A zero thickness skips only the stroke; the arrows and text below are still drawn.
    if (line->thickness != 0) canvas.strokePath(path, pen);
    const QPointF first = toPixels(s, points[0]), second = toPixels(s, points[1]);
    const QPointF last = toPixels(s, points.back()), beforeLast = toPixels(s, points[points.size() - 2]);
    PainterHelper::drawArrow(canvas, pen, first, second, true, line->startArrowType);
    PainterHelper::drawArrow(canvas, pen, beforeLast, last, false, line->endArrowType);
    drawTextAlong(canvas, *text, beforeLast, last);
}

}  // namespace zt
