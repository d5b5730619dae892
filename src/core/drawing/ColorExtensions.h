#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

#include "core/drawing/Color.h"

namespace zt {

// A colour in hue (degrees, 0 to 360), saturation and lightness form.
struct HslColor {
    double alpha = 0, hue = 0, saturation = 0, lightness = 0;
    Color toColor() const;
};

// Conversions and derivations of colours.
namespace ColorExtensions {

// "#" and alpha, red, green, blue as two lower-case hexadecimal digits each, every 8-bit value
// being the component × 255 with the fraction dropped: #ffff0000. The form the user context
// stores its colour scheme in.
QString toHexString(const Color& color);
// Reads "#aarrggbb" or "rrggbb" (every "#" removed, either case; six digits are opaque).
// Raises std::invalid_argument for a text that is empty, longer than eight digits or not
// hexadecimal.
Color fromHexString(const QString& text);
// 32-bit ARGB, alpha in the top byte, each 8-bit value the component × 255 rounded to the
// nearest: the form drawing properties store colours in.
std::uint32_t toIntValue(const Color& color);
QColor toQColor(const Color& color);

Color withInvert(const Color& color);
HslColor hsl(const Color& color);
// HSL lightness set to x (clamped to 0..1); hue, saturation and alpha kept.
Color withLightness(const Color& color, double x);
// Each of red, green and blue becomes c + (1 − c) × f; alpha kept, nothing clamped.
Color withBrightness(const Color& color, double f);
// Each of red, green and blue moves 40% of the way to their mean.
Color withDesaturate(const Color& color);
// From this colour (t = 0) to the desaturated other colour (t = 1), components kept in 0..1.
Color blendWithDesaturated(const Color& color, const Color& other, double t);
// withLightness(x) for a dark colour (relative luminance below 0.5), else withLightness(1 − x).
Color withContrast(const Color& color, double x);
// Relative luminance of the sRGB colour (0 black, 1 white).
double computeLuminance(const Color& color);

}  // namespace ColorExtensions

}  // namespace zt
