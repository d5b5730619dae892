#pragma once

// The colour vocabulary of the theming layer: the shared colour type and its derivations, plus
// the few operations the themes add (interpolation and opacity).

#include "core/drawing/Color.h"
#include "core/drawing/ColorExtensions.h"

#include <QColor>
#include <algorithm>
#include <cstdint>

namespace zt {

inline Color colorFromArgb(uint32_t argb) { return Color::fromArgb32(argb); }
inline uint32_t toArgb(const Color& c) { return ColorExtensions::toIntValue(c); }
inline QColor toQColor(const Color& c) { return ColorExtensions::toQColor(c); }
inline bool sameColor(const Color& x, const Color& y) { return x == y; }

using ColorExtensions::blendWithDesaturated;
using ColorExtensions::withBrightness;
using ColorExtensions::withInvert;
using ColorExtensions::withLightness;

// Per-channel interpolation, each channel kept within 0..1.
inline Color lerpColor(const Color& x, const Color& y, double t) {
    auto m = [t](double p, double q) { return std::clamp(p + (q - p) * t, 0.0, 1.0); };
    return {m(x.a, y.a), m(x.r, y.r), m(x.g, y.g), m(x.b, y.b)};
}

inline Color withOpacity(const Color& c, double opacity) { return {std::clamp(opacity, 0.0, 1.0), c.r, c.g, c.b}; }

}  // namespace zt
