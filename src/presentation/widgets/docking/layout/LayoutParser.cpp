/*
 * Builds each kind of area straight from the values read from a layout text. The id, if any, and
 * the pane's flex, size, min and max pass on unchanged, along with maximized for items and tabs
 * and selectedIndex for tabs. Items are created with a null first argument, and rows and columns
 * take their children as given.
 */
#include "presentation/widgets/docking/layout/LayoutParser.h"

namespace zt {

DockingItemPtr AreaBuilderMixin::buildDockingItem(const AreaValues& v, bool maximized) {
    return DockingItem::create(nullptr, {.id = v.id, .maximized = maximized, .flex = v.pane.flex, .size = v.pane.size,
                                         .min = v.pane.min, .max = v.pane.max});
}

DockingTabsPtr AreaBuilderMixin::buildDockingTabs(std::vector<DockingItemPtr> children, const AreaValues& v,
                                                  bool maximized, int selectedIndex) {
    return DockingTabs::create(std::move(children), {.id = v.id, .maximized = maximized, .selectedIndex = selectedIndex,
                                                     .flex = v.pane.flex, .size = v.pane.size, .min = v.pane.min,
                                                     .max = v.pane.max});
}

DockingAreaPtr AreaBuilderMixin::buildDockingRow(const std::vector<DockingAreaPtr>& children, const AreaValues& v) {
    return DockingRow::create(children, {.id = v.id, .flex = v.pane.flex, .size = v.pane.size, .min = v.pane.min, .max = v.pane.max});
}

DockingAreaPtr AreaBuilderMixin::buildDockingColumn(const std::vector<DockingAreaPtr>& children, const AreaValues& v) {
    return DockingColumn::create(children, {.id = v.id, .flex = v.pane.flex, .size = v.pane.size, .min = v.pane.min, .max = v.pane.max});
}

}  // namespace zt
