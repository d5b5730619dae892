/*
 * Base of the docking views that show one item or one tabs area through a TabbedView fed by a tabs
 * controller that the view owns. refresh builds a DockingViewSource snapshot of what the tabs show
 * (names, flags, handle pointers, theme icons) and rebuilds the tabs only when it differs from the
 * one last built; otherwise the existing tabs and content are just pointed at the new areas. Drags
 * over the view go to the strip, which takes a drop at a tab position, or to the content's drop
 * anchors; arrange lays a DropFeedbackWidget over the tabbed view while the host's drop layer is
 * enabled. DockingItemWidget shows a single item, and DockingTabsWidget shows the visible children
 * of a tabs area, mapping tab positions to child indices. Controller calls run through guarded,
 * which logs std::exception failures rather than letting them escape.
 */
#include "presentation/widgets/docking/internal/widgets/DockingViewBase.h"

#include <QResizeEvent>
#include <cmath>

#include "core/log/LogService.h"
#include "presentation/widgets/docking/internal/widgets/ContentWrapperBase.h"
#include "presentation/widgets/docking/internal/widgets/DragOverPosition.h"
#include "presentation/widgets/docking/internal/widgets/DropFeedbackWidget.h"
#include "presentation/widgets/docking/layout/DockingController.h"
#include "presentation/widgets/docking/theme/DockingTheme.h"
#include "presentation/widgets/tabbed_view/ContentArea.h"
#include "presentation/widgets/tabbed_view/TabWidget.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsArea.h"

namespace zt {

namespace {

// Where the pointer holds a dragged docking tab's image.
constexpr QPoint kDockingDragAnchor{20, 20};

// A payload can be the tab strip's DraggableData or a bare DockingItemPtr; anything else gives
// null, and the view then ignores the drag.
DockingItemPtr dockingDraggedItem(const DragEvent& event) {
    if (const auto* data = std::any_cast<DraggableData>(&event.payload)) return DockingViewBase::itemOf(data->tab);
    const auto* item = std::any_cast<DockingItemPtr>(&event.payload);
    return item ? *item : nullptr;
}

}  // namespace

DockingViewBase::DockingViewBase(const DockingViewHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    // The options are built once; their callbacks reach the view through a weak pointer and read
    // its current state.
    tabbed_ = new TabbedView(&tabsController_, makeOptions(), this);
}

DockingViewBase::~DockingViewBase() {
    // The tabbed view goes first: it listens to the controller held here.
    delete tabbed_;
}

// Null for a null tab or for a tab whose value is not a DockingItemPtr.
DockingItemPtr DockingViewBase::itemOf(const TabDataPtr& tab) {
    if (!tab) return nullptr;
    const auto* item = std::any_cast<DockingItemPtr>(&tab->value);
    return item ? *item : nullptr;
}

// Null when no content is shown or the content is not a ContentWrapperBase.
ContentWrapperBase* DockingViewBase::tabContent() const {
    return dynamic_cast<ContentWrapperBase*>(tabbed_->contentArea()->content());
}

TabbedViewOptions DockingViewBase::makeOptions() {
    // Every callback reads the view's current areas, so the options are made once.
    const QPointer<DockingViewBase> self(this);
    TabbedViewOptions options;
    // No content is built before the first refresh has recorded a snapshot.
    options.contentBuilder = [self](QWidget*, int tab) -> QWidget* { return self && self->built_ ? self->makeContent(tab) : nullptr; };
    options.onTabSelection = [self](std::optional<int> tab) {
        // Only a choice among the tabs made last is the user's; a drop's own moves are not.
        if (self && tab && self->holdsBuiltTabs()) self->tabSelected(*tab);
    };
    options.tabCloseInterceptor = [self](int tab) {
        // Refuses a position outside the tabs or a tab without an item; with no host interceptor,
        // closing is allowed.
        if (!self || tab < 0 || tab >= self->tabsController_.length()) return false;
        const DockingItemPtr item = itemOf(self->tabsController_.tabs()[static_cast<size_t>(tab)]);
        return item && (!self->host_.itemCloseInterceptor || self->host_.itemCloseInterceptor(item));
    };
    options.onTabClose = [self](int, const TabDataPtr& removed) {
        const DockingItemPtr item = itemOf(removed);
        // The item is removed through the controller; if that fails, the failure is logged and the
        // close goes no further.
        if (self && item) self->guarded("Docking close failed", [&] { self->controller().removeItem(item); });
    };
    options.tabsAreaButtonsBuilder = [self](QWidget* context, int) {
        // Nothing before the first refresh: the view is still being made then.
        return self && self->built_ ? self->cornerButtons(context) : std::vector<DockingTabButton>{};
    };
    options.draggableConfigBuilder = [self](TabbedViewController&, int, const TabDataPtr&) {
        return self ? self->dragConfig() : DraggableConfig{};
    };
    // Refused when the view is gone or the dragged tab holds no docking item.
    options.onBeforeDropAccept = [self](const DraggableData& data, TabbedViewController&, int tab) {
        const DockingItemPtr dragged = itemOf(data.tab);
        return self && dragged && self->dropOnStrip(dragged, tab);
    };
    return options;
}

// Each tab drag holds its image at 20, 20 whatever point was pressed, and enables the host's drop
// layer for as long as the drag lasts.
DraggableConfig DockingViewBase::dragConfig() {
    DraggableConfig config;
    config.dragAnchorStrategy = [](const QPoint&) { return kDockingDragAnchor; };
    const QPointer<DragOverPosition> dragOver = host_.dragOver;
    const QPointer<TabbedView> view = tabbed_;
    config.onDragStarted = [dragOver, view] {
        if (!dragOver) return;
        dragOver->setEnable(true);
        // The drop layer goes at the end of every drag, dropped or cancelled.
        if (view)
            QObject::connect(DragController::of(view), &DragController::finished, dragOver.data(), [dragOver](bool) {
                if (dragOver) dragOver->setEnable(false);
            }, Qt::SingleShotConnection);
    };
    config.onDragCompleted = [dragOver] {
        if (dragOver) dragOver->setEnable(false);
    };
    return config;
}

void DockingViewBase::refresh() {
    DockingViewSource now = source();
    // Fast path: not invalidated, built before, the same snapshot, and the tabbed view still
    // holding the tabs built last.
    if (!stale_ && built_ && *built_ == now && holdsBuiltTabs()) {
        // The same tabs: they, the content and its panel stay; only the areas are new.
        const std::vector<DockingItemPtr> items = tabItems();
        // Tabs are matched to items by position, stopping at the shorter list.
        for (size_t i = 0; i < items.size() && i < builtTabs_.size(); ++i) builtTabs_[i]->value = items[i];
        if (ContentWrapperBase* content = tabContent()) retarget(*content);
        arrange();
        return;
    }
    // Slow path: counts the rebuild, makes fresh tabs, hands them and the snapshot's selection to
    // the tabs controller, and records the snapshot.
    ++tabRebuilds_;
    const std::vector<DockingItemPtr> items = tabItems();
    builtTabs_.clear();
    for (size_t i = 0; i < items.size(); ++i) builtTabs_.push_back(makeTab(items[i], now, i));
    tabsController_.rebuild(builtTabs_, now.selected);
    built_ = std::move(now);
    stale_ = false;
    tabbed_->rebuild();
    arrange();
    // The tab's title may be longer or shorter now (another language, another theme).
    updateGeometry();
}

// The snapshot keeps raw pointers of the content, the leading builder and the button handles, so
// new item objects that carry the same handles give the same values.
DockingViewSource DockingViewBase::sourceOf(const std::vector<DockingItemPtr>& items) const {
    const DockingThemeData& theme = DockingTheme::of(this);
    DockingViewSource source;
    source.iconSize = theme.iconSize;
    source.maximizeCodePoint = theme.maximizeIcon.codePoint;
    source.restoreCodePoint = theme.restoreIcon.codePoint;
    source.dragCodePoint = theme.dragIcon.codePoint;
    const auto maximized = host_.controller->maximizedArea();
    for (const DockingItemPtr& item : items) {
        DockingTabSource tab;
        tab.name = item->name().value_or(QString());
        tab.closable = item->closable();
        tab.maximizable = item->maximizable().value_or(true);
        // The tab restores when the maximised area is this very item.
        tab.restores = maximized && areaOf(maximized).get() == item.get();
        tab.content = item->content().get();
        tab.leading = item->leadingContentBuilder().get();
        for (const DockingHandle& handle : item->buttons()) tab.buttons.push_back(handle.get());
        source.tabs.push_back(std::move(tab));
    }
    return source;
}

// Copies the leading builder and button actions out of the item's handles, skipping null button
// handles; a maximisable item gets an area button after its own buttons, with a size of at least
// 6.
TabDataPtr DockingViewBase::makeTab(const DockingItemPtr& item, const DockingViewSource& source, size_t index) {
    const DockingTabSource& from = source.tabs[index];
    TabDataOptions options;
    options.value = item;
    options.text = from.name;
    options.dragIcon = IconData{static_cast<char32_t>(source.dragCodePoint)};
    options.dragIconSize = source.iconSize;
    if (const auto& leading = item->leadingContentBuilder())
        options.leadingContentBuilder = *std::static_pointer_cast<TabData::LeadingContentBuilder>(leading);
    for (const DockingHandle& handle : item->buttons())
        if (handle) options.buttons.push_back(*std::static_pointer_cast<DockingTabButton>(handle));
    options.closable = from.closable;
    TabDataPtr tab = TabData::make(std::move(options));
    if (from.maximizable) {
        // The tab's item, as the tab holds it now.
        std::weak_ptr<TabData> weak = tab;
        // A weak pointer is used because the button lives in the tab, so a strong one would keep
        // the tab alive through its own button; it also reads the item the tab holds at press
        // time, after any refresh has re-pointed it.
        tab->buttons.push_back(areaButton(from.restores, std::max(6.0, source.iconSize), [weak]() -> std::shared_ptr<DropArea> {
            return itemOf(weak.lock());
        }));
    }
    return tab;
}

// The icon follows restores. A press either restores, or maximises the area returned at press time
// as an item or as tabs by its kind; a null area does nothing, and errors are logged.
DockingTabButton DockingViewBase::areaButton(bool restores, std::optional<double> iconSize, std::function<std::shared_ptr<DropArea>()> area) {
    const DockingThemeData& theme = DockingTheme::of(this);
    const QPointer<DockingViewBase> self(this);
    DockingTabButton button;
    button.icon = IconData{static_cast<char32_t>(restores ? theme.restoreIcon.codePoint : theme.maximizeIcon.codePoint)};
    button.iconSize = iconSize;
    button.onPressed = [self, restores, area = std::move(area)] {
        if (!self) return;
        self->guarded(restores ? "Docking restore failed" : "Docking maximise failed", [&] {
            DockingController& controller = self->controller();
            if (restores) return controller.restore();
            const auto target = area();
            if (!target) return;
            if (target->area().kind() == DockingAreaKind::item)
                controller.maximizeDockingItem(std::static_pointer_cast<DockingItem>(areaOf(target)));
            else controller.maximizeDockingTabs(std::static_pointer_cast<DockingTabs>(areaOf(target)));
        });
    };
    return button;
}

const std::vector<int>& DockingViewBase::builtChildIndices() const {
    // A static empty list, so the returned reference stays valid before the first build.
    static const std::vector<int> none;
    return built_ ? built_->childIndices : none;
}

std::optional<int> DockingViewBase::childIndexOf(int tab) const {
    // None before the first build or for a position outside the built tabs.
    if (!built_ || tab < 0 || tab >= static_cast<int>(built_->childIndices.size())) return std::nullopt;
    return built_->childIndices[static_cast<size_t>(tab)];
}

// While the drop layer is on, a feedback widget covers the whole view and shows the tabbed view
// and the active drop position.
void DockingViewBase::arrange() {
    const bool dragging = host_.dragOver && host_.dragOver->enable();
    if (dragging && !feedback_) {
        feedback_ = new DropFeedbackWidget(this);
        feedback_->setView(tabbed_);
        feedback_->setPosition(active_);
        feedback_->setGeometry(rect());
        feedback_->show();
    } else if (!dragging && feedback_) {
        // The tabbed view is re-parented to this view before the feedback widget is deleted,
        // because Qt deletes a widget's children along with it.
        tabbed_->setParent(this);
        tabbed_->setGeometry(rect());
        tabbed_->show();
        delete feedback_;
        feedback_ = nullptr;
        // The drop position is forgotten when a drag ends.
        active_.reset();
    }
}

void DockingViewBase::resizeEvent(QResizeEvent*) {
    // Whichever widget is on top fills the view.
    if (feedback_) feedback_->setGeometry(rect());
    else tabbed_->setGeometry(rect());
}

DropPositionCallback DockingViewBase::positionCallback() {
    QPointer<DockingViewBase> self(this);
    // Positions reported after the view is gone are ignored.
    return [self](std::optional<DropPosition> position) {
        if (self) self->setActivePosition(position);
    };
}

void DockingViewBase::setActivePosition(std::optional<DropPosition> position) {
    // Repeated positions are ignored, so positionChanges_ counts only real changes.
    if (active_ == position) return;
    active_ = position;
    ++positionChanges_;
    if (feedback_) feedback_->setPosition(position);
}

namespace {

// The drop index of a strip point: the tab it lies before or on, the tab count past the last.
std::optional<int> dockingStripIndexAt(TabbedView& tabbed, const QPoint& inView, const QWidget* view) {
    TabsArea* strip = tabbed.tabsArea();
    // Outside the strip there is no index. Hidden tabs are skipped, and the first visible tab
    // whose right edge is at or past x is chosen. With right edges 99 and 199, x 150 gives 1 and x
    // 250 gives 2.
    const QPoint point = strip->mapFrom(view, inView);
    if (!strip->rect().contains(point)) return std::nullopt;
    const auto& tabs = strip->tabs();
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        const TabWidget* tab = tabs[static_cast<size_t>(i)];
        if (tab->isVisibleTo(strip) && point.x() <= tab->geometry().right()) return i;
    }
    return static_cast<int>(tabs.size());
}

}  // namespace

bool DockingViewBase::dragOverAt(const QPoint& point, const DockingItemPtr& dragged) {
    // Over the strip the drop band is cleared and the drag accepted; over the content the anchor
    // under the point decides; anywhere else the band is cleared and the drag refused.
    if (dockingStripIndexAt(*tabbed_, point, this)) {
        setActivePosition(std::nullopt);
        return true;
    }
    ContentWrapperBase* content = tabContent();
    DropAnchorBaseWidget* anchor = content ? content->anchorAt(content->mapFrom(this, point)) : nullptr;
    if (!anchor) {
        setActivePosition(std::nullopt);
        return false;
    }
    return anchor->dragOver(dragged);
}

void DockingViewBase::dragLeave() { setActivePosition(std::nullopt); }

// Any docking item is accepted whatever the position says, so that later moves keep reaching this
// view.
bool DockingViewBase::dragEntered(const DragEvent& event) {
    const DockingItemPtr dragged = dockingDraggedItem(event);
    if (!dragged) return false;
    dragOverAt(event.pos, dragged);
    return true;
}

void DockingViewBase::dragMoved(const DragEvent& event) {
    if (const DockingItemPtr dragged = dockingDraggedItem(event)) dragOverAt(event.pos, dragged);
}

bool DockingViewBase::dropped(const DragEvent& event) {
    const DockingItemPtr dragged = dockingDraggedItem(event);
    return dragged && dropAt(event.pos, dragged);
}

bool DockingViewBase::dropAt(const QPoint& point, const DockingItemPtr& dragged) {
    // The highlight is cleared before the drop acts, whether or not the drop is taken.
    setActivePosition(std::nullopt);
    if (const auto index = dockingStripIndexAt(*tabbed_, point, this)) return dropOnStrip(dragged, *index);
    ContentWrapperBase* content = tabContent();
    DropAnchorBaseWidget* anchor = content ? content->anchorAt(content->mapFrom(this, point)) : nullptr;
    return anchor && anchor->drop(dragged);
}

// Only std::exception is caught, and it is logged with the given message; any other exception
// propagates.
bool DockingViewBase::guarded(const char* what, const std::function<void()>& operation) const {
    try {
        operation();
        return true;
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(what));
        return false;
    }
}

DockingItemWidget::DockingItemWidget(const DockingViewHost& host, DockingItemPtr item, DockingTabsPtr loneTabs, QWidget* parent)
    : DockingViewBase(host, parent), item_(std::move(item)), loneTabs_(std::move(loneTabs)) {}

void DockingItemWidget::setArea(DockingItemPtr item, DockingTabsPtr loneTabs) {
    item_ = std::move(item);
    loneTabs_ = std::move(loneTabs);
}

// Minimum width is the strip's natural width rounded up; there is no minimum height.
QSize DockingItemWidget::minimumSizeHint() const {
    return {static_cast<int>(std::ceil(tabbedView()->tabsArea()->naturalWidth())), 0};
}

DockingViewSource DockingItemWidget::source() const {
    // One tab at child index 0, always selected.
    DockingViewSource source = sourceOf({item_});
    source.childIndices = {0};
    source.selected = 0;
    return source;
}

QWidget* DockingItemWidget::makeContent(int) {
    const auto& panelOf = host().panelOf;
    // The panel widget comes from the host's panelOf for the item's content handle, or is null
    // without it.
    return new ItemContentWrapper(controller(), item_, loneTabs_, positionCallback(), panelOf ? panelOf(item_->content()) : nullptr);
}

bool DockingItemWidget::dropOnStrip(const DockingItemPtr& dragged, int tab) {
    // A tab dropped back on its own strip is accepted and nothing moves.
    if (dragged == item_) return true;  // its own tab: nothing moves
    const std::shared_ptr<DropArea> target = loneTabs_ ? std::shared_ptr<DropArea>(loneTabs_) : std::shared_ptr<DropArea>(item_);
    // The strip of a lone item has one tab; a drop before or after it lands there.
    return guarded("Docking drop refused", [&] { controller().moveItem(dragged, target, std::min(tab, 1), std::nullopt); });
}

void DockingItemWidget::retarget(ContentWrapperBase& content) {
    // Only an item wrapper is re-pointed; any other content is left as it is.
    if (auto* wrapper = dynamic_cast<ItemContentWrapper*>(&content)) wrapper->setTarget(item_, loneTabs_);
}

std::vector<DockingTabButton> DockingItemWidget::cornerButtons(QWidget* context) {
    const auto& builder = host().dockingButtonsBuilder;
    // The host builder receives the item and no tabs area.
    return builder ? builder(context, nullptr, item_) : std::vector<DockingTabButton>{};
}

void DockingItemWidget::tabSelected(int) {
    if (host().onItemSelection) host().onItemSelection(item_);
}

DockingTabsWidget::DockingTabsWidget(const DockingViewHost& host, DockingTabsPtr tabs, QWidget* parent)
    : DockingViewBase(host, parent), tabs_(std::move(tabs)) {}

void DockingTabsWidget::setArea(DockingTabsPtr tabs) { tabs_ = std::move(tabs); }

// Hidden children get no tab, so tab positions can differ from child indices.
std::vector<DockingItemPtr> DockingTabsWidget::tabItems() const {
    std::vector<DockingItemPtr> items;
    for (size_t i = 0; i < tabs_->count(); ++i)
        if (tabs_->item(i)->isVisible()) items.push_back(tabs_->item(i));
    return items;
}

DockingViewSource DockingTabsWidget::source() const {
    DockingViewSource source = sourceOf(tabItems());
    for (size_t i = 0; i < tabs_->count(); ++i) {
        if (!tabs_->item(i)->isVisible()) continue;
        // The selected child, or the first visible one after it; past the end, the last tab.
        if (!source.selected && static_cast<int>(i) >= tabs_->selectedIndex()) source.selected = static_cast<int>(source.childIndices.size());
        source.childIndices.push_back(static_cast<int>(i));
    }
    if (!source.selected && !source.childIndices.empty()) source.selected = static_cast<int>(source.childIndices.size()) - 1;
    source.areaMaximizable = tabs_->maximizable().value_or(true);
    const auto maximized = host().controller->maximizedArea();
    // The area restores when the maximised area is this tabs area.
    source.areaRestores = maximized && areaOf(maximized).get() == tabs_.get();
    return source;
}

DockingItemPtr DockingTabsWidget::childOfTab(int tab) const {
    const auto child = childIndexOf(tab);
    // Maps through the indices of the last build; an index that is now past the end gives null.
    return child && *child < static_cast<int>(tabs_->count()) ? tabs_->item(static_cast<size_t>(*child)) : nullptr;
}

QWidget* DockingTabsWidget::makeContent(int tab) {
    // The tab's own item: after a drop the tabbed view may hold a tab moved in from elsewhere.
    const auto& tabs = tabsController().tabs();
    // The item is read from the tabs controller's current tabs rather than from the built indices.
    const DockingItemPtr item = tab >= 0 && tab < static_cast<int>(tabs.size()) ? itemOf(tabs[static_cast<size_t>(tab)]) : nullptr;
    const auto& panelOf = host().panelOf;
    return new TabsContentWrapper(controller(), tabs_, positionCallback(), item && panelOf ? panelOf(item->content()) : nullptr);
}

bool DockingTabsWidget::dropOnStrip(const DockingItemPtr& dragged, int tab) {
    // A position past the built tabs appends. With childIndices 1 and 2, tab 1 goes before child
    // 2, and tab 2 goes to the child count, 3.
    const int index = childIndexOf(tab).value_or(static_cast<int>(tabs_->count()));
    return guarded("Docking drop refused", [&] { controller().moveItem(dragged, tabs_, index, std::nullopt); });
}

void DockingTabsWidget::retarget(ContentWrapperBase& content) {
    // Only a tabs wrapper is re-pointed.
    if (auto* wrapper = dynamic_cast<TabsContentWrapper*>(&content)) wrapper->setTabs(tabs_);
}

std::vector<DockingTabButton> DockingTabsWidget::cornerButtons(QWidget* context) {
    const auto& builder = host().dockingButtonsBuilder;
    std::vector<DockingTabButton> buttons = builder ? builder(context, tabs_, nullptr) : std::vector<DockingTabButton>{};
    // The maximise or restore button follows the host's buttons, and its area is read through a
    // weak pointer at press time.
    if (tabs_->maximizable().value_or(true)) {
        const auto maximized = controller().maximizedArea();
        const bool restores = maximized && areaOf(maximized).get() == tabs_.get();
        const QPointer<DockingTabsWidget> self(this);
        buttons.push_back(areaButton(restores, std::nullopt, [self]() -> std::shared_ptr<DropArea> { return self ? self->tabs_ : nullptr; }));
    }
    return buttons;
}

void DockingTabsWidget::tabSelected(int tab) {
    const DockingItemPtr child = childOfTab(tab);
    if (!child) return;
    // The child index is written back to the tabs area before the host is told which child was
    // selected.
    tabs_->setSelectedIndex(*childIndexOf(tab));
    updateBuiltSelection(tab);
    if (host().onItemSelection) host().onItemSelection(child);
}

}  // namespace zt
