#pragma once

#include "core/enums/EnumInfo.h"
#include "presentation/theming/ThemeColor.h"

#include <cstdint>

namespace zt {

// The ten accent colours the toolbar offers, in its order.
ZT_ENUM(ThemeScheme, purple, orange, green, red, blue, brown, yellow, pink, cyan, pistach)

uint32_t themeSchemeArgb(ThemeScheme scheme);
inline Color themeSchemeColor(ThemeScheme scheme) { return colorFromArgb(themeSchemeArgb(scheme)); }

}  // namespace zt
