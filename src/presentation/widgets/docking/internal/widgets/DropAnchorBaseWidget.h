#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/widgets/docking/layout/DockingTabs.h"

namespace zt {

class DockingController;

// Tells a docking view its active drop position, or none.
using DropPositionCallback = std::function<void(std::optional<DropPosition>)>;

// The drop bands over a content of this size: left and right quarters of the full height, the
// upper and lower halves of the middle half.
QRect dropBandRect(DropPosition position, const QSize& content);

// One invisible drop band over a tab's content. It lets the pointer through to the content; a
// tab drag reaches it through dragOver, dragLeave and drop.
class DropAnchorBaseWidget : public QWidget {
public:
    DropAnchorBaseWidget(DockingController& controller, DropPosition position, DropPositionCallback callback,
                         QWidget* parent = nullptr);

    DropPosition position() const { return position_; }
    // A dragged item over the band: tells the view the band's position when the band accepts
    // it, else none; answers whether it accepts.
    bool dragOver(const DockingItemPtr& dragged);
    // The pointer left the band: the view has no active position.
    void dragLeave();
    // Moves the dragged item to the band's side of the target. A move the layout refuses is
    // logged and answers false; nothing is raised.
    bool drop(const DockingItemPtr& dragged);

    virtual bool accepts(const DockingItemPtr& dragged) const = 0;
    virtual std::shared_ptr<DropArea> target() const = 0;

private:
    DockingController& controller_;
    DropPosition position_;
    DropPositionCallback callback_;
};

// A band of an item's content: refuses the item itself. A lone item of a tabs area drops onto
// that tabs area.
class ItemDropAnchorWidget final : public DropAnchorBaseWidget {
public:
    ItemDropAnchorWidget(DockingController& controller, DockingItemPtr item, DockingTabsPtr loneTabs, DropPosition position,
                         DropPositionCallback callback, QWidget* parent = nullptr);
    bool accepts(const DockingItemPtr& dragged) const override { return dragged != item_; }
    std::shared_ptr<DropArea> target() const override;
    void setTarget(DockingItemPtr item, DockingTabsPtr loneTabs) {
        item_ = std::move(item);
        loneTabs_ = std::move(loneTabs);
    }

private:
    DockingItemPtr item_;
    DockingTabsPtr loneTabs_;
};

// A band of a tabs area's content: accepts every item, its own included.
class TabsDropAnchorWidget final : public DropAnchorBaseWidget {
public:
    TabsDropAnchorWidget(DockingController& controller, DockingTabsPtr tabs, DropPosition position,
                         DropPositionCallback callback, QWidget* parent = nullptr);
    bool accepts(const DockingItemPtr&) const override { return true; }
    std::shared_ptr<DropArea> target() const override { return tabs_; }
    void setTabs(DockingTabsPtr tabs) { tabs_ = std::move(tabs); }

private:
    DockingTabsPtr tabs_;
};

}  // namespace zt
