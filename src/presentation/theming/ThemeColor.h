#pragma once

// Colour helpers of the theming layer.
// TEMPORARY stand-in until the shared colour type of core/drawing is merged; replaced then.

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zt {

struct Color {
    double a = 0, r = 0, g = 0, b = 0;
};

inline Color colorFromArgb(uint32_t argb) {
    return {((argb >> 24) & 0xFF) / 255.0, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
            (argb & 0xFF) / 255.0};
}

inline uint32_t toArgb(const Color& c) {
    auto ch = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return (ch(c.a) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

inline QColor toQColor(const Color& c) { return QColor::fromRgba(toArgb(c)); }

inline bool sameColor(const Color& x, const Color& y) {
    return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
}

inline Color lerpColor(const Color& x, const Color& y, double t) {
    auto m = [t](double p, double q) { return std::clamp(p + (q - p) * t, 0.0, 1.0); };
    return {m(x.a, y.a), m(x.r, y.r), m(x.g, y.g), m(x.b, y.b)};
}

inline Color withOpacity(const Color& c, double opacity) { return {std::clamp(opacity, 0.0, 1.0), c.r, c.g, c.b}; }

inline Color withInvert(const Color& c) { return {c.a, 1 - c.r, 1 - c.g, 1 - c.b}; }

inline Color withBrightness(const Color& c, double f) {
    return {c.a, c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f};
}

inline Color withDesaturate(const Color& c) {
    const double m = (c.r + c.g + c.b) / 3;
    return {c.a, 0.6 * c.r + 0.4 * m, 0.6 * c.g + 0.4 * m, 0.6 * c.b + 0.4 * m};
}

inline Color blendWithDesaturated(const Color& c, const Color& other, double t) {
    return lerpColor(c, withDesaturate(other), t);
}

inline Color withLightness(const Color& c, double lightness) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const double l0 = (mx + mn) / 2, d = mx - mn;
    double h = 0, s = 0;
    if (d > 0) {
        s = d / (1 - std::abs(2 * l0 - 1));
        if (mx == c.r) h = 60 * std::fmod((c.g - c.b) / d, 6);
        else if (mx == c.g) h = 60 * ((c.b - c.r) / d + 2);
        else h = 60 * ((c.r - c.g) / d + 4);
        if (h < 0) h += 360;
    }
    const double l = std::clamp(lightness, 0.0, 1.0);
    const double chroma = (1 - std::abs(2 * l - 1)) * s;
    const double sec = h / 60;
    const double x = chroma * (1 - std::abs(std::fmod(sec, 2) - 1));
    const double m = l - chroma / 2;
    double r = 0, g = 0, b = 0;
    if (sec < 1) r = chroma, g = x;
    else if (sec < 2) r = x, g = chroma;
    else if (sec < 3) g = chroma, b = x;
    else if (sec < 4) g = x, b = chroma;
    else if (sec < 5) r = x, b = chroma;
    else r = chroma, b = x;
    return {c.a, r + m, g + m, b + m};
}

}  // namespace zt
