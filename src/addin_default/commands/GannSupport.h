#pragma once

#include <QPointF>

#include "addin_default/commands/ToolSupport.h"

namespace zt {

// What the Gann tools share: two presses, the second point following the pointer, each handle
// moving its own point, and the hit test of the segments their painters recorded.
namespace GannSupport {

// Pixels within which the pointer is on a segment (exclusive).
inline constexpr double tolerance = 4;

void twoClickCreation(DrawingCommand& command, const SubWindowSnapshot& s, double x, double y);
void followLastPoint(DrawingCommand& command, const SubWindowSnapshot& s, double x, double y);
void moveAnchor(DrawingCommand& command, const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y);
// Queues a repaint of the drawing on its chart; nothing while it is on none.
void repaint(DrawingCommand& command);

// Whether (x, y) lies less than 4 px from the line through a and b and inside the segment's
// bounding box widened by 4 px on every side.
bool nearSegment(double x, double y, QPointF a, QPointF b);

}  // namespace GannSupport

}  // namespace zt
