#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

// Where a tour step's tooltip stands beside its target; text form "TooltipPosition.top".
ZT_ENUM(TooltipPosition, top, bottom, top_left, top_right, bottom_left, bottom_right)

}  // namespace zt
