#pragma once

#include "presentation/widgets/Icons.h"

#include <functional>
#include <optional>

class QWidget;

namespace zt {

// A small icon button of a tab or of the tabs area's corner. Without an action it is drawn
// disabled. The view builder is honoured in the corner only: the button becomes the view it
// returns (the corner takes it over), or nothing.
struct TabButton {
    IconData icon;
    std::optional<double> iconSize;  // the theme's button icon size when absent
    std::function<void()> onPressed;
    std::function<QWidget*(QWidget* context)> viewBuilder;
};

}  // namespace zt
