#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

// Calendar units from finest to coarsest; units compare by this order.
ZT_ENUM(DateTimeUnit, minute, hour, day, week, month, quarter, year)

}  // namespace zt
