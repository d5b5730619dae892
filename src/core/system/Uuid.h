#pragma once

#include <QString>
#include <cstdint>

namespace zt::Uuid {

// A random (version 4) UUID in lower case with hyphens.
QString v4();

// A time-based (version 1) UUID in lower case with hyphens: the time of msSinceEpoch, a random
// clock sequence and a random node id with the multicast bit set, so it carries no hardware
// address and two ids made in the same tick still differ.
QString v1(std::int64_t msSinceEpoch);
// v1 at the current system time.
QString v1();

}  // namespace zt::Uuid
