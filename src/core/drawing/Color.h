#pragma once

#include <QColor>
#include <cstdint>

namespace zt {

// A colour of four sRGB components, each a double from 0 to 1. Doubles, not 8-bit or 16-bit
// channels, so that derived colours (tints, blends, lightness changes) keep their exact values
// until they are written out.
struct Color {
    double a = 0, r = 0, g = 0, b = 0;

    // From a 32-bit ARGB integer, alpha in the top byte.
    static Color fromArgb32(std::uint32_t argb) {
        return {((argb >> 24) & 0xFF) / 255.0, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                (argb & 0xFF) / 255.0};
    }
    static Color fromQColor(const QColor& c) { return {c.alphaF(), c.redF(), c.greenF(), c.blueF()}; }

    bool operator==(const Color&) const = default;
};

}  // namespace zt
