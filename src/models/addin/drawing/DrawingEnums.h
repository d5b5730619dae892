#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

// Whether the user is still placing the points of a drawing.
ZT_ENUM(DrawingCommandInteractionStatus, inprogress, done)

// Which hit test a drawing's anchor path applies.
ZT_ENUM(AnchorPathType, linear, circle, point, custom)

// Whether the pointer is over a drawing (while selection is enabled) or the drawing is selected.
ZT_ENUM(AnchorPathStatus, none, hover, selected)

ZT_ENUM(AnchorPointStatus, none, grabbed)

// How a handle is shown and moved: a square moved freely, or a circle moved along one axis.
ZT_ENUM(AnchorPointType, none, vertical, horizontal)

}  // namespace zt
