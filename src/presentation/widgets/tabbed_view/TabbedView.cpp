/*
 * Lays out a tabs area above a content area and keeps both in step with the controller: every
 * controller notification, option change, theme change or resize ends in rebuild or relayout. Each
 * host callback in the options runs through tabbedViewGuard, so an exception is logged and counts
 * as no answer. Tabs and the corner report clicks, closes, drags and drops through selectTab,
 * closeTab, startTabDrag and dropTab, which call the controller. While a drag runs,
 * draggingTabIndex_ is set; it blocks selection and new drags until the drag controller's
 * completion or cancel callback clears it.
 */
#include "presentation/widgets/tabbed_view/TabbedView.h"

#include "core/log/LogService.h"
#include "presentation/theming/TabbedViewTheme.h"
#include "presentation/widgets/tabbed_view/ContentArea.h"
#include "presentation/widgets/tabbed_view/DragController.h"
#include "presentation/widgets/tabbed_view/TabWidget.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsArea.h"

#include <QEvent>

namespace zt {

namespace {

// Runs a host callback at the view's edge: an error is logged, never carried into Qt's loop.
template <typename F>
bool tabbedViewGuard(const char* what, F&& f) {
    // Only exceptions derived from std::exception are caught; the false result lets a caller skip
    // the steps that depend on the callback.
    try {
        f();
        return true;
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(what));
        return false;
    }
}

}  // namespace

TabbedView::TabbedView(TabbedViewController* controller, TabbedViewOptions options, QWidget* parent)
    : ThemedWidget(parent), options_(std::move(options)), theme_(TabbedViewTheme::of(parent)) {
    tabsArea_ = new TabsArea(this);
    contentArea_ = new ContentArea(this);
    // setController ends in rebuild, which syncs both areas, so they must exist before this call.
    setController(controller);
}

TabbedView::~TabbedView() {
    // The QPointer is null once the controller is destroyed, so the disconnect runs only for a
    // live controller.
    if (controller_) disconnect(controllerConnection_);
}

void TabbedView::setController(TabbedViewController* controller) {
    // Only a repeat of the same non-null controller returns early; setting null again still
    // rebuilds.
    if (controller_ == controller && controller) return;
    if (controller_) disconnect(controllerConnection_);
    controller_ = controller;
    if (controller)
        controllerConnection_ =
            connect(controller, &TabbedViewController::changed, this, &TabbedView::controllerChanged);
    rebuild();
}

void TabbedView::setOptions(TabbedViewOptions options) {
    options_ = std::move(options);
    rebuild();
}

void TabbedView::controllerChanged() {
    // Runs on every notification, even when the selection did not move, and before the rebuild.
    if (options_.onTabSelection && controller_) {
        const std::optional<int> selected = controller_->selectedIndex();
        tabbedViewGuard("Tab selection", [&] { options_.onTabSelection(selected); });
    }
    rebuild();
}

void TabbedView::rebuild() {
    theme_ = TabbedViewTheme::of(parentWidget());
    tabsArea_->sync();
    contentArea_->sync();
    relayout();
}

void TabbedView::relayout() {
    ++layoutCount_;
    // Example: height 300 and a tabs layout of 31.2 give a tabs area 32 high and content 268 high;
    // the content height never drops below 0.
    const double h = tabsArea_->performLayout(width(), height());
    tabsArea_->setGeometry(0, 0, width(), int(std::ceil(h)));
    contentArea_->setGeometry(0, tabsArea_->height(), width(), std::max(0, height() - tabsArea_->height()));
    contentArea_->update();
}

void TabbedView::resizeEvent(QResizeEvent*) { relayout(); }

bool TabbedView::event(QEvent* event) {
    const bool handled = ThemedWidget::event(event);
    // Under another parent, or shown inside a theme since made, the nearest theme may differ.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) appearanceChanged();
    return handled;
}

void TabbedView::appearanceChanged() {
    const TabbedViewThemeData& theme = TabbedViewTheme::of(parentWidget());
    // Rebuilds only when the nearest theme differs from the one last read.
    if (theme == theme_) return;
    rebuild();
}

void TabbedView::setDraggingTabIndex(std::optional<int> index) {
    draggingTabIndex_ = index;
    // The rebuild lets the tabs and the corner see the drag state; the corner's buttons go
    // inactive while it is set.
    rebuild();
}

void TabbedView::selectTab(int index) {
    // Clicks are ignored while a tab is being dragged.
    if (draggingTabIndex_ || !controller_) return;
    tabbedViewGuard("Tab click", [&] { controller_->setSelectedIndex(index); });
}

void TabbedView::closeTab(int index) {
    if (!controller_) return;
    bool allowed = false;
    // With no interceptor, or one that throws, allowed stays false and nothing closes.
    if (options_.tabCloseInterceptor) tabbedViewGuard("Tab close", [&] { allowed = options_.tabCloseInterceptor(index); });
    if (!allowed) return;
    // Cleared before the removal renumbers the tabs, so no highlight stays on a shifted index.
    tabsArea_->setHighlightedIndex(std::nullopt);
    TabDataPtr removed;
    // If removeTab throws, onTabClose is not called.
    if (!tabbedViewGuard("Tab close", [&] { removed = controller_->removeTab(index); })) return;
    if (options_.onTabClose) tabbedViewGuard("Tab close", [&] { options_.onTabClose(index, removed); });
}

void TabbedView::startTabDrag(TabWidget* tab, const QPoint& globalPos, const QPoint& pointerOnTab) {
    if (!controller_ || draggingTabIndex_) return;
    const int index = tab->index();
    const TabDataPtr data = tab->tab();
    DraggableConfig config;
    if (options_.draggableConfigBuilder)
        tabbedViewGuard("Tab drag", [&] { config = options_.draggableConfigBuilder(*controller_, index, data); });
    // Grabbed before setDraggingTabIndex rebuilds the tabs, so the image shows the tab as it
    // looked when pressed.
    const QPixmap pixmap = tab->grab();
    const QPoint hotSpot = config.dragAnchorStrategy ? config.dragAnchorStrategy(pointerOnTab) : pointerOnTab;
    // The callbacks can run after this view is destroyed; the QPointer lets them skip it.
    const QPointer<TabbedView> self = this;
    DragController::Options drag{pixmap, hotSpot, DraggableData{controller_, data},
                                 [self, completed = config.onDragCompleted] {
                                     if (self) self->setDraggingTabIndex(std::nullopt);
                                     if (completed) tabbedViewGuard("Tab drag", completed);
                                 },
                                 [self] {
                                     if (self) self->setDraggingTabIndex(std::nullopt);
                                 }};
    DragController* controller = DragController::of(this);
    // Another drag already running leaves this view's state untouched.
    if (controller->active()) return;
    setDraggingTabIndex(index);
    controller->start(tab, globalPos, std::move(drag));
    if (config.onDragStarted) tabbedViewGuard("Tab drag", config.onDragStarted);
}

void TabbedView::dropTab(const DraggableData& data, int dropIndex) {
    if (!controller_ || !data.tab) return;
    bool accepted = false;
    if (options_.onBeforeDropAccept)
        tabbedViewGuard("Tab drop", [&] { accepted = options_.onBeforeDropAccept(data, *controller_, dropIndex); });
    // No onBeforeDropAccept, or one that throws, means the drop is refused.
    if (!accepted) return;
    tabbedViewGuard("Tab drop", [&] {
        if (data.controller == controller_) {
            // A tab removed from its controller has index -1, so such a tab is not moved.
            if (data.tab->index >= 0) controller_->reorderTab(data.tab->index, dropIndex);
        } else if (data.controller && data.tab->index >= 0) {
            // Moves the tab across controllers, clamping the slot: dropping at 7 into 3 tabs
            // inserts at 3.
            const TabDataPtr tab = data.controller->removeTab(data.tab->index);
            controller_->insertTab(std::min(dropIndex, controller_->length()), tab);
        }
    });
}

}  // namespace zt
