#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

// Whose folder a document lives in: the signed-in user's ("local" when signed out) or the
// folder shared by all users ("local").
ZT_ENUM(LocalStorageType, perUser, allUsers)

}  // namespace zt
