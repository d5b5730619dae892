/*
 * Converts colours between the double-component Color, HSL, hexadecimal text, 32-bit ARGB and
 * QColor, and derives new colours from them. Lightness and contrast changes go through hsl and
 * HslColor::toColor and back, and luminance follows the sRGB relative-luminance formula that
 * ColorContrast builds on.
 */
#include "core/drawing/ColorExtensions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zt {

namespace {

// Drops the fraction and clamps, so 0.5 gives 127 and 1.2 gives 255.
int truncatedByte(double component) { return std::clamp(static_cast<int>(std::floor(component * 255)), 0, 255); }
// Rounds instead, so 0.5 gives 128: a colour's hex text and integer value can differ by one per
// channel.
std::uint32_t roundedByte(double component) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(component * 255), 0L, 255L));
}

// Remainder with the sign of the divisor, as hue arithmetic needs.
double floorMod(double a, double b) { return a - b * std::floor(a / b); }

}  // namespace

Color HslColor::toColor() const {
    const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
    const double h = hue / 60;
    // Hue 120, saturation 1, lightness 0.5: chroma 1, h 2, secondary 0, match 0, so the branch for
    // h below 3 gives pure green.
    const double secondary = chroma * (1 - std::fabs(floorMod(h, 2) - 1));
    const double match = lightness - chroma / 2;
    double r = 0, g = 0, b = 0;
    // A hue of 360 gives h 6, which the last branch turns into the same red as hue 0.
    if (h < 1) r = chroma, g = secondary;
    else if (h < 2) r = secondary, g = chroma;
    else if (h < 3) g = chroma, b = secondary;
    else if (h < 4) g = secondary, b = chroma;
    else if (h < 5) r = secondary, b = chroma;
    else r = chroma, b = secondary;
    return {alpha, r + match, g + match, b + match};
}

namespace ColorExtensions {

QString toHexString(const Color& c) {
    QString out = QStringLiteral("#");
    for (double component : {c.a, c.r, c.g, c.b}) out += QStringLiteral("%1").arg(truncatedByte(component), 2, 16, QLatin1Char('0'));
    return out;
}

Color fromHexString(const QString& text) {
    QString digits = text;
    digits.remove('#');
    const bool hex = std::all_of(digits.begin(), digits.end(), [](QChar ch) { return std::isxdigit(ch.unicode()) && ch.unicode() < 128; });
    if (digits.isEmpty() || digits.size() > 8 || !hex)
        throw std::invalid_argument("Invalid colour text: " + text.toStdString());
    // Six digits get an opaque alpha byte in front; other lengths are read as they stand.
    if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
    return Color::fromArgb32(digits.toUInt(nullptr, 16));
}

std::uint32_t toIntValue(const Color& c) {
    return (roundedByte(c.a) << 24) | (roundedByte(c.r) << 16) | (roundedByte(c.g) << 8) | roundedByte(c.b);
}

QColor toQColor(const Color& c) {
    auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(unit(c.r)), static_cast<float>(unit(c.g)), static_cast<float>(unit(c.b)),
                            static_cast<float>(unit(c.a)));
}

Color withInvert(const Color& c) { return {c.a, 1 - c.r, 1 - c.g, 1 - c.b}; }

HslColor hsl(const Color& c) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const double delta = mx - mn;
    double hue = 0;
    if (mx != 0 && delta != 0) {
        // floorMod keeps the red sector's hue in 0..360: r 1, g 0, b 0.5 gives −0.5, then 5.5, so
        // 330 degrees.
        if (mx == c.r) hue = 60 * floorMod((c.g - c.b) / delta, 6);
        else if (mx == c.g) hue = 60 * ((c.b - c.r) / delta + 2);
        else hue = 60 * ((c.r - c.g) / delta + 4);
    }
    const double lightness = (mx + mn) / 2;
    // At lightness 1 the divisor is 0, so saturation is set to 0; at lightness 0 it is 0 / 0, a
    // NaN the next line turns into 0.
    const double saturation =
        lightness == 1 ? 0 : std::clamp(delta / (1 - std::fabs(2 * lightness - 1)), 0.0, 1.0);
    return {c.a, std::isnan(hue) ? 0 : hue, std::isnan(saturation) ? 0 : saturation, lightness};
}

Color withLightness(const Color& c, double x) {
    HslColor h = hsl(c);
    h.lightness = std::clamp(x, 0.0, 1.0);
    return h.toColor();
}

Color withBrightness(const Color& c, double f) {
    // f 0.5 turns a component of 0.2 into 0.6; f 1 gives white and a negative f darkens.
    return {c.a, c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f};
}

Color withDesaturate(const Color& c) {
    const double m = (c.r + c.g + c.b) / 3;
    // Pure red becomes 0.733, 0.133, 0.133, the mean being one third.
    return {c.a, 0.6 * c.r + 0.4 * m, 0.6 * c.g + 0.4 * m, 0.6 * c.b + 0.4 * m};
}

Color blendWithDesaturated(const Color& c, const Color& other, double t) {
    const Color d = withDesaturate(other);
    auto lerp = [t](double p, double q) { return std::clamp(p + (q - p) * t, 0.0, 1.0); };
    return {lerp(c.a, d.a), lerp(c.r, d.r), lerp(c.g, d.g), lerp(c.b, d.b)};
}

double computeLuminance(const Color& c) {
    // Alpha is ignored; components are linearised with the sRGB curve before weighting.
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

Color withContrast(const Color& c, double x) {
    return computeLuminance(c) < 0.5 ? withLightness(c, x) : withLightness(c, 1 - x);
}

}  // namespace ColorExtensions

}  // namespace zt
