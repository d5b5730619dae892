#pragma once

#include "presentation/widgets/docking/layout/DockingSplit.h"
#include "presentation/widgets/docking/layout/DockingTabs.h"

namespace zt {

class DockingController;

// One change of a docking tree. It never edits the tree: it walks it and returns a new one that
// keeps the items and has new rows, columns and tabs areas.
class LayoutModifier {
public:
    virtual ~LayoutModifier() = default;
    // The tree after the change of `root`, a tree of the controller; none for an empty tree.
    virtual DockingAreaPtr newLayout(DockingController& controller, const DockingAreaPtr& root) const = 0;

protected:
    // Refuses a disposed area.
    static void validate(const DockingController& controller, const DockingArea& area);
};

// Puts one item on a target item or tabs area, at a tab position or on a side.
class DropItem : public LayoutModifier {
public:
    DockingAreaPtr newLayout(DockingController& controller, const DockingAreaPtr& root) const override;

    const DockingItemPtr& draggedItem() const { return dragged_; }
    const std::shared_ptr<DropArea>& targetArea() const { return target_; }
    const std::optional<int>& dropIndex() const { return dropIndex_; }
    const std::optional<DropPosition>& dropPosition() const { return dropPosition_; }

protected:
    // Exactly one of dropIndex and dropPosition.
    DropItem(DockingItemPtr dragged, std::shared_ptr<DropArea> target, std::optional<int> dropIndex,
             std::optional<DropPosition> dropPosition);
    // Where the dragged item must come from.
    virtual void validateDragged(const DockingController& controller) const = 0;

private:
    DockingAreaPtr build(DockingController& controller, const DockingAreaPtr& area) const;
    DockingAreaPtr buildOnItem(DockingController& controller, const DockingItemPtr& target) const;
    DockingAreaPtr buildTabs(DockingController& controller, const DockingTabs& tabs) const;
    DockingAreaPtr sideSplit(DockingController& controller, const DockingAreaPtr& target, const DockingSplitOptions& options) const;
    // The settings of a row or column made by a side drop in the place of an area: its limits
    // and its weight, or its fixed length when the dropped item has one too (the two then share
    // that length), so the new area keeps the share of the length the replaced one had.
    DockingSplitOptions inPlaceOf(DockingController& controller, const DockingArea& replaced) const;

    DockingItemPtr dragged_;
    std::shared_ptr<DropArea> target_;
    const DockingArea* targetArea_;
    std::optional<int> dropIndex_;
    std::optional<DropPosition> dropPosition_;
};

// A new item, in no tree, dropped at a tab position.
class AddItem final : public DropItem {
public:
    AddItem(DockingItemPtr item, std::shared_ptr<DropArea> target, int dropIndex);

protected:
    void validateDragged(const DockingController& controller) const override;
};

// An item of the tree dropped elsewhere in it.
class MoveItem final : public DropItem {
public:
    MoveItem(DockingItemPtr item, std::shared_ptr<DropArea> target, std::optional<int> dropIndex,
             std::optional<DropPosition> dropPosition);

protected:
    void validateDragged(const DockingController& controller) const override;
};

// Removes the items a test picks; rows and columns are rebuilt without pane settings.
class RemoveItems : public LayoutModifier {
protected:
    DockingAreaPtr remove(DockingController& controller, const DockingAreaPtr& area) const;
    virtual bool removes(const DockingArea& item) const = 0;
};

// Removes one item of the tree.
class RemoveItem final : public RemoveItems {
public:
    explicit RemoveItem(DockingItemPtr item) : item_(std::move(item)) {}
    DockingAreaPtr newLayout(DockingController& controller, const DockingAreaPtr& root) const override;

private:
    bool removes(const DockingArea& item) const override { return &item == item_.get(); }
    DockingItemPtr item_;
};

// Removes every item with this id.
class RemoveItemById final : public RemoveItems {
public:
    explicit RemoveItemById(DockingId id) : id_(std::move(id)) {}
    DockingAreaPtr newLayout(DockingController& controller, const DockingAreaPtr& root) const override;

private:
    bool removes(const DockingArea& item) const override { return item.id() == id_; }
    DockingId id_;
};

}  // namespace zt
