#pragma once

class QPainter;

namespace zt {

// One layer of a sub-window's stack: painted by the sub-window, in the sub-window's drawing
// area coordinates, over the layers below it. A layer never asks for a repaint by itself.
class ChartLayer {
public:
    virtual ~ChartLayer() = default;
    virtual void paint(QPainter& painter) = 0;
};

}  // namespace zt
