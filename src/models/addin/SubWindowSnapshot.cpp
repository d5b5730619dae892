/*
 * Converts between epoch-millisecond times and x pixels through the sub-window's time mapping.
 */
#include "models/addin/SubWindowSnapshot.h"

#include <cmath>

namespace zt {

std::optional<qint64> truncatedTime(double time) {
    // 2^63: the first double beyond the range of a time.
    constexpr double limit = 9223372036854775808.0;
    // Example: with no mapping, x × 0 is NaN when x is infinite, so the result is none instead of
    // an undefined cast.
    if (!std::isfinite(time) || time >= limit || time < -limit) return std::nullopt;
    return static_cast<qint64>(std::trunc(time));
}

double SubWindowSnapshot::computeX(qint64 time) const {
    // Without a mapping the ratio is 0, so the result is infinite or NaN.
    return static_cast<double>(time - leftTime()) / pixelToTimeRatio();
}

qint64 SubWindowSnapshot::computeTime(double x) const {
    const qint64 left = leftTime();
    // Without a controller the left time and the ratio are both 0, so a finite x gives 0.
    return truncatedTime(static_cast<double>(left) + x * pixelToTimeRatio()).value_or(left);
}

}  // namespace zt
