/*
 * Builds a ten-shade swatch from one colour. Each channel is floored to an 8-bit integer, then
 * moved towards 255 for a tint or towards 0 for a shade by a fraction with rounding. The result is
 * clamped and scaled back to 0..1. from places these colours in a map keyed 50 to 900, with the
 * unchanged colour at 500.
 */
#include "core/drawing/MaterialColorGenerator.h"

#include <algorithm>
#include <cmath>

#include "core/drawing/ColorExtensions.h"

namespace zt::MaterialColorGenerator {

namespace {

// Flooring makes 1.0 give 255, while 0.999 gives 254, not 255.
int byteOf(double component) { return static_cast<int>(std::floor(component * 255)); }

Color opaque(int r, int g, int b) {
    // Clamping keeps a channel pushed outside 0..255 inside the unit range.
    auto unit = [](int v) { return std::clamp(v, 0, 255) / 255.0; };
    return {1.0, unit(r), unit(g), unit(b)};
}

// std::round takes halves away from zero.
int tintChannel(int v, double f) { return static_cast<int>(std::round(v + (255 - v) * f)); }
// Example: v = 200 and f = 0.1 give 200 − round(20) = 180; the f = 0.4 shade of 200 is 120.
int shadeChannel(int v, double f) { return v - static_cast<int>(std::round(v * f)); }

Color tint(const Color& c, double f) {
    return opaque(tintChannel(byteOf(c.r), f), tintChannel(byteOf(c.g), f), tintChannel(byteOf(c.b), f));
}
Color shade(const Color& c, double f) {
    return opaque(shadeChannel(byteOf(c.r), f), shadeChannel(byteOf(c.g), f), shadeChannel(byteOf(c.b), f));
}

}  // namespace

MaterialColor from(const Color& color) {
    MaterialColor swatch;
    swatch.value = ColorExtensions::toIntValue(color);
    swatch.shades = {{50, tint(color, 0.9)},  {100, tint(color, 0.8)},  {200, tint(color, 0.6)},
                     {300, tint(color, 0.4)}, {400, tint(color, 0.2)},  {500, color},
                     {600, shade(color, 0.1)}, {700, shade(color, 0.2)}, {800, shade(color, 0.3)},
                     {900, shade(color, 0.4)}};
    return swatch;
}

}  // namespace zt::MaterialColorGenerator
