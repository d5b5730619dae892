#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "presentation/widgets/docking/internal/widgets/DropAnchorBaseWidget.h"
#include "presentation/widgets/tabbed_view/DragController.h"
#include "presentation/widgets/tabbed_view/TabbedView.h"

namespace zt {

class ContentWrapperBase;
class DockingController;
class DragOverPosition;
class DropFeedbackWidget;

// A small icon button of a docking tab or of a tab strip's corner. An item's extra buttons are
// handles holding one of these; a handle of its `leadingContentBuilder` holds a
// TabData::LeadingContentBuilder.
using DockingTabButton = TabButton;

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

// What a docking view's tabs are made from; a view whose source did not change keeps its tabs,
// contents and panels, and only follows the new areas.
struct DockingTabSource {
    QString name;
    bool closable = true, maximizable = true, restores = false;
    const void* content = nullptr;
    const void* leading = nullptr;
    std::vector<const void*> buttons;
    bool operator==(const DockingTabSource&) const = default;
};
struct DockingViewSource {
    std::vector<DockingTabSource> tabs;
    std::vector<int> childIndices;
    std::optional<int> selected;
    bool areaMaximizable = true, areaRestores = false;
    double iconSize = 0;
    qint64 maximizeCodePoint = 0, restoreCodePoint = 0, dragCodePoint = 0;
    bool operator==(const DockingViewSource&) const = default;
};

// What the item and tabs views share: the shared tabbed view, shown inside
// the drop feedback while a tab is dragged, the active drop position, and the drop seam of the
// window's drag controller (DropTarget; its payload: the dragged tab, whose value is the item).
// The tabbed view's callbacks read the view's current areas, so a tree rebuilt from text with
// the same panels only swaps the areas in. Errors of the controller's operations stop here and
// are logged.
class DockingViewBase : public QWidget, public DropTarget {
public:
    ~DockingViewBase() override;

    TabbedView* tabbedView() const { return tabbed_; }
    TabbedViewController& tabsController() { return tabsController_; }
    // The selected tab's content wrapper, or none.
    ContentWrapperBase* tabContent() const;
    DropFeedbackWidget* feedback() const { return feedback_; }
    std::optional<DropPosition> activePosition() const { return active_; }
    // The number of times the active position changed (the view repaints its feedback then).
    int positionChanges() const { return positionChanges_; }
    // The number of times the tabs were made anew from the model.
    int tabRebuilds() const { return tabRebuilds_; }

    // Follows the model: makes the tabs anew when what they show changed, else keeps them.
    void refresh();
    // Makes the tabs anew at the next refresh (a new theme, or host buttons that changed).
    void invalidate() { stale_ = true; }
    // Shows the tabbed view inside the feedback layer while a drag is on, else alone.
    void arrange();

    // A dragged item over a point of the view: the band there takes or refuses it (no position
    // on the tab strip, where the drop index counts); answers whether it would take a drop.
    bool dragOverAt(const QPoint& point, const DockingItemPtr& dragged);
    void dragLeave();
    // Drops the item at the point: on a band, beside the target; on the strip, at the tab there.
    bool dropAt(const QPoint& point, const DockingItemPtr& dragged);

    // The drag controller's side: the view takes part in every drag of a docking tab; the band
    // under the pointer says whether a drop there would be taken.
    bool dragEntered(const DragEvent& event) override;
    void dragMoved(const DragEvent& event) override;
    void dragLeft() override { dragLeave(); }
    bool dropped(const DragEvent& event) override;

    // The item a tab stands for.
    static DockingItemPtr itemOf(const TabDataPtr& tab);

protected:
    DockingViewBase(const DockingViewHost& host, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

    const DockingViewHost& host() const { return host_; }
    DockingController& controller() const { return *host_.controller; }
    DropPositionCallback positionCallback();
    // The maximise or restore button of the view's own area (an item, or a tabs area).
    DockingTabButton areaButton(bool restores, std::optional<double> iconSize, std::function<std::shared_ptr<DropArea>()> area);
    // Runs a controller operation; an error is logged, never raised.
    bool guarded(const char* what, const std::function<void()>& operation) const;
    void setActivePosition(std::optional<DropPosition> position);

    // What the tabs are made from now; the items of the tabs, in order.
    virtual DockingViewSource source() const = 0;
    virtual std::vector<DockingItemPtr> tabItems() const = 0;
    // A content wrapper of the tab's item, made for the selected tab.
    virtual QWidget* makeContent(int tab) = 0;
    // The drop of an item on the strip before the tab at this index (the tab count: at the end).
    virtual bool dropOnStrip(const DockingItemPtr& dragged, int tab) = 0;
    // Hands the current areas to the kept content wrapper.
    virtual void retarget(ContentWrapperBase& content) = 0;
    virtual std::vector<DockingTabButton> cornerButtons(QWidget* context) = 0;
    // Called when the user selected this tab.
    virtual void tabSelected(int tab) = 0;
    // The child index of a tab; the tab index for an item view.
    std::optional<int> childIndexOf(int tab) const;
    DockingViewSource sourceOf(const std::vector<DockingItemPtr>& items) const;
    // The user chose a tab: the model follows, so the kept tabs still match it.
    void updateBuiltSelection(int tab) {
        if (built_) built_->selected = tab;
    }
    const std::vector<int>& builtChildIndices() const;

private:
    TabDataPtr makeTab(const DockingItemPtr& item, const DockingViewSource& source, size_t index);
    // Whether the tabbed controller still holds the tabs made last: the tabbed view's own moves
    // after a drop change it until the next refresh.
    bool holdsBuiltTabs() const { return tabsController_.tabs() == builtTabs_; }
    TabbedViewOptions makeOptions();
    DraggableConfig dragConfig();

    const DockingViewHost& host_;
    TabbedViewController tabsController_;
    std::vector<TabDataPtr> builtTabs_;
    std::optional<DockingViewSource> built_;
    bool stale_ = false;
    TabbedView* tabbed_;
    DropFeedbackWidget* feedback_ = nullptr;
    std::optional<DropPosition> active_;
    int positionChanges_ = 0;
    int tabRebuilds_ = 0;
};

// The view of one item, or of a tabs area's only child (drops then target the tabs area).
class DockingItemWidget final : public DockingViewBase {
public:
    DockingItemWidget(const DockingViewHost& host, DockingItemPtr item, DockingTabsPtr loneTabs, QWidget* parent = nullptr);
    const DockingItemPtr& item() const { return item_; }
    void setArea(DockingItemPtr item, DockingTabsPtr loneTabs);
    // As wide as its tab with the title whole and the corner buttons; the split holding the
    // view keeps it at least that wide.
    QSize minimumSizeHint() const override;

protected:
    DockingViewSource source() const override;
    std::vector<DockingItemPtr> tabItems() const override { return {item_}; }
    QWidget* makeContent(int tab) override;
    bool dropOnStrip(const DockingItemPtr& dragged, int tab) override;
    void retarget(ContentWrapperBase& content) override;
    std::vector<DockingTabButton> cornerButtons(QWidget* context) override;
    void tabSelected(int tab) override;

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
    // The child position of each tab.
    const std::vector<int>& childIndices() const { return builtChildIndices(); }

protected:
    DockingViewSource source() const override;
    std::vector<DockingItemPtr> tabItems() const override;
    QWidget* makeContent(int tab) override;
    bool dropOnStrip(const DockingItemPtr& dragged, int tab) override;
    void retarget(ContentWrapperBase& content) override;
    std::vector<DockingTabButton> cornerButtons(QWidget* context) override;
    void tabSelected(int tab) override;

private:
    DockingItemPtr childOfTab(int tab) const;

    DockingTabsPtr tabs_;
};

}  // namespace zt
