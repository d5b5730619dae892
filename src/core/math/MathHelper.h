#pragma once

namespace zt::MathHelper {

// Plane-geometry helpers for hit testing. They never raise: coincident points give NaN.
double distance(double x1, double y1, double x2, double y2);
// Distance from (px, py) to the infinite line through the two points.
double distancePointLine(double px, double py, double x1, double y1, double x2, double y2);
// Direction from the first point to the second, in radians.
double angleFromLine(double x1, double y1, double x2, double y2);

}  // namespace zt::MathHelper
