#pragma once

#include <cstddef>

#include "addin_default/commands/ToolSupport.h"

namespace zt {

// What a press did to a tool placed by a fixed number of presses.
enum class PressOutcome {
    ignored,  // the tool is finished, or holds a count of points it does not expect
    placed,   // a press before the last: the band point fixed, a new band and a handle added
    last,     // the last press: the last point fixed; the tool finishes itself
};

// The presses shared by the tools placed by `count` presses: a press on a finished tool is
// ignored; otherwise the tool is bound to the sub-window and shows the precise cursor. Before
// the last press, the newest point (the band) takes the pointer, a copy of it becomes the new
// band and a handle is added at it; at the last press only the last point takes the pointer.
PressOutcome pressPoint(DrawingCommand& command, const SubWindowSnapshot& s, double x, double y, size_t count);

}  // namespace zt
