/*
 * Handles one press of a tool placed by a fixed number of presses, adding one band point each time
 * until the last press. Example with count 2: a tool with one point gives placed and gains a
 * second point and a handle. A tool with two points gives last and adds no handle, which the
 * caller must do.
 */
#include "addin_default/commands/PressCreation.h"

namespace zt {

PressOutcome pressPoint(DrawingCommand& command, const SubWindowSnapshot& s, double x, double y, size_t count) {
    if (command.interactionStatus != DrawingCommandInteractionStatus::inprogress) return PressOutcome::ignored;
    command.associateSubWindow(s);
    ToolSupport::setCursor(command, Qt::CrossCursor);
    auto& points = command.points;
    const size_t k = points.size();
    if (k == 0 || k > count) return PressOutcome::ignored;
    points[k - 1] = ToolSupport::pointerPoint(s, x, y);
    if (k == count) return PressOutcome::last;
    points.push_back(points[k - 1]);
    command.anchorPath().addPoint(points[k - 1].time, points[k - 1].price);
    return PressOutcome::placed;
}

}  // namespace zt
