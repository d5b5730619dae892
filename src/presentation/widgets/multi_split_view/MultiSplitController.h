#pragma once

#include <vector>

#include "presentation/widgets/docking/layout/DockingId.h"
#include "presentation/widgets/docking/layout/PaneSettings.h"

namespace zt {

// One pane of a split view: its id and its weight or fixed length with their limits.
struct MultiSplitPane {
    DockingId id;
    PaneSettings settings;
};

// The panes of a split view, laid out along one axis. Sized panes take their size and flex panes
// share what remains by weight, each within its limits; the last pane then stretches or shrinks
// to fill the length exactly, and panes left below their minimum get it back, first to last (what
// runs past the end is clipped by the view). A divider drag moves length between the divider's
// two neighbours within their limits and writes it back: the new size of a sized pane, and for
// every flex pane a weight equal to its length, so each share follows its length.
class MultiSplitController {
public:
    // Raises DockingStateError for two panes of the same id.
    explicit MultiSplitController(std::vector<MultiSplitPane> panes = {});

    const std::vector<MultiSplitPane>& panes() const { return panes_; }
    size_t count() const { return panes_.size(); }

    // The length of each pane in a view of this length with dividers of this thickness. A floor
    // given for a pane (what its view needs to show whole) raises that pane's minimum.
    std::vector<double> lengths(double length, double dividerThickness, const std::vector<double>& floors = {}) const;

    // Moves the divider after pane `divider` by delta pixels (positive: towards the end) in a view
    // of this length; returns the distance it moved.
    double moveDivider(size_t divider, double delta, double length, double dividerThickness,
                       const std::vector<double>& floors = {});

private:
    std::vector<MultiSplitPane> panes_;
};

}  // namespace zt
