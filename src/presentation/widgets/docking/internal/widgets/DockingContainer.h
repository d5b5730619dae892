#pragma once

#include <QPointer>
#include <QWidget>
#include <unordered_map>
#include <vector>

#include "presentation/widgets/docking/internal/widgets/DockingViewBase.h"
#include "presentation/widgets/docking/internal/widgets/DragOverPosition.h"

namespace zt {

class MultiSplitView;

// The view of a docking controller's tree, which the host places: the maximised area alone, or
// the whole tree, rows and columns as split panes, items and tabs areas as tabbed views with drop
// bands over their content. It redraws on the next turn of the event loop after the controller
// or the drag state changes. Views are kept by their area's kind and id across trees rebuilt from
// text: a kept view takes the new area and remakes its tabs only when what they show changed. A
// panel's widget is made once from its item's handle and moved to wherever the panel is drawn next.
class DockingContainer : public QWidget {
public:
    explicit DockingContainer(QWidget* parent = nullptr);
    ~DockingContainer() override;

    // Listens to this controller (none: an empty view); it must outlive the container or be replaced.
    void setController(DockingController* controller);
    DockingController* controller() const { return host_.controller; }
    // Makes the panel widget of an item's handle, once per handle.
    void setPanelBuilder(std::function<QWidget*(const DockingHandle&)> builder) { panelBuilder_ = std::move(builder); }
    void setOnItemSelection(std::function<void(const DockingItemPtr&)> callback) { host_.onItemSelection = std::move(callback); }
    void setItemCloseInterceptor(std::function<bool(const DockingItemPtr&)> interceptor) {
        host_.itemCloseInterceptor = std::move(interceptor);
    }
    void setDockingButtonsBuilder(decltype(DockingViewHost::dockingButtonsBuilder) builder) {
        host_.dockingButtonsBuilder = std::move(builder);
    }

    DragOverPosition& dragOverPosition() { return dragOver_; }
    // Redraws now (a pending redraw is then dropped).
    void redraw();
    QWidget* rootView() const { return root_; }
    // The item or tabs view of an area, if drawn.
    DockingViewBase* viewOf(const DockingArea& area) const;
    // The item or tabs view under a point of the container.
    DockingViewBase* viewAt(const QPoint& point) const;
    // Panel widgets made so far.
    int panelWidgetsMade() const { return panelsMade_; }
    // Item and tabs views made so far. (Rows and columns take new automatic ids at every change,
    // so their split views are made anew; the views inside them are moved over.)
    int viewsMade() const { return viewsMade_; }
    // Makes every view's tabs anew at the next redraw (e.g. the host's buttons changed).
    void invalidate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A new docking theme redraws the tabs with its icons.
    bool event(QEvent* event) override;

private:
    void scheduleRedraw();
    QWidget* viewFor(const DockingAreaPtr& area);
    QWidget* splitViewFor(const DockingAreaPtr& area);
    QWidget* panelOf(const DockingHandle& handle);
    void dragStateChanged();
    // The key a view is kept by: the area's kind and id.
    static QString viewKey(const DockingArea& area);
    QString drawnKey(const DockingArea& area) const;
    QWidget* keptView(const QString& key) const;
    void parkLoosePanels();

    struct Panel {
        std::weak_ptr<void> handle;
        QPointer<QWidget> widget;
    };

    DockingViewHost host_;
    DragOverPosition dragOver_;
    std::function<QWidget*(const DockingHandle&)> panelBuilder_;
    int listener_ = -1;
    bool redrawPending_ = false;
    QWidget* parking_;
    QPointer<QWidget> root_;
    std::unordered_map<QString, QPointer<QWidget>> views_, nextViews_;
    // Views no longer drawn, deleted later (or with the container).
    std::vector<QPointer<QWidget>> retired_;
    // The area each split view writes its divider drags back into.
    std::unordered_map<const QWidget*, std::weak_ptr<DockingArea>> splitAreas_;
    std::unordered_map<const void*, Panel> panels_;
    int panelsMade_ = 0;
    int viewsMade_ = 0;
};

}  // namespace zt
