#pragma once

#include <cstdint>
#include <map>

#include "core/drawing/Color.h"

namespace zt {

// A swatch of ten shades keyed 50 to 900 around one primary colour (key 500).
struct MaterialColor {
    std::uint32_t value = 0;  // the primary colour as ARGB
    std::map<int, Color> shades;

    // The shade of a key (50, 100, ..., 900); raises std::out_of_range for another key.
    const Color& operator[](int key) const { return shades.at(key); }
};

namespace MaterialColorGenerator {

// Tints (towards white) for 50 to 400, the colour itself for 500, shades (towards black) for
// 600 to 900, computed on the 8-bit channels; tints and shades are opaque.
MaterialColor from(const Color& color);

}  // namespace MaterialColorGenerator

}  // namespace zt
