/*
 * Full-span horizontal and vertical line tools and their painters. Each tool holds one point, set
 * and finished by a single press. After that, hover and pan only move the anchor along the line:
 * time for the horizontal tool, price for the vertical one. Anchor drags move the point itself.
 * Hit testing measures only the distance across the line, so the tool is hit anywhere along it.
 * The vertical class reuses the horizontal constructor and its press and drag handling, overriding
 * only hover and hit testing. Both painters share drawAcross.
 */
#include "addin_default/commands/DrawingCommandLineHorizontal.h"

#include <QPainter>
#include <cmath>

namespace zt {

using namespace ToolSupport;

namespace {
// A point read back from its time and price may map a hair off its pixel.
constexpr double hitSlack = 1e-3;
}  // namespace

DrawingCommandLineHorizontal::DrawingCommandLineHorizontal() {
    anchorPath().type = AnchorPathType::custom;
    addProperty(QStringLiteral("Line"), std::make_shared<BorderValue>(1, blue()), PropertyGroup::style,
                QString::fromLatin1(lineDescription));
    addProperty(QStringLiteral("Text"), defaultText(), PropertyGroup::style, QString::fromLatin1(textDescription));
    points = {DrawingPoint{}};
}

void DrawingCommandLineHorizontal::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // A press once the tool is done, or with other than one point, is ignored. One press both
    // places the line and finishes it.
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress || points.size() != 1) return;
    associateSubWindow(s);
    setCursor(*this, Qt::CrossCursor);
    points[0] = pointerPoint(s, x, y);
    interactionStatus = DrawingCommandInteractionStatus::done;
    anchorPath().addPoint(0, 0);
    updateAnchorPoint();
    persist();
}

void DrawingCommandLineHorizontal::onHover(const SubWindowSnapshot& s, double x, double) {
    auto& anchors = anchorPath().points;
    // Only the anchor's time follows the mouse, so the handle slides along the line while the
    // stored point, and so the line, stay put.
    if (!anchors.empty()) anchors[0]->time = s.computeTime(x);
}

void DrawingCommandLineHorizontal::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x,
                                                      double y) {
    // Only anchor 0 moves the point, to both the pointer's time and price. The anchors are
    // re-placed even when another index comes back.
    if (anchorIndex(*this, anchor) == 0 && !points.empty()) points[0] = pointerPoint(s, x, y);
    updateAnchorPoint();
}

void DrawingCommandLineHorizontal::updateAnchorPoint() { placeAnchors(*this, 1); }

bool DrawingCommandLineHorizontal::isPathSelectedAt(const SubWindowSnapshot& s, double, double y) {
    if (points.empty()) return false;
    const double distance = std::fabs(s.computeY(points[0].price) - y);
    return distance <= AnchorPath::tolerance + hitSlack;  // false for a distance that is not a number
}

void DrawingCommandLineVertical::onHover(const SubWindowSnapshot& s, double, double y) {
    auto& anchors = anchorPath().points;
    // The vertical mirror of hover: the anchor takes the pointer's price, so the handle slides up
    // and down the line at a fixed time.
    if (!anchors.empty()) anchors[0]->price = s.computePrice(y);
}

bool DrawingCommandLineVertical::isPathSelectedAt(const SubWindowSnapshot& s, double x, double) {
    if (points.empty()) return false;
    // Only the horizontal distance counts. A NaN distance from an unmappable time compares false,
    // so it never hits.
    const double distance = std::fabs(s.computeX(points[0].time) - x);
    return distance <= AnchorPath::tolerance + hitSlack;
}

namespace {

// The text of a line across the clip, and the line itself unless its thickness is 0.
void drawAcross(DrawingCommand& command, QPainter& canvas, QPointF from, QPointF to) {
    // Both painters read the same "line" and "text" values, so both tools must carry these
    // properties.
    const auto line = require<BorderValue>(command, QStringLiteral("line"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Thickness 0 skips only the stroke. The text is still laid along the full span.
    if (line->thickness != 0) {
        canvas.setPen(linePen(*line));
        drawCrispLine(canvas, from, to);
    }
    drawTextAlong(canvas, *text, from, to);
}

}  // namespace

void DrawingCommandLineHorizontalPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                               const SubWindowSnapshot& s) {
    if (command.points.empty()) return;
    const double y = s.computeY(command.points[0].price);
    if (!std::isfinite(y)) return;  // unset: above the pane
    // The line spans from x 0 to the clip's width when the canvas clips, else to the sub-window
    // width. For example, a clip 800 px wide gives a line from (0, y) to (800, y).
    const double w = canvas.hasClipping() ? canvas.clipBoundingRect().width() : s.width;
    drawAcross(command, canvas, QPointF(0, y), QPointF(w, y));
}

void DrawingCommandLineVerticalPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                             const SubWindowSnapshot& s) {
    // Unlike the horizontal painter, a default point is caught before it is mapped, so nothing is
    // drawn before the press.
    if (command.points.empty() || command.points[0] == DrawingPoint{}) return;
    const double x = s.computeX(command.points[0].time);
    if (!std::isfinite(x)) return;
    // The height comes from the clip when the canvas clips, else from the sub-window's maxHeight.
    const double h = canvas.hasClipping() ? canvas.clipBoundingRect().height() : s.maxHeight;
    drawAcross(command, canvas, QPointF(x, 0), QPointF(x, h));
}

}  // namespace zt
