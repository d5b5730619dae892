#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

// The four surfaces a view is painted on; the index selects the registry slot.
ZT_ENUM(PanelThemeLevel, level1, level2, level3, accent)

}  // namespace zt
