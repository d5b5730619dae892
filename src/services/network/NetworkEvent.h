#pragma once

#include "core/enums/EnumInfo.h"

namespace zt {

ZT_ENUM(NetworkEventType, connected, disconnected, communication_errors, slow_network)

// What the network service broadcasts for each change of connectivity or HTTP report.
struct NetworkEvent {
    NetworkEventType type;
};

}  // namespace zt
