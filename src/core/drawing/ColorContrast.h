#pragma once

#include <initializer_list>

#include "core/drawing/Color.h"

namespace zt::ColorContrast {

// The contrast ratio of two opaque colours, from 1 (the same luminance) to 21 (black and
// white); text reads well from 4.5 on.
double contrastRatio(const Color& a, const Color& b);

// The first of the candidates that reaches the ratio against the background, else the one of
// them, black and white that contrasts most.
Color legibleOn(const Color& background, std::initializer_list<Color> candidates, double ratio = 4.5);

}  // namespace zt::ColorContrast
