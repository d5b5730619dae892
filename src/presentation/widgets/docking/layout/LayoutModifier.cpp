/*
 * Builds changed docking trees without editing the old one. Each modifier first checks its
 * arguments against the controller, then walks the tree from the root and returns a new tree. In
 * one walk, DropItem takes the dragged item out of its old place and puts it at the target;
 * AddItem and MoveItem differ only in where the item must come from. RemoveItems prunes the items
 * its test picks. A row, column or tabs area left with one child is replaced by that child, and
 * one left empty vanishes.
 */
#include "presentation/widgets/docking/layout/LayoutModifier.h"

#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {

namespace {

// Built anew for each throw, and used wherever an area's layout id differs from the controller's.
DockingArgumentError anotherLayout() {
    return DockingArgumentError(QStringLiteral(
        "DockingArea belongs to another layout. Keep the layout in the state of the view that owns it, "
        "so that it is not made anew on every redraw."));
}

// Compares addresses, so it finds this very item rather than an equal one. Callers dereference the
// result only for an item they know is in the list.
std::optional<int> positionOf(const std::vector<DockingItemPtr>& items, const DockingItem* item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == item) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

void LayoutModifier::validate(const DockingController&, const DockingArea& area) {
    if (area.disposed()) throw DockingArgumentError(QStringLiteral("DockingArea already has been disposed."));
}

DropItem::DropItem(DockingItemPtr dragged, std::shared_ptr<DropArea> target, std::optional<int> dropIndex,
                   std::optional<DropPosition> dropPosition)
    : dragged_(std::move(dragged)),
      target_(std::move(target)),
      targetArea_(target_ ? &target_->area() : nullptr),
      dropIndex_(dropIndex),
      dropPosition_(dropPosition) {
    // Equal has_value means both or neither were given, and both are refused. For example,
    // dropIndex 0 together with DropPosition::left throws.
    if (dropIndex_.has_value() == dropPosition_.has_value())
        throw DockingArgumentError(QStringLiteral("Only one of the dropIndex and dropPosition parameters can be set."));
    if (!dragged_ || !target_) throw DockingArgumentError(QStringLiteral("A drop needs an item and a target."));
}

DockingAreaPtr DropItem::newLayout(DockingController& controller, const DockingAreaPtr& root) const {
    // targetArea_ is the area of the DropArea, so a drop of the item onto itself is caught before
    // any other check or walk.
    if (dragged_.get() == targetArea_)
        throw DockingArgumentError(QStringLiteral(
            "Argument draggedItem cannot be the same as argument targetArea. A DockingItem cannot be rearranged on itself."));
    validate(controller, *dragged_);
    validateDragged(controller);
    validate(controller, *targetArea_);
    if (targetArea_->layoutId() != controller.layoutId()) throw anotherLayout();
    // Tab positions run from 0 to count inclusive, where count means after the last tab. For an
    // item target the index is checked later, in buildOnItem, which allows only 0 and 1.
    if (dropIndex_ && targetArea_->kind() == DockingAreaKind::tabs) {
        const auto& tabs = static_cast<const DockingTabs&>(*targetArea_);
        if (*dropIndex_ < 0 || static_cast<size_t>(*dropIndex_) > tabs.count())
            throw DockingArgumentError(QStringLiteral("dropIndex %1 is outside 0 to %2.").arg(*dropIndex_).arg(tabs.count()));
    }
    // An empty tree gives none, but only after every check has passed.
    if (!root) return nullptr;
    return build(controller, root);
}

// At its old place the dragged item returns nullptr and drops out, the target is rebuilt with the
// item added, and other items come back unchanged. Removal and insertion thus happen in one pass,
// even when both are in the same row.
DockingAreaPtr DropItem::build(DockingController& controller, const DockingAreaPtr& area) const {
    switch (area->kind()) {
    case DockingAreaKind::item:
        if (area == dragged_) return nullptr;
        if (area.get() != targetArea_) return area;
        return buildOnItem(controller, std::static_pointer_cast<DockingItem>(area));
    case DockingAreaKind::tabs: return buildTabs(controller, static_cast<const DockingTabs&>(*area));
    case DockingAreaKind::row:
    case DockingAreaKind::column: break;
    }
    const auto& parent = static_cast<const DockingParentArea&>(*area);
    std::vector<DockingAreaPtr> children;
    children.reserve(parent.children().size());
    for (const auto& child : parent.children())
        if (auto built = build(controller, child)) children.push_back(std::move(built));
    // A row or column that lost all its children vanishes. One left with a single child is
    // replaced by that child as it stands, without the row's own flex or size.
    if (children.empty()) return nullptr;
    if (children.size() == 1) return children.front();
    // The rebuilt row or column keeps its share of the length: its weight or its fixed length.
    return makeDockingSplit(area->kind(), children,
                            {.id = controller.newAutomaticId(), .flex = area->flex(), .size = area->size(),
                             .min = area->min(), .max = area->max()});
}

// A tab drop on a lone item makes a two-tab area in the item's place, with dropIndex 0 putting the
// dragged item first. The new area takes the item's maximizable flag, weight, length and limits.
DockingAreaPtr DropItem::buildOnItem(DockingController& controller, const DockingItemPtr& target) const {
    if (dropIndex_) {
        if (*dropIndex_ != 0 && *dropIndex_ != 1)
            throw DockingArgumentError(QStringLiteral("DropPosition not recognized: null"));
        std::vector<DockingItemPtr> items = *dropIndex_ == 0 ? std::vector{dragged_, target} : std::vector{target, dragged_};
        return DockingTabs::create(std::move(items), {.id = controller.newAutomaticId(), .maximizable = target->maximizable(),
                                                      .flex = target->flex(), .size = target->size(),
                                                      .min = target->min(), .max = target->max()});
    }
    // A side drop on an item wraps the item and the dragged one in a new row or column.
    return sideSplit(controller, target, inPlaceOf(controller, *target));
}

// Example: a replaced pane of size 200 with a dragged item of size 100 gives the split size 200.
// If either has no size, the split takes the replaced area's flex instead.
DockingSplitOptions DropItem::inPlaceOf(DockingController& controller, const DockingArea& replaced) const {
    DockingSplitOptions options{.id = controller.newAutomaticId(), .min = replaced.min(), .max = replaced.max()};
    if (replaced.size() && dragged_->size()) options.size = replaced.size();
    else options.flex = replaced.flex();
    return options;
}

DockingAreaPtr DropItem::sideSplit(DockingController&, const DockingAreaPtr& target, const DockingSplitOptions& options) const {
    // Only side drops reach this point, since a drop with dropIndex returns earlier, so
    // dropPosition_ is set here.
    const DropPosition side = *dropPosition_;
    // Top and left put the dragged item first. Top and bottom stack the two in a column; left and
    // right place them in a row.
    const bool before = side == DropPosition::top || side == DropPosition::left;
    const auto kind = side == DropPosition::top || side == DropPosition::bottom ? DockingAreaKind::column : DockingAreaKind::row;
    std::vector<DockingAreaPtr> children = before ? std::vector<DockingAreaPtr>{dragged_, target}
                                                  : std::vector<DockingAreaPtr>{target, dragged_};
    return makeDockingSplit(kind, children, options);
}

DockingAreaPtr DropItem::buildTabs(DockingController& controller, const DockingTabs& tabs) const {
    const bool isTarget = &tabs == targetArea_;
    std::vector<DockingItemPtr> remaining;
    remaining.reserve(tabs.count() + 1);
    std::optional<int> oldPosition;
    // The shown tab is remembered by identity, so the selection can follow it after tabs move or
    // leave. An out-of-range selectedIndex means no tab is shown.
    const DockingItem* shown = static_cast<size_t>(tabs.selectedIndex()) < tabs.count()
                                   ? tabs.item(static_cast<size_t>(tabs.selectedIndex())).get()
                                   : nullptr;
    for (size_t i = 0; i < tabs.count(); ++i) {
        auto child = tabs.item(i);
        // The target is an item inside this tabs area; dropping on it would put tabs inside tabs.
        if (child.get() == targetArea_) throw DockingArgumentError(QStringLiteral("Nested tabbed panels are not allowed."));
        if (child == dragged_) {
            oldPosition = static_cast<int>(i);
            continue;
        }
        remaining.push_back(std::move(child));
    }
    if (isTarget && dropIndex_) {
        // dropIndex counts positions in the old tab list. Example: tabs [A,B,C], with A dragged to
        // index 2: at is 2-1=1, and remaining [B,C] becomes [B,A,C].
        const int at = *dropIndex_ - (oldPosition && *oldPosition < *dropIndex_ ? 1 : 0);
        remaining.insert(remaining.begin() + at, dragged_);
        auto copy = tabs.copyOf(remaining);
        // The shown tab is still in remaining, so its new position is found.
        if (shown) copy->selectedIndex_ = *positionOf(remaining, shown);
        return copy;
    }
    DockingAreaPtr replacement;
    // With one tab left, that item replaces the area; with none, replacement stays empty.
    if (remaining.size() == 1) {
        replacement = remaining.front();
    } else if (remaining.size() > 1) {
        auto copy = tabs.copyOf(remaining);
        // If the shown tab was dragged away, the first remaining tab is shown.
        if (shown == dragged_.get()) copy->selectedIndex_ = 0;
        else if (shown) copy->selectedIndex_ = *positionOf(remaining, shown);
        replacement = copy;
    }
    if (!isTarget) return replacement;
    if (!replacement) return dragged_;  // the dragged item was the area's only tab
    // A side drop on a tabs area wraps what is left of it. Example: dragging B to the left of
    // [A,B,C] gives a row of B and [A,C].
    return sideSplit(controller, replacement, inPlaceOf(controller, tabs));
}

AddItem::AddItem(DockingItemPtr item, std::shared_ptr<DropArea> target, int dropIndex)
    : DropItem(std::move(item), std::move(target), dropIndex, std::nullopt) {}

void AddItem::validateDragged(const DockingController&) const {
    // An item to add must not yet be in a layout; its layout id must be -1.
    if (draggedItem()->layoutId() != -1) throw DockingArgumentError(QStringLiteral("DockingArea already belongs to some layout."));
}

MoveItem::MoveItem(DockingItemPtr item, std::shared_ptr<DropArea> target, std::optional<int> dropIndex,
                   std::optional<DropPosition> dropPosition)
    : DropItem(std::move(item), std::move(target), dropIndex, dropPosition) {}

void MoveItem::validateDragged(const DockingController& controller) const {
    if (draggedItem()->layoutId() != controller.layoutId()) throw anotherLayout();
}

// Tabs hold only items, so they are filtered without recursing. Rows and columns recurse and
// collapse like the tree a drop builds.
DockingAreaPtr RemoveItems::remove(DockingController& controller, const DockingAreaPtr& area) const {
    if (area->kind() == DockingAreaKind::item) return removes(*area) ? nullptr : area;
    if (area->kind() == DockingAreaKind::tabs) {
        const auto& tabs = static_cast<const DockingTabs&>(*area);
        std::vector<DockingItemPtr> kept;
        kept.reserve(tabs.count());
        for (size_t i = 0; i < tabs.count(); ++i)
            if (!removes(*tabs.children()[i])) kept.push_back(tabs.item(i));
        if (kept.empty()) return nullptr;
        if (kept.size() == 1) return kept.front();
        return tabs.copyOf(std::move(kept));
    }
    const auto& parent = static_cast<const DockingParentArea&>(*area);
    std::vector<DockingAreaPtr> children;
    children.reserve(parent.children().size());
    for (const auto& child : parent.children())
        if (auto kept = remove(controller, child)) children.push_back(std::move(kept));
    if (children.empty()) return nullptr;
    if (children.size() == 1) return children.front();
    return makeDockingSplit(area->kind(), children, {.id = controller.newAutomaticId()});
}

DockingAreaPtr RemoveItem::newLayout(DockingController& controller, const DockingAreaPtr& root) const {
    if (!item_) throw DockingArgumentError(QStringLiteral("No item to remove."));
    // The checks run even for an empty tree, so a disposed or foreign item is refused either way.
    validate(controller, *item_);
    if (item_->layoutId() != controller.layoutId()) throw anotherLayout();
    return root ? remove(controller, root) : nullptr;
}

// No checks here. An id that no item has keeps every item, but rows and columns are still rebuilt
// with new ids.
DockingAreaPtr RemoveItemById::newLayout(DockingController& controller, const DockingAreaPtr& root) const {
    return root ? remove(controller, root) : nullptr;
}

}  // namespace zt
