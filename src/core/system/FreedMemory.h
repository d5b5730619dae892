#pragma once

namespace zt {

// Keeps memory the process frees for its next allocations instead of handing it back to the
// system at once: buffers of a few hundred kilobytes made and freed many times a second (a live
// chart's indicator runs) then cost no page faults. Called once at start-up, before threads start.
void keepFreedMemory();

}  // namespace zt
