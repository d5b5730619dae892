#pragma once

#include "presentation/widgets/tabbed_view/TabData.h"

#include <QPoint>
#include <QPointer>
#include <functional>

namespace zt {

class TabbedViewController;

// What a dragged tab carries: the controller it comes from and the tab.
struct DraggableData {
    QPointer<TabbedViewController> controller;
    TabDataPtr tab;
};

// The drag settings of one tab.
struct DraggableConfig {
    // Where the pointer sits on the drag image, from where it sat on the tab; unset keeps that.
    std::function<QPoint(const QPoint& pointerOnTab)> dragAnchorStrategy;
    std::function<void()> onDragStarted;
    std::function<void()> onDragCompleted;  // dropped on a target that took it
};

}  // namespace zt
