/*
 * Plane geometry on doubles, with each helper built on the Euclidean distance.
 */
#include "core/math/MathHelper.h"

#include <cmath>

namespace zt::MathHelper {

double distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double distancePointLine(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    // t is the foot of the perpendicular as a fraction along the segment; coincident points give
    // 0/0, so NaN.
    const double t = ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy);
    return distance(px, py, x1 + t * dx, y1 + t * dy);
}

double angleFromLine(double x1, double y1, double x2, double y2) {
    const double length = distance(x1, y1, x2, y2);
    const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
    if (ux != 0) return std::atan2(uy, ux);  // NaN for coincident points
    // Reached only for vertical lines, giving ±π/2 by the sign of uy.
    return uy > 0 ? 1.5707963267948966 : -1.5707963267948966;
}

}  // namespace zt::MathHelper
