/*
 * Implements the triangle and quad tools, which share the helpers in the anonymous namespace. Each
 * press goes through `pressPoint` with the corner count, 3 or 4. While placing, the hover makes
 * the newest point follow the mouse. The press that `pressPoint` reports as last calls
 * `finishPolygon`, and later handle drags go through `moveCorner`. Both painters convert the
 * points to pixels and fill and stroke one closed path. They read the lower-case property keys
 * "background", "border" or "line", and "text" that `DrawingCommandRectangle::addShapeProperties`
 * sets up.
 */
#include "addin_default/commands/DrawingCommandPolygons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "addin_default/commands/DrawingCommandRectangle.h"
#include "addin_default/commands/PressCreation.h"
#include "core/drawing/ColorExtensions.h"

namespace zt {

using namespace ToolSupport;

namespace {

// The last press of a polygon: finished, a handle on the last corner, every handle on its point.
void finishPolygon(DrawingCommand& command) {
    // The command is marked done before its handles are placed and before it is stored.
    command.interactionStatus = DrawingCommandInteractionStatus::done;
    // One more handle is appended at (0, 0); `placeAnchors` then gives every handle its real
    // position from the points.
    command.anchorPath().addPoint(0, 0);
    placeAnchors(command);
    command.persist();
}

// A dragged corner handle moves its point; other handles move nothing.
void moveCorner(DrawingCommand& command, const SubWindowSnapshot& s, const AnchorPoint& anchor, double x, double y) {
    // The handle index is used as the point index; -1 or an index past the last point moves
    // nothing.
    const int index = anchorIndex(command, anchor);
    if (index >= 0 && static_cast<size_t>(index) < command.points.size())
        command.points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    // `placeAnchors` runs even when nothing moved, so the handles always match the points.
    placeAnchors(command);
}

QPolygonF pixelsOf(const SubWindowSnapshot& s, const std::vector<DrawingPoint>& points, size_t count) {
    QPolygonF polygon;
    // Takes at most `count` points, and fewer when fewer exist: a quad with three points gives a
    // three-corner polygon.
    for (size_t i = 0; i < count && i < points.size(); ++i) polygon << toPixels(s, points[i]);
    return polygon;
}

// Filled, then outlined with the border's pen (at thickness 0 the thinnest line).
void paintPolygon(QPainter& canvas, const QPolygonF& polygon, const RGBAColorValue& background,
                  const BorderValue& outline) {
    QPainterPath path;
    path.addPolygon(polygon);
    // Closing the path makes the outline run from the last corner back to the first; with two
    // points the polygon is only a segment.
    path.closeSubpath();
    canvas.fillPath(path, ColorExtensions::toQColor(background.color));
    QPen pen = linePen(outline);
    // Mitre joins keep the corners pointed.
    pen.setJoinStyle(Qt::MiterJoin);
    canvas.strokePath(path, pen);
}

// The text along the diagonal of the polygon's bounds, top-left to bottom-right.
void paintDiagonalText(QPainter& canvas, const TextValue& text, const QPolygonF& polygon) {
    // `boundingRect` is axis-aligned, so the diagonal ignores the shape's own slant.
    const QRectF bounds = polygon.boundingRect();
    drawTextAlong(canvas, text, bounds.topLeft(), bounds.bottomRight());
}

}  // namespace

DrawingCommandTriangle::DrawingCommandTriangle() {
    DrawingCommandRectangle::addShapeProperties(*this, QStringLiteral("The rectangle's background color & opacity."),
                                                QStringLiteral("Border"), QStringLiteral("The border's color & style."));
    // Creation starts from a single default point.
    points = {DrawingPoint{}};
}

void DrawingCommandTriangle::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // The third press finishes the triangle.
    if (pressPoint(*this, s, x, y, 3) == PressOutcome::last) finishPolygon(*this);
}

void DrawingCommandTriangle::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress) return;
    // Only the second and third points follow the mouse; with a single point the hover changes
    // nothing.
    if (points.size() == 2 || points.size() == 3) points.back() = pointerPoint(s, x, y);
}

void DrawingCommandTriangle::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    moveCorner(*this, s, anchor, x, y);
}

DrawingCommandQuad::DrawingCommandQuad() {
    DrawingCommandRectangle::addShapeProperties(*this, QStringLiteral("The rectangle's background color & opacity."),
                                                QStringLiteral("Line"), QStringLiteral("The border's color & style."));
    points = {DrawingPoint{}};
}

void DrawingCommandQuad::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    if (pressPoint(*this, s, x, y, 4) == PressOutcome::last) finishPolygon(*this);
}

void DrawingCommandQuad::onHover(const SubWindowSnapshot& s, double x, double y) {
    // With more than one point the newest follows the mouse, so the first point never moves on
    // hover.
    if (points.size() > 1 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points.back() = pointerPoint(s, x, y);
}

void DrawingCommandQuad::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    moveCorner(*this, s, anchor, x, y);
}

void DrawingCommandTrianglePainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                         const SubWindowSnapshot& s) {
    // The three properties are looked up before the point count is checked, so the lookup happens
    // even when nothing is drawn.
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    const auto border = require<BorderValue>(command, QStringLiteral("border"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    const size_t count = command.points.size();
    // A single point draws nothing.
    if (count < 2) return;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF polygon = pixelsOf(s, command.points, 3);
    if (count == 2) {
        // With two points and thickness 0 nothing is drawn; only the filled triangle gets a
        // hairline outline.
        if (border->thickness == 0) return;
        canvas.setPen(linePen(*border));
        drawCrispLine(canvas, polygon[0], polygon[1]);
        return;
    }
    // With three points the full triangle is filled and outlined.
    paintPolygon(canvas, polygon, *background, *border);
    paintDiagonalText(canvas, *text, polygon);
}

void DrawingCommandQuadPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                     const SubWindowSnapshot& s) {
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    const auto line = require<BorderValue>(command, QStringLiteral("line"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    if (command.points.size() < 2) return;
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF polygon = pixelsOf(s, command.points, 4);
    // Whatever points exist are filled and outlined, so two points give a stroked segment and
    // three give a triangle.
    paintPolygon(canvas, polygon, *background, *line);
    // The text is written only once all four corners exist.
    if (polygon.size() == 4) paintDiagonalText(canvas, *text, polygon);
}

}  // namespace zt
