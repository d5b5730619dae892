/*
 * Builds tabs areas of items and keeps their selected index from being negative; the index is
 * never checked against the number of tabs. Both create and copyOf pass their items through areas.
 * That function refuses an empty list and widens the items to plain areas for the parent
 * constructor.
 */
#include "presentation/widgets/docking/layout/DockingTabs.h"

#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {

namespace {

std::vector<DockingAreaPtr> areas(std::vector<DockingItemPtr> items) {
    if (items.empty()) throw DockingArgumentError(QStringLiteral("DockingTabs cannot be empty"));
    // The items are moved out of the vector into area pointers, with no copy of the shared
    // pointers.
    return {std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())};
}

}  // namespace

DockingTabs::DockingTabs(std::vector<DockingAreaPtr> children, const DockingTabsOptions& o, PaneSettings pane)
    : DockingParentArea(DockingAreaKind::tabs, o.id, pane, std::move(children)),
      DropArea(o.maximizable, o.maximized),
      selectedIndex_(o.selectedIndex) {
    // Checked here as well as in setSelectedIndex, so neither create nor copyOf can make a tabs
    // area with a negative index.
    if (selectedIndex_ < 0) throw DockingArgumentError(QStringLiteral("selectedIndex cannot be negative"));
}

void DockingTabs::setSelectedIndex(int index) {
    if (index < 0) throw DockingArgumentError(QStringLiteral("selectedIndex cannot be negative"));
    selectedIndex_ = index;
}

std::shared_ptr<DockingTabs> DockingTabs::create(std::vector<DockingItemPtr> children, const DockingTabsOptions& o) {
    return std::make_shared<DockingTabs>(areas(std::move(children)), o, PaneSettings({o.flex, o.size, o.min, o.max}));
}

void DockingTabs::forEach(const std::function<void(const DockingItemPtr&)>& action) const {
    for (size_t i = 0; i < count(); ++i) action(item(i));
}

std::optional<int> DockingTabs::indexOfItem(const DockingId& id) const {
    for (size_t i = 0; i < count(); ++i)
        if (children()[i]->id() == id) return static_cast<int>(i);
    return std::nullopt;
}

std::shared_ptr<DockingTabs> DockingTabs::copyOf(std::vector<DockingItemPtr> children) const {
    // Carries over the id, so the copy matches this area wherever ids are compared. The pane
    // settings go across as they are instead of being rebuilt from options.
    DockingTabsOptions o{.id = id(), .maximizable = maximizable(), .maximized = maximized(), .selectedIndex = selectedIndex_};
    return std::make_shared<DockingTabs>(areas(std::move(children)), o, pane());
}

}  // namespace zt
