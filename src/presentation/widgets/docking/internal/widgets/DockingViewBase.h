#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/widgets/docking/internal/widgets/DockingTabbedView.h"
#include "presentation/widgets/docking/internal/widgets/DropAnchorBaseWidget.h"
#include "presentation/widgets/tabbed_view/DragController.h"

namespace zt {

class ContentWrapperBase;
class DockingController;
class DragOverPosition;
class DropFeedbackWidget;

// What the container gives every item and tabs view: its controller, drag state and host
// callbacks, and the panel widget of an item's handle (made once).
struct DockingViewHost {
    DockingController* controller = nullptr;
    DragOverPosition* dragOver = nullptr;
    std::function<void(const DockingItemPtr&)> onItemSelection;
    // Whether the item's tab may close; absent: it may.
    std::function<bool(const DockingItemPtr&)> itemCloseInterceptor;
    // Extra buttons of a tab strip: of a tabs area (and no item) or of a lone item (and no tabs area).
    std::function<std::vector<DockingTabButton>(QWidget* context, const DockingTabsPtr&, const DockingItemPtr&)> dockingButtonsBuilder;
    std::function<QWidget*(const DockingHandle&)> panelOf;
};

// What the item and tabs views share: a tabbed view, shown inside the drop feedback while a tab
// is dragged, the active drop position, and the drop seam a tab drag calls with points of the
// view, or the window's drag controller through DropTarget (its payload: the dragged item).
// Errors of the controller's operations stop here and are logged.
class DockingViewBase : public QWidget, public DropTarget {
public:
    DockingTabbedView* tabbedView() const { return tabbed_; }
    DropFeedbackWidget* feedback() const { return feedback_; }
    std::optional<DropPosition> activePosition() const { return active_; }
    // The number of times the active position changed (the view repaints its feedback then).
    int positionChanges() const { return positionChanges_; }

    // Rebuilds the tabs from the model.
    virtual void refresh() = 0;
    // Shows the tabbed view inside the feedback layer while a drag is on, else alone.
    void arrange();

    // A dragged item over a point of the view: the band there takes or refuses it (refused on
    // the tab strip, where the drop index counts); answers whether it would take a drop.
    bool dragOverAt(const QPoint& point, const DockingItemPtr& dragged);
    void dragLeave();
    // Drops the item at the point: on a band, beside the target; on the strip, at a tab index.
    bool dropAt(const QPoint& point, const DockingItemPtr& dragged);

    // The drag controller's side: the view takes part in every drag of an item; the band under
    // the pointer says whether a drop there would be taken.
    bool dragEntered(const DragEvent& event) override;
    void dragMoved(const DragEvent& event) override;
    void dragLeft() override { dragLeave(); }
    bool dropped(const DragEvent& event) override;

protected:
    DockingViewBase(const DockingViewHost& host, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

    const DockingViewHost& host() const { return host_; }
    DockingController& controller() const { return *host_.controller; }
    DropPositionCallback positionCallback();
    // The tab of an item: title, drag icon, own buttons then maximise or restore, close flag.
    DockingTab makeTab(const DockingItemPtr& item) const;
    // The maximise or restore button of an area.
    DockingTabButton maximizeButton(const std::shared_ptr<DropArea>& area, std::optional<double> iconSize) const;
    // Runs a controller operation; an error is logged, never raised.
    bool guarded(const char* what, const std::function<void()>& operation) const;
    void setActivePosition(std::optional<DropPosition> position);
    // The drag callbacks every tab strip gets: the drop layer is on from the start of a drag until
    // it ends, dropped or cancelled.
    void addDragCallbacks(DockingTabbedViewCallbacks& callbacks) const;

private:
    ContentWrapperBase* wrapper() const;

    const DockingViewHost& host_;
    DockingTabbedView* tabbed_;
    DropFeedbackWidget* feedback_ = nullptr;
    std::optional<DropPosition> active_;
    int positionChanges_ = 0;
};

// The view of one item, or of a tabs area's only child (drops then target the tabs area).
class DockingItemWidget final : public DockingViewBase {
public:
    DockingItemWidget(const DockingViewHost& host, DockingItemPtr item, DockingTabsPtr loneTabs, QWidget* parent = nullptr);
    const DockingItemPtr& item() const { return item_; }
    void setArea(DockingItemPtr item, DockingTabsPtr loneTabs);
    void refresh() override;

private:
    DockingItemPtr item_;
    DockingTabsPtr loneTabs_;
};

// The view of a tabs area: one tab per visible child. Tab positions are mapped to child
// positions for selection, closing and drop indices.
class DockingTabsWidget final : public DockingViewBase {
public:
    DockingTabsWidget(const DockingViewHost& host, DockingTabsPtr tabs, QWidget* parent = nullptr);
    const DockingTabsPtr& tabs() const { return tabs_; }
    void setArea(DockingTabsPtr tabs);
    void refresh() override;
    // The child position of each tab.
    const std::vector<int>& childIndices() const { return childIndices_; }

private:
    DockingItemPtr childOfTab(int tab) const;

    DockingTabsPtr tabs_;
    std::vector<int> childIndices_;
};

}  // namespace zt
