/*
 * Picks a price-axis step from the axis height and the shown price range.
 */
#include "presentation/widgets/tradingwidget/utils/HelperFunctions.h"

#include <algorithm>
#include <cmath>

namespace zt {

double HelperFunctions::calculatePriceScale(double height, double high, double low) {
    const double divisions = std::max(std::floor(height / 50), 2.0);
    const double raw = (high - low) / divisions;
    // For example, height 300 and range 100 to 110 give 6 divisions and raw ≈ 1.67, so base 1 and
    // step 2.
    const double exponent = std::floor(std::log(raw) / 2.302585092994046);
    const double base = std::pow(10.0, exponent);
    if (raw < 2 * base) return 2 * base;
    if (raw < 5 * base) return 5 * base;
    return 10 * base;
}

}  // namespace zt
