#pragma once

namespace zt {

// Where the legend of the hovered bar stands, at the top left of the main pane, laid over the
// pane's layers: its text is centred on the middle of the box from (left, top) to (right,
// bottom) and, at its 10-px size, reaches no lower than `reach`. What else the pane writes at
// its top left starts below that, so that the legend never covers it.
struct ChartLegend {
    static constexpr double left = 10;
    static constexpr double top = 10;
    static constexpr double right = 1000;
    static constexpr double bottom = 12;
    static constexpr double reach = 20;
};

}  // namespace zt
