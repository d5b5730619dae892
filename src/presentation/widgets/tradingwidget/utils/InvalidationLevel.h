#pragma once

#include <algorithm>

namespace zt {

// What a change asks a pane to repaint, from least to most:
// cursor: only the layers that follow the pointer (drawings, orders, cross-hair) over the kept
//   picture of the others;
// light: every layer again, from the pane's current view;
// full: the pane's view (visible bars, price range, snapshot) computed again, then every layer.
enum class InvalidationLevel { none = 0, cursor = 1, light = 2, full = 3 };

inline InvalidationLevel mostOf(InvalidationLevel a, InvalidationLevel b) { return std::max(a, b); }

}  // namespace zt
