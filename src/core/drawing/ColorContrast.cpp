/*
 * Contrast ratios of colours from their relative luminance, and a text colour chosen by that
 * ratio.
 */
#include "core/drawing/ColorContrast.h"

#include <algorithm>

#include "core/drawing/ColorExtensions.h"

namespace zt::ColorContrast {

double contrastRatio(const Color& a, const Color& b) {
    const double la = ColorExtensions::computeLuminance(a), lb = ColorExtensions::computeLuminance(b);
    // Black against white gives (1 + 0.05) / (0 + 0.05) = 21, in either argument order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color legibleOn(const Color& background, std::initializer_list<Color> candidates, double ratio) {
    for (const Color& candidate : candidates)
        if (contrastRatio(candidate, background) >= ratio) return candidate;
    // Opaque black is the starting choice, so only a candidate contrasting more replaces it.
    Color best{1, 0, 0, 0};
    for (const Color& candidate : candidates)
        if (contrastRatio(candidate, background) > contrastRatio(best, background)) best = candidate;
    const Color white{1, 1, 1, 1};
    return contrastRatio(white, background) > contrastRatio(best, background) ? white : best;
}

}  // namespace zt::ColorContrast
