/*
 * Shared creation and editing for two-point Gann tools. twoClickCreation places the points,
 * followLastPoint moves the second point between presses, and moveAnchor edits a placed point
 * through its handle; each then re-places the handles or asks the chart for a repaint. nearSegment
 * is the hit test the tools run on the segments their painters recorded.
 */
#include "addin_default/commands/GannSupport.h"

#include <algorithm>

#include "core/math/MathHelper.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt::GannSupport {

using namespace ToolSupport;

void twoClickCreation(DrawingCommand& command, const SubWindowSnapshot& s, double x, double y) {
    if (command.interactionStatus == DrawingCommandInteractionStatus::done) return;
    command.associateSubWindow(s);
    setCursor(command, Qt::CrossCursor);
    auto& points = command.points;
    // The first press expects one point: it fixes that point, copies it as the band and adds the
    // first handle. A drawing with no point, or with more than two, is left as it is.
    if (points.size() == 1) {
        points[0] = pointerPoint(s, x, y);
        points.push_back(points[0]);
        command.anchorPath().addPoint(points[0].time, points[0].price);
        repaint(command);
    } else if (points.size() == 2) {
        // The second press fixes the band, finishes the drawing, adds the second handle and saves
        // it.
        points[1] = pointerPoint(s, x, y);
        command.interactionStatus = DrawingCommandInteractionStatus::done;
        command.anchorPath().addPoint(points[1].time, points[1].price);
        repaint(command);
        command.persist();
    }
}

void followLastPoint(DrawingCommand& command, const SubWindowSnapshot& s, double x, double y) {
    if (command.interactionStatus != DrawingCommandInteractionStatus::inprogress || command.points.empty()) return;
    command.points.back() = pointerPoint(s, x, y);
    // placeAnchors stops at the number of handles, so before the second press only the first
    // handle is set.
    placeAnchors(command);
    repaint(command);
}

void moveAnchor(DrawingCommand& command, const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(command, anchor);
    // Handle i moves point i; a handle that is not found gives -1 and changes nothing.
    if (index < 0 || static_cast<size_t>(index) >= command.points.size()) return;
    command.points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    placeAnchors(command);
}

void repaint(DrawingCommand& command) {
    if (const auto chart = command.snapshot())
        chart->executeAction({DrawingCommandActionType::repaint, command.shared_from_this()});
}

bool nearSegment(double x, double y, QPointF a, QPointF b) {
    const double d = MathHelper::distancePointLine(x, y, a.x(), a.y(), b.x(), b.y());
    // The negated less-than makes a NaN distance fail too; the box check then cuts the infinite
    // line down to the segment's extent.
    if (!(d < tolerance)) return false;
    return x >= std::min(a.x(), b.x()) - tolerance && x <= std::max(a.x(), b.x()) + tolerance &&
           y >= std::min(a.y(), b.y()) - tolerance && y <= std::max(a.y(), b.y()) + tolerance;
}

}  // namespace zt::GannSupport
