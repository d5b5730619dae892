#include "presentation/widgets/docking/internal/widgets/DockingViewBase.h"

#include <QResizeEvent>

#include "core/log/LogService.h"
#include "presentation/widgets/docking/internal/widgets/ContentWrapperBase.h"
#include "presentation/widgets/docking/internal/widgets/DragOverPosition.h"
#include "presentation/widgets/docking/internal/widgets/DropFeedbackWidget.h"
#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/theme/DockingTheme.h"

namespace zt {

DockingViewBase::DockingViewBase(const DockingViewHost& host, QWidget* parent)
    : QWidget(parent), host_(host), tabbed_(new DockingTabbedView(this)) {}

void DockingViewBase::arrange() {
    const bool dragging = host_.dragOver && host_.dragOver->enable();
    if (dragging && !feedback_) {
        feedback_ = new DropFeedbackWidget(this);
        feedback_->setView(tabbed_);
        feedback_->setPosition(active_);
        feedback_->setGeometry(rect());
        feedback_->show();
    } else if (!dragging && feedback_) {
        tabbed_->setParent(this);
        tabbed_->setGeometry(rect());
        tabbed_->show();
        delete feedback_;
        feedback_ = nullptr;
        active_.reset();
    }
}

void DockingViewBase::resizeEvent(QResizeEvent*) {
    if (feedback_) feedback_->setGeometry(rect());
    else tabbed_->setGeometry(rect());
}

DropPositionCallback DockingViewBase::positionCallback() {
    QPointer<DockingViewBase> self(this);
    return [self](std::optional<DropPosition> position) {
        if (self) self->setActivePosition(position);
    };
}

void DockingViewBase::setActivePosition(std::optional<DropPosition> position) {
    if (active_ == position) return;
    active_ = position;
    ++positionChanges_;
    if (feedback_) feedback_->setPosition(position);
}

ContentWrapperBase* DockingViewBase::wrapper() const { return dynamic_cast<ContentWrapperBase*>(tabbed_->content()); }

bool DockingViewBase::dragOverAt(const QPoint& point, const DockingItemPtr& dragged) {
    const QPoint inTabbed = tabbed_->mapFrom(this, point);
    if (tabbed_->dropIndexAt(inTabbed)) {
        setActivePosition(std::nullopt);
        return true;
    }
    ContentWrapperBase* content = wrapper();
    DropAnchorBaseWidget* anchor = content ? content->anchorAt(content->mapFrom(this, point)) : nullptr;
    if (!anchor) {
        setActivePosition(std::nullopt);
        return false;
    }
    return anchor->dragOver(dragged);
}

void DockingViewBase::dragLeave() { setActivePosition(std::nullopt); }

namespace {

DockingItemPtr draggedDockingItem(const DragEvent& event) {
    const auto* item = std::any_cast<DockingItemPtr>(&event.payload);
    return item ? *item : nullptr;
}

}  // namespace

bool DockingViewBase::dragEntered(const DragEvent& event) {
    const DockingItemPtr dragged = draggedDockingItem(event);
    if (!dragged) return false;
    dragOverAt(event.pos, dragged);
    return true;
}

void DockingViewBase::dragMoved(const DragEvent& event) {
    if (const DockingItemPtr dragged = draggedDockingItem(event)) dragOverAt(event.pos, dragged);
}

bool DockingViewBase::dropped(const DragEvent& event) {
    const DockingItemPtr dragged = draggedDockingItem(event);
    return dragged && dropAt(event.pos, dragged);
}

void DockingViewBase::addDragCallbacks(DockingTabbedViewCallbacks& callbacks) const {
    QPointer<DragOverPosition> dragOver = host_.dragOver;
    callbacks.onDragStarted = [dragOver] {
        if (dragOver) dragOver->setEnable(true);
    };
    callbacks.onDragEnded = [dragOver](bool) {
        if (dragOver) dragOver->setEnable(false);
    };
}

bool DockingViewBase::dropAt(const QPoint& point, const DockingItemPtr& dragged) {
    setActivePosition(std::nullopt);
    const QPoint inTabbed = tabbed_->mapFrom(this, point);
    if (tabbed_->dropIndexAt(inTabbed)) return tabbed_->dropOnStrip(dragged, inTabbed);
    ContentWrapperBase* content = wrapper();
    DropAnchorBaseWidget* anchor = content ? content->anchorAt(content->mapFrom(this, point)) : nullptr;
    return anchor && anchor->drop(dragged);
}

bool DockingViewBase::guarded(const char* what, const std::function<void()>& operation) const {
    try {
        operation();
        return true;
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(what));
        return false;
    }
}

DockingTabButton DockingViewBase::maximizeButton(const std::shared_ptr<DropArea>& area, std::optional<double> iconSize) const {
    const DockingThemeData& theme = DockingTheme::of(this);
    DockingController* controller = host_.controller;
    const bool maximized = controller->maximizedArea() == area;
    std::weak_ptr<DropArea> weak = area;
    DockingTabButton button;
    button.icon = IconData{static_cast<char32_t>(maximized ? theme.restoreIcon.codePoint : theme.maximizeIcon.codePoint)};
    button.iconSize = iconSize;
    button.onPressed = [this, controller, weak, maximized] {
        guarded(maximized ? "Docking restore failed" : "Docking maximise failed", [&] {
            if (maximized) return controller->restore();
            const auto target = weak.lock();
            if (!target) return;
            if (target->area().kind() == DockingAreaKind::item)
                controller->maximizeDockingItem(std::static_pointer_cast<DockingItem>(areaOf(target)));
            else controller->maximizeDockingTabs(std::static_pointer_cast<DockingTabs>(areaOf(target)));
        });
    };
    return button;
}

DockingTab DockingViewBase::makeTab(const DockingItemPtr& item) const {
    const DockingThemeData& theme = DockingTheme::of(this);
    DockingTab tab;
    tab.item = item;
    tab.text = item->name().value_or(QString());
    tab.dragIcon = IconData{static_cast<char32_t>(theme.dragIcon.codePoint)};
    tab.dragIconSize = std::max(6.0, theme.iconSize);
    for (const DockingHandle& handle : item->buttons())
        if (handle) tab.buttons.push_back(*std::static_pointer_cast<DockingTabButton>(handle));
    if (item->maximizable().value_or(true)) tab.buttons.push_back(maximizeButton(item, std::max(6.0, theme.iconSize)));
    tab.closable = item->closable();
    return tab;
}

DockingItemWidget::DockingItemWidget(const DockingViewHost& host, DockingItemPtr item, DockingTabsPtr loneTabs, QWidget* parent)
    : DockingViewBase(host, parent), item_(std::move(item)), loneTabs_(std::move(loneTabs)) {}

void DockingItemWidget::setArea(DockingItemPtr item, DockingTabsPtr loneTabs) {
    item_ = std::move(item);
    loneTabs_ = std::move(loneTabs);
}

void DockingItemWidget::refresh() {
    DockingTabbedViewCallbacks callbacks;
    const DockingItemPtr item = item_;
    const DockingTabsPtr loneTabs = loneTabs_;
    DockingController* controller = &this->controller();
    const DockingViewHost* host = &this->host();
    DropPositionCallback onPosition = positionCallback();
    callbacks.contentBuilder = [=](int) -> QWidget* {
        return new ItemContentWrapper(*controller, item, loneTabs, onPosition, host->panelOf ? host->panelOf(item->content()) : nullptr);
    };
    callbacks.onTabSelection = [=](int) {
        if (host->onItemSelection) host->onItemSelection(item);
    };
    callbacks.tabCloseInterceptor = [=](int) { return !host->itemCloseInterceptor || host->itemCloseInterceptor(item); };
    callbacks.onTabClose = [this, controller, item](int) { guarded("Docking close failed", [&] { controller->removeItem(item); }); };
    callbacks.onBeforeDropAccept = [this, controller, item, loneTabs](const DockingItemPtr& dragged, int index) {
        if (dragged == item) return true;
        std::shared_ptr<DropArea> target = loneTabs ? std::shared_ptr<DropArea>(loneTabs) : std::shared_ptr<DropArea>(item);
        // The strip of a lone item has one tab; a drop before or after it lands there.
        return guarded("Docking drop refused", [&] { controller->moveItem(dragged, target, std::min(index, 1), std::nullopt); });
    };
    addDragCallbacks(callbacks);
    std::vector<DockingTabButton> corner;
    if (host->dockingButtonsBuilder) corner = host->dockingButtonsBuilder(this, nullptr, item);
    tabbedView()->setTabs({makeTab(item)}, 0, std::move(corner), std::move(callbacks));
    arrange();
}

DockingTabsWidget::DockingTabsWidget(const DockingViewHost& host, DockingTabsPtr tabs, QWidget* parent)
    : DockingViewBase(host, parent), tabs_(std::move(tabs)) {}

void DockingTabsWidget::setArea(DockingTabsPtr tabs) { tabs_ = std::move(tabs); }

DockingItemPtr DockingTabsWidget::childOfTab(int tab) const {
    if (tab < 0 || tab >= static_cast<int>(childIndices_.size())) return nullptr;
    return tabs_->item(static_cast<size_t>(childIndices_[static_cast<size_t>(tab)]));
}

void DockingTabsWidget::refresh() {
    std::vector<DockingTab> tabs;
    childIndices_.clear();
    std::optional<int> selected;
    for (size_t i = 0; i < tabs_->count(); ++i) {
        const DockingItemPtr child = tabs_->item(i);
        if (!child->isVisible()) continue;
        // The selected child, or the first visible one after it; past the end, the last tab.
        if (!selected && static_cast<int>(i) >= tabs_->selectedIndex()) selected = static_cast<int>(tabs.size());
        childIndices_.push_back(static_cast<int>(i));
        tabs.push_back(makeTab(child));
    }
    if (!selected && !tabs.empty()) selected = static_cast<int>(tabs.size()) - 1;

    DockingTabbedViewCallbacks callbacks;
    const DockingTabsPtr area = tabs_;
    const std::vector<int> indices = childIndices_;
    DockingController* controller = &this->controller();
    const DockingViewHost* host = &this->host();
    DropPositionCallback onPosition = positionCallback();
    auto childAt = [area, indices](int tab) {
        return tab >= 0 && tab < static_cast<int>(indices.size()) ? area->item(static_cast<size_t>(indices[static_cast<size_t>(tab)])) : nullptr;
    };
    callbacks.contentBuilder = [=](int tab) -> QWidget* {
        const DockingItemPtr child = childAt(tab);
        return new TabsContentWrapper(*controller, area, onPosition, child && host->panelOf ? host->panelOf(child->content()) : nullptr);
    };
    callbacks.onTabSelection = [=](int tab) {
        const DockingItemPtr child = childAt(tab);
        if (!child) return;
        area->setSelectedIndex(indices[static_cast<size_t>(tab)]);
        if (host->onItemSelection) host->onItemSelection(child);
    };
    callbacks.tabCloseInterceptor = [=](int tab) {
        const DockingItemPtr child = childAt(tab);
        return child && (!host->itemCloseInterceptor || host->itemCloseInterceptor(child));
    };
    callbacks.onTabClose = [this, controller, childAt](int tab) {
        const DockingItemPtr child = childAt(tab);
        if (child) guarded("Docking close failed", [&] { controller->removeItem(child); });
    };
    callbacks.onBeforeDropAccept = [this, controller, area, indices](const DockingItemPtr& dragged, int tab) {
        const int index = tab < static_cast<int>(indices.size()) ? indices[static_cast<size_t>(tab)] : static_cast<int>(area->count());
        return guarded("Docking drop refused", [&] { controller->moveItem(dragged, area, index, std::nullopt); });
    };
    addDragCallbacks(callbacks);
    std::vector<DockingTabButton> corner;
    if (host->dockingButtonsBuilder) corner = host->dockingButtonsBuilder(this, area, nullptr);
    if (area->maximizable().value_or(true)) corner.push_back(maximizeButton(area, std::nullopt));
    tabbedView()->setTabs(std::move(tabs), selected, std::move(corner), std::move(callbacks));
    arrange();
}

}  // namespace zt
