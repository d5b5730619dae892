#pragma once

#include <functional>
#include <map>

#include "presentation/widgets/docking/layout/LayoutModifier.h"
#include "presentation/widgets/docking/layout/LayoutParser.h"

namespace zt {

// Owns one docking tree: installs and numbers it, keeps the one maximised area, runs the layout
// changes and tells its listeners about each. A refused change leaves the tree, its positions and
// the maximised area as they were; a change is refused when the tree's text could not be read
// back (more areas or a deeper nesting than a layout text may hold).
class DockingController {
public:
    // An empty layout; automatic ids of the areas that changes make come from `ids`.
    explicit DockingController(DockingIdSource ids = randomDockingIds());
    DockingController(const DockingController&) = delete;
    DockingController& operator=(const DockingController&) = delete;

    // The identity number every area of the tree carries as its layoutId.
    qint64 layoutId() const { return layoutId_; }
    const DockingAreaPtr& root() const { return root_; }
    const std::shared_ptr<DropArea>& maximizedArea() const { return maximizedArea_; }
    // Every area in pre-order; empty for an empty layout.
    std::vector<DockingAreaPtr> layoutAreas() const;

    // Installs the root (none: an empty layout) in place of the current tree, whose areas are
    // disposed. Raises, before anything changes, for a disposed area ("Disposed area") or more
    // than one maximised area ("Multiple maximized areas."). Does not notify.
    void buildFromRoot(DockingAreaPtr root);
    // As buildFromRoot with the tree read from layout text; a text that does not read raises a
    // DockingStateError and changes nothing.
    void buildFromLayout(AreaBuilder& builder, const QString& layout, const LayoutParser& parser);
    // The tree as layout text.
    QString stringify(const LayoutParser& parser) const;

    // Adds a new item at a tab position of a target of the tree.
    void addItemOn(int dropIndex, DockingItemPtr item, std::shared_ptr<DropArea> target);
    // Moves an item of the tree; exactly one of dropIndex and dropPosition.
    void moveItem(DockingItemPtr item, std::shared_ptr<DropArea> target, std::optional<int> dropIndex,
                  std::optional<DropPosition> dropPosition);
    void removeItem(DockingItemPtr item);
    // Removes every item with one of the ids, in one change.
    void removeItemByIds(const std::vector<DockingId>& ids);

    void maximizeDockingItem(const DockingItemPtr& item);
    void maximizeDockingTabs(const DockingTabsPtr& tabs);
    // No area maximised; always notifies.
    void restore();
    void selectDockingTabs(const DockingTabsPtr& tabs, int index);

    // The first area in pre-order with this id, if it is an item.
    DockingItemPtr findDockingItem(const DockingId& id) const;
    // The tabs area holding that item.
    DockingTabsPtr findDockingTabsWithItem(const DockingId& id) const;
    DockingAreaPtr firstWhereOrNull(const std::function<bool(const DockingArea&)>& test) const;

    // Told after every change, maximise, restore and tab selection; the number removes it.
    int addListener(std::function<void()> listener);
    void removeListener(int number);

    // A new automatic id for an area a change makes.
    DockingId newAutomaticId() { return DockingId::automatic(ids_()); }

private:
    void rebuild(const std::vector<std::unique_ptr<LayoutModifier>>& changes);
    void install(DockingAreaPtr root, const std::vector<DockingAreaPtr>& oldAreas);
    void number();
    void findMaximizedArea();
    void maximize(DropArea& area);
    void notify();

    DockingIdSource ids_;
    qint64 layoutId_;
    DockingAreaPtr root_;
    std::shared_ptr<DropArea> maximizedArea_;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 0;
};

}  // namespace zt
