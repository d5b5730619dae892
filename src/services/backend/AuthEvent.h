#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

ZT_ENUM(AuthEventType, connected, disconnected, avatarChanged)

// A change of the signed-in state, announced to the application controller.
struct AuthEvent {
    AuthEventType type;
};

}  // namespace zt
