#pragma once

namespace zt {

// How a tab is drawn: the controller's selected tab, the tab under the pointer, or neither.
// Selected wins over highlighted.
enum class TabStatus { selected, highlighted, normal };

}  // namespace zt
