#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

// Horizontal and vertical alignment of a text in a box or along a line.
ZT_ENUM(TextHAlignValue, left, center, right)
ZT_ENUM(TextVAlignValue, top, middle, bottom)

// Arrow heads of a line: one for each end.
ZT_ENUM(ArrowType, none, straight, full, dot)

}  // namespace zt
