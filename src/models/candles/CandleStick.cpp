/*
 * Merges a live bar into the newest bar, with maximum and minimum helpers that let not-a-number
 * spread through the high and low.
 */
#include "models/candles/CandleStick.h"

#include <cmath>
#include <limits>

namespace zt {

namespace {
// Every comparison with NaN is false, so without this check a NaN in a would yield b while a NaN
// in b would yield NaN; the check gives NaN in either order.
double larger(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return a > b ? a : b;
}
double smaller(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    return a < b ? a : b;
}
}  // namespace

CandleStick CandleStick::merge(const CandleStick& a, const CandleStick& b) {
    // The optional's test is for presence, not zero: a present live volume of 0 still replaces a's
    // volume.
    return CandleStick{a.time, false, a.open, b.close, larger(a.high, b.high), smaller(a.low, b.low),
                       b.volume ? b.volume : a.volume};
}

}  // namespace zt
