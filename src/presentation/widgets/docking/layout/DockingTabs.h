#pragma once

#include <functional>

#include "presentation/widgets/docking/layout/DockingItem.h"

namespace zt {

struct DockingTabsOptions {
    std::optional<DockingId> id;  // none: an automatic id
    std::optional<bool> maximizable;
    bool maximized = false;
    int selectedIndex = 0;  // the tab shown; may exceed the number of tabs, not negative
    std::optional<double> flex;
    std::optional<double> size;
    std::optional<double> min;
    std::optional<double> max;
};

// Items shown behind tabs, one at a time.
class DockingTabs final : public DockingParentArea, public DropArea {
public:
    // Refuses an empty list, a missing or disposed item and a negative selected index.
    static std::shared_ptr<DockingTabs> create(std::vector<DockingItemPtr> children, const DockingTabsOptions& options = {});

    DockingArea& area() override { return *this; }
    int selectedIndex() const { return selectedIndex_; }
    // Records the tab the user chose, telling nobody (the tabs view does it on a click); a
    // negative index is refused.
    void setSelectedIndex(int index);
    size_t count() const { return children().size(); }
    DockingItemPtr item(size_t i) const { return std::static_pointer_cast<DockingItem>(children()[i]); }

    void forEach(const std::function<void(const DockingItemPtr&)>& action) const;
    // The position of the first item with this id.
    std::optional<int> indexOfItem(const DockingId& id) const;
    // A new tabs area of these items with this area's id, pane settings, flags and selected index.
    std::shared_ptr<DockingTabs> copyOf(std::vector<DockingItemPtr> children) const;

    DockingTabs(std::vector<DockingAreaPtr> children, const DockingTabsOptions& options, PaneSettings pane);

private:
    friend class DockingController;
    friend class DropItem;
    int selectedIndex_;
};

using DockingTabsPtr = std::shared_ptr<DockingTabs>;

}  // namespace zt
