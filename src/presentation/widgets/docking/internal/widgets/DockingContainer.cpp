/*
 * Turns the docking controller's area tree into widgets. Each controller change schedules a single
 * redraw on the next event-loop turn. The redraw draws from the maximized area or the root,
 * reusing views kept under their area key and making new ones otherwise. Views not drawn again are
 * hidden, unparented and deleted later. Item panels are made once per content handle and kept
 * across redraws, and they wait in a hidden widget while no view shows them. Split views write the
 * user's divider drags back into their areas.
 */
#include "presentation/widgets/docking/internal/widgets/DockingContainer.h"

#include <QTimer>
#include <algorithm>
#include <unordered_set>

#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/theme/DockingTheme.h"
#include "presentation/widgets/multi_split_view/MultiSplitView.h"

namespace zt {

// The parking widget stays hidden, so panels parked under it stay alive but never show.
DockingContainer::DockingContainer(QWidget* parent) : QWidget(parent), parking_(new QWidget(this)) {
    parking_->hide();
    host_.dragOver = &dragOver_;
    host_.panelOf = [this](const DockingHandle& handle) { return panelOf(handle); };
    // A drag moving over another band only rearranges the drawn views; no redraw is scheduled.
    QObject::connect(&dragOver_, &DragOverPosition::changed, this, [this] { dragStateChanged(); });
}

DockingContainer::~DockingContainer() {
    // Removes the controller listener first, so no redraw is scheduled while the container is torn
    // down.
    setController(nullptr);
    // Views let go and waiting for their deletion call back into this container (a queued tab
    // relayout): they go with it.
    for (const QPointer<QWidget>& view : retired_) delete view.data();
    // The panels belong to the container, drawn or not: they go first, since a view going later
    // lets its panel go rather than delete it.
    for (auto& [handle, panel] : panels_) delete panel.widget.data();
}

void DockingContainer::setController(DockingController* controller) {
    if (host_.controller == controller) return;
    // listener_ is -1 while no listener is registered.
    if (host_.controller && listener_ >= 0) host_.controller->removeListener(listener_);
    listener_ = -1;
    host_.controller = controller;
    if (controller) listener_ = controller->addListener([this] { scheduleRedraw(); });
    scheduleRedraw();
}

void DockingContainer::scheduleRedraw() {
    // Every change made before the zero-delay timer fires is drawn by one redraw.
    if (redrawPending_) return;
    redrawPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (redrawPending_) redraw();
    });
}

void DockingContainer::dragStateChanged() {
    for (const auto& [key, view] : views_)
        if (auto* docking = dynamic_cast<DockingViewBase*>(view.data())) docking->arrange();
}

QWidget* DockingContainer::panelOf(const DockingHandle& handle) {
    if (!handle || !panelBuilder_) return nullptr;
    // Panels are keyed by the handle's raw pointer. A new panel is built when the widget is gone
    // or the stored handle has expired, so a reused address never returns a stale panel.
    Panel& panel = panels_[handle.get()];
    if (!panel.widget || panel.handle.expired()) {
        panel.handle = handle;
        panel.widget = panelBuilder_(handle);
        ++panelsMade_;
    }
    return panel.widget;
}

void DockingContainer::invalidate() {
    for (const auto& [key, view] : views_)
        if (auto* docking = dynamic_cast<DockingViewBase*>(view.data())) docking->invalidate();
    scheduleRedraw();
}

QString DockingContainer::viewKey(const DockingArea& area) {
    // For example, an area whose kind has value 2 and whose id is "abc" gives "2:abc"; a view
    // keeps its widget across redraws only while its key stays the same.
    return QString::number(static_cast<int>(area.kind())) + QLatin1Char(':') + area.id().toString();
}

QString DockingContainer::drawnKey(const DockingArea& area) const {
    QString key = viewKey(area);
    // Two areas of one id: the second is kept by its area's identity.
    if (nextViews_.count(key)) key += QLatin1Char('#') + QString::number(area.key());
    return key;
}

QWidget* DockingContainer::keptView(const QString& key) const {
    const auto it = views_.find(key);
    return it == views_.end() ? nullptr : it->second.data();
}

void DockingContainer::redraw() {
    redrawPending_ = false;
    // nextViews_ collects every view drawn in this pass and becomes views_ after the swap.
    nextViews_.clear();
    QWidget* root = nullptr;
    if (DockingController* controller = host_.controller) {
        // A maximized area is drawn on its own in place of the whole tree.
        if (const auto maximized = controller->maximizedArea()) root = viewFor(areaOf(maximized));
        else if (controller->root()) root = viewFor(controller->root());
    }
    if (root) {
        if (root->parentWidget() != this) root->setParent(this);
        if (root->geometry() != rect()) root->setGeometry(rect());
        root->show();
    }
    // Views of areas no longer drawn go; their panels wait aside until drawn again.
    for (auto& [key, view] : views_)
        if (const auto next = nextViews_.find(key); view && (next == nextViews_.end() || next->second != view)) {
            view->hide();
            // Unparented before deleteLater so it leaves the container at once; retired_ keeps it
            // so the destructor can delete it if the container goes first.
            view->setParent(nullptr);
            splitAreas_.erase(view.data());
            view->deleteLater();
            retired_.push_back(view);
        }
    // Entries whose deferred deletion has already run are dropped.
    std::erase_if(retired_, [](const QPointer<QWidget>& view) { return view.isNull(); });
    views_.swap(nextViews_);
    nextViews_.clear();
    // Panels of items no longer in the tree go.
    std::unordered_set<const void*> live;
    if (host_.controller)
        for (const DockingAreaPtr& area : host_.controller->layoutAreas())
            if (area->kind() == DockingAreaKind::item) live.insert(static_cast<DockingItem&>(*area).content().get());
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (!live.count(it->first) || it->second.handle.expired()) {
            if (it->second.widget) it->second.widget->deleteLater();
            it = panels_.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after retirement, so panels left inside unparented views are pulled under the parking
    // widget instead of staying inside those views.
    parkLoosePanels();
    root_ = root;
}

void DockingContainer::parkLoosePanels() {
    for (auto& [handle, panel] : panels_)
        if (panel.widget && !isAncestorOf(panel.widget)) panel.widget->setParent(parking_);
}

QWidget* DockingContainer::viewFor(const DockingAreaPtr& area) {
    // Rows and columns become split views. Any other area becomes a tabs view when it has more
    // than one tab, and an item view otherwise.
    if (area->kind() == DockingAreaKind::row || area->kind() == DockingAreaKind::column) return splitViewFor(area);
    const QString key = drawnKey(*area);
    QWidget* existing = keptView(key);
    DockingViewBase* view = nullptr;
    const auto tabs = area->kind() == DockingAreaKind::tabs ? std::static_pointer_cast<DockingTabs>(area) : nullptr;
    // A tabs area with one tab is drawn as a plain item view of that tab, and the tabs area is
    // passed along with it.
    if (tabs && tabs->count() > 1) {
        auto* tabsView = dynamic_cast<DockingTabsWidget*>(existing);
        if (tabsView) {
            tabsView->setArea(tabs);
        } else {
            tabsView = new DockingTabsWidget(host_, tabs, this);  // made inside, so it finds its themes
            ++viewsMade_;
        }
        view = tabsView;
    } else {
        DockingItemPtr item = tabs ? tabs->item(0) : std::static_pointer_cast<DockingItem>(area);
        auto* itemView = dynamic_cast<DockingItemWidget*>(existing);
        if (itemView) {
            itemView->setArea(item, tabs);
        } else {
            itemView = new DockingItemWidget(host_, item, tabs, this);
            ++viewsMade_;
        }
        view = itemView;
    }
    view->refresh();
    nextViews_[key] = view;
    return view;
}

namespace {

bool dockingSamePanes(const std::vector<MultiSplitPane>& a, const std::vector<MultiSplitPane>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MultiSplitPane& x, const MultiSplitPane& y) {
        return x.id == y.id && x.settings.flex() == y.settings.flex() && x.settings.size() == y.settings.size() &&
               x.settings.min() == y.settings.min() && x.settings.max() == y.settings.max();
    });
}

}  // namespace

QWidget* DockingContainer::splitViewFor(const DockingAreaPtr& area) {
    const QString key = drawnKey(*area);
    auto* split = dynamic_cast<MultiSplitView*>(keptView(key));
    if (!split) {
        split = new MultiSplitView(area->kind() == DockingAreaKind::row ? Qt::Horizontal : Qt::Vertical, this);
        QObject::connect(split, &MultiSplitView::panesChanged, split, [this, split] {
            // The user's divider drags go back into the areas, which the layout text writes.
            const auto parent = std::static_pointer_cast<DockingParentArea>(splitAreas_[split].lock());
            if (!parent || parent->disposed()) return;
            const auto& panes = split->controller().panes();
            // Pane settings are copied back by position, up to the shorter of the two lists.
            for (size_t i = 0; i < panes.size() && i < parent->children().size(); ++i) parent->children()[i]->pane() = panes[i].settings;
        });
    }
    // Recorded before the children are drawn, so the split claims its key first; a child of the
    // same kind and id then gets the '#' suffix.
    splitAreas_[split] = area;
    nextViews_[key] = split;
    const auto& children = static_cast<DockingParentArea&>(*area).children();
    std::vector<MultiSplitPane> panes;
    std::vector<QWidget*> views;
    for (const DockingAreaPtr& child : children) {
        panes.push_back({child->id(), child->pane()});
        views.push_back(viewFor(child));
    }
    // A split whose panes and views are the same keeps its layout.
    const bool same = dockingSamePanes(panes, split->controller().panes()) &&
                      std::equal(views.begin(), views.end(), split->views().begin(), split->views().end());
    // Otherwise setPanes replaces the layout, for example when a child was added or a pane's flex
    // differs from its area's.
    if (!same) split->setPanes(MultiSplitController(std::move(panes)), views);
    return split;
}

DockingViewBase* DockingContainer::viewOf(const DockingArea& area) const {
    const auto it = views_.find(viewKey(area));
    // Looks up only the plain key, so the second area of a repeated id is not found here.
    return it == views_.end() ? nullptr : dynamic_cast<DockingViewBase*>(it->second.data());
}

DockingViewBase* DockingContainer::viewAt(const QPoint& point) const {
    // Walks up from the deepest child under the point to the first docking view, stopping at the
    // container.
    for (QWidget* w = childAt(point); w && w != this; w = w->parentWidget())
        if (auto* view = dynamic_cast<DockingViewBase*>(w)) return view;
    return nullptr;
}

bool DockingContainer::event(QEvent* event) {
    // Passed on to QWidget afterwards, so the event is still handled as usual.
    if (event->type() == DockingThemeChangeEvent::eventType()) invalidate();
    return QWidget::event(event);
}

void DockingContainer::resizeEvent(QResizeEvent*) {
    // Only the root view follows the container's size; the views below it are laid out by their
    // parents.
    if (root_) root_->setGeometry(rect());
}

}  // namespace zt
