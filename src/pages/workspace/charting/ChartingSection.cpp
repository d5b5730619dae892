/*
 * Hosts the trading workspace's docking layout. On each refresh it fetches the current section
 * context from the dependencies and attaches its layout holder, with this widget as area builder
 * and layout parser. It then either rebuilds the saved layout, adding chart views the text lacks,
 * or builds the default one. The docking container asks makePanel for each area's widget through
 * the AreaContent handle that buildDockingItem made, and contentFor caches one handle per key so a
 * rebuild hands back the same handle. Repository, broker, selection and appearance events all go
 * through scheduleRefresh, which merges them into one refresh on the next event-loop turn.
 */
#include "pages/workspace/charting/ChartingSection.h"

#include <QCursor>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/log/LogService.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "pages/workspace/charting/ChartingSectionTexts.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/PanelTheme.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/TabbedViewTheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "presentation/widgets/docking/internal/widgets/DockingContainer.h"
#include "presentation/widgets/docking/theme/DockingTheme.h"

namespace zt {

// What an item's handle stands for: the area id it was made for (a chart view's area, a panel,
// or the id of an area the section does not know).
struct ChartingSection::AreaContent {
    // The id the handle was made with; for a chart view it still carries the prefix, which
    // makePanel strips to find the view.
    QString areaId;
    // Set only when the cache key starts with '?', as buildDockingItem does for ids it cannot
    // place; makePanel then builds a placeholder instead of a panel.
    bool unknown = false;
};

namespace {

// True for item ids made by chartingViewItem, e.g. "charting_view_abc"; an empty id is false.
bool isChartingViewId(const QString& id) { return id.startsWith(QLatin1String(ChartingSection::chartingViewPrefix)); }

QString chartingViewIdOf(const QString& areaId) {
    // Cuts the prefix by its length without checking it, so call it only after isChartingViewId;
    // e.g. "charting_view_7" gives "7".
    return areaId.mid(static_cast<int>(qstrlen(ChartingSection::chartingViewPrefix)));
}

// Automatic ids are assigned by the docking tree, not this section, so they map to an empty string
// that matches no prefix and no panel label.
QString chartingAreaIdText(const DockingArea& area) { return area.id().isAutomatic() ? QString() : area.id().toString(); }

// No tabs area of the section can be maximised.
DockingTabsOptions chartingTabsOptions(std::optional<DockingId> id, const PaneValues& pane, bool maximized, int selectedIndex) {
    DockingTabsOptions options;
    options.id = std::move(id);
    options.maximizable = false;
    options.maximized = maximized;
    options.selectedIndex = selectedIndex;
    // Copying the pane's sizing keeps a saved area's flex, size and limits across a rebuild.
    options.flex = pane.flex;
    options.size = pane.size;
    options.min = pane.min;
    options.max = pane.max;
    return options;
}

}  // namespace

// Both holder_ and the factory get defaults, so a caller may leave either empty. The widgets nest
// as column, panel theme, tabbed theme, docking theme, container; every container callback routes
// back into this object.
ChartingSection::ChartingSection(ChartingSectionDependencies deps, QWidget* parent)
    : ThemedWidget(parent), deps_(std::move(deps)) {
    // A holder given by the caller may outlive this widget; without one the section owns a private
    // holder.
    holder_ = deps_.layoutHolder ? deps_.layoutHolder : std::make_shared<DockingLayoutHolder>();
    if (!deps_.factory) deps_.factory = std::make_shared<ChartingPanelFactory>();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PanelTheme(PanelThemeLevel::level1);
    auto* docking = new DockingTheme(ThemeManager::getDockingThemeData());
    container_ = new DockingContainer;
    container_->setPanelBuilder([this](const DockingHandle& handle) { return makePanel(handle); });
    container_->setOnItemSelection([this](const DockingItemPtr& item) { onDockingItemSelected(item); });
    container_->setItemCloseInterceptor([this](const DockingItemPtr& item) { return onClosingDockingTab(item); });
    container_->setDockingButtonsBuilder([this](QWidget*, const DockingTabsPtr& tabs, const DockingItemPtr& item) {
        return onBuildDockingButtons(tabs, item);
    });
    container_->setController(&holder_->controller());
    docking->setContent(container_);
    // The docking tabs are drawn by the tabbed view, in the application's tab style.
    tabbedTheme_ = new TabbedViewTheme(ThemeManager::getTabbedViewThemeData(this));
    tabbedTheme_->setChild(docking);
    panel->setChild(tabbedTheme_);
    column->addWidget(panel);

    // The id is kept so the destructor can remove this listener.
    listener_ = holder_->controller().addListener([this] { onDockingControllerChanged(); });
    // Stream callbacks capture a QPointer rather than this, so an event arriving after destruction
    // does nothing.
    QPointer<ChartingSection> self(this);
    if (auto* events = deps_.panels.chart.repositoryEvents)
        repositorySubscription_ = events->listen([self](const RepositoryEvent& event) {
            if (self) self->onRepositoryEvent(event);
        });
    if (auto* events = deps_.brokerEvents)
        brokerSubscription_ = events->listen([self](BrokersServiceEventType) {
            if (self) self->scheduleRefresh();
        });
    // The first build runs synchronously, so the tree exists before the widget is first shown.
    refresh();
}

// Subscriptions are dropped first so no event reaches a half-destroyed object; the container and
// listener are unhooked before the holder, which may be shared and outlive this widget, is
// detached.
ChartingSection::~ChartingSection() {
    repositorySubscription_ = {};
    brokerSubscription_ = {};
    container_->setController(nullptr);
    holder_->controller().removeListener(listener_);
    detachFromSection();
}

void ChartingSection::detachFromSection() {
    // The section's parser is cleared only while it is still this holder; a parser installed by
    // someone else is left in place.
    if (section_ && section_->dockingLayout.layoutParser() == holder_) section_->dockingLayout.clearLayoutParser();
    holder_->detach();
}

void ChartingSection::showEvent(QShowEvent* event) {
    // Tab labels and chart titles are fixed into the items when they are built, so a language
    // change since the last refresh requires a rebuild.
    if (appLocalizationsOf(this).languageCode() != builtLanguage_) refresh();
    ThemedWidget::showEvent(event);
}

void ChartingSection::appearanceChanged() {
    // The tab style is applied at once, while the rebuild that renames tabs is deferred.
    tabbedTheme_->setData(ThemeManager::getTabbedViewThemeData(this));
    scheduleRefresh();
    ThemedWidget::appearanceChanged();
}

void ChartingSection::refresh() {
    // Clearing the flag first makes a timer callback queued earlier find nothing pending and skip
    // a second build.
    refreshPending_ = false;
    builtLanguage_ = appLocalizationsOf(this).languageCode();
    // A build failure is logged, yet the container is still redrawn with whatever tree the
    // controller holds.
    try {
        initializeSectionContext();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Unable to show the charting section"));
    }
    container_->redraw();
    // The frame follows the current chart.
    for (ChartingPanel* panel : findChildren<ChartingPanel*>()) panel->update();
}

void ChartingSection::scheduleRefresh() {
    // Events within one event-loop turn merge into a single refresh: the first sets the flag and
    // queues a zero-delay timer, the rest return here.
    if (refreshPending_) return;
    refreshPending_ = true;
    // The timer uses this object as context, so it is dropped if the section is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (refreshPending_) refresh();
    });
}

void ChartingSection::initializeSectionContext() {
    // The context is fetched anew on every refresh; when it changed, the old one is released from
    // this holder before the new one is adopted.
    auto section = deps_.chartingSection ? deps_.chartingSection() : nullptr;
    if (section != section_) {
        detachFromSection();
        section_ = section;
    }
    // With no section the tree is emptied and nothing else is built.
    if (!section_) {
        holder_->controller().buildFromRoot(nullptr);
        return;
    }
    holder_->attach(*this, *this);
    DockingLayout& layout = section_->dockingLayout;
    // Installing this holder as parser triggers a build; if it is already installed, the layout is
    // asked to build again.
    if (layout.isLoaded()) {
        try {
            if (layout.layoutParser() != holder_) layout.setLayoutParser(holder_);  // builds
            else layout.build();
        } catch (const std::exception& error) {
            // Kept aside, then shown as the default layout.
            LogService::error(error, QStringLiteral("Unable to read the charting layout"));
            // The unreadable text goes to keepUnreadableLayout, when set, before it is cleared.
            if (deps_.keepUnreadableLayout) deps_.keepUnreadableLayout(layout.dockingLayout);
            layout.dockingLayout.clear();
        }
    } else if (layout.layoutParser() != holder_) {
        // With no text yet the holder is still installed as parser.
        layout.setLayoutParser(holder_);
    }
    // Views added since the text was saved are placed into the parsed tree; otherwise the default
    // layout is built from scratch.
    if (layout.isLoaded()) placeMissingChartingViews();
    else buildDefaultLayout();
    // A view remembered from an insertion event is forgotten once the tree has been rebuilt.
    pending_.reset();
}

// Linear search by id over the context's chart views; null with no section or no match.
ChartingViewPtr ChartingSection::viewOfId(const QString& viewId) const {
    if (!section_) return nullptr;
    for (const ChartingViewPtr& view : section_->chartingViews)
        if (view->id() == viewId) return view;
    return nullptr;
}

// Returns the cached handle for key, making it on first use, so a rebuild gives the container the
// same handle for the same area. For example, key "?foo" gives areaId "foo" with unknown set.
std::shared_ptr<ChartingSection::AreaContent> ChartingSection::contentFor(const QString& key, const QString& areaId) {
    auto& content = contents_[key];
    if (!content) content = std::make_shared<AreaContent>(AreaContent{areaId, key.startsWith(QLatin1Char('?'))});
    return content;
}

DockingItemPtr ChartingSection::chartingViewItem(const ChartingViewPtr& view) {
    // A view with id "3" gets "charting_view_3", used both as docking id and cache key.
    const QString id = QLatin1String(chartingViewPrefix) + view->id();
    const ChartingContextPtr chart = view->currentChartingContext();
    // The tab shows the current chart's ticker symbol, or the localised no-symbol text when there
    // is no valid chart.
    const QString title = chart && chart->isValid() ? chart->currentInstrument()->ticker().symbol
                                                    : ChartingTexts::noSymbol.in(appLocalizationsOf(this));
    DockingItemOptions options;
    options.id = DockingId(id);
    options.name = title;
    options.maximizable = false;
    options.min = 100.0;
    return DockingItem::create(contentFor(id, id), options);
}

DockingItemPtr ChartingSection::panelItem(const QString& id, const PaneValues& pane, bool maximized) {
    // tabLabel is dereferenced unchecked, so id must be one the factory labels; buildDockingItem
    // checks this and buildDefaultLayout passes fixed ids.
    const QString label = ChartingPanelFactory::tabLabel(id)->in(appLocalizationsOf(this));
    // The positions tab is hidden when the broker has no positions concept; broker events queue a
    // refresh that re-evaluates this.
    const bool visible = id != QLatin1String("positions") || supportHasPositionsConcept();
    DockingItemOptions options;
    options.id = DockingId(id);
    options.name = label;
    options.closable = false;
    options.isVisible = visible;
    options.maximized = maximized;
    options.flex = pane.flex;
    options.size = pane.size;
    options.min = pane.min;
    options.max = pane.max;
    return DockingItem::create(contentFor(id, id), options);
}

DockingItemPtr ChartingSection::buildDockingItem(const AreaValues& values, bool maximized) {
    // Order of dispatch: a known panel label, then a chart view that still exists; a chart view id
    // whose view is gone falls through to the placeholder.
    const QString id = values.id ? values.id->toString() : QString();
    if (ChartingPanelFactory::tabLabel(id)) return panelItem(id, values.pane, maximized);
    if (isChartingViewId(id))
        if (const ChartingViewPtr view = viewOfId(chartingViewIdOf(id))) return chartingViewItem(view);
    // An id the section does not know: a placeholder that can be closed.
    DockingItemOptions options;
    // The placeholder gets no docking id, only the old id as its name; the '?' key keeps it from
    // sharing a handle with a real area of the same id.
    options.name = id;
    options.maximizable = false;
    options.maximized = maximized;
    options.flex = values.pane.flex;
    return DockingItem::create(contentFor(QLatin1Char('?') + id, id), options);
}

DockingTabsPtr ChartingSection::buildDockingTabs(std::vector<DockingItemPtr> children, const AreaValues& values,
                                                 bool maximized, int selectedIndex) {
    // Tabs built while parsing keep the saved id, sizing, maximised state and selected tab, but
    // never become maximizable.
    return DockingTabs::create(std::move(children), chartingTabsOptions(values.id, values.pane, maximized, selectedIndex));
}

void ChartingSection::buildDefaultLayout() {
    // Each fixed panel gets the given size and a minimum of 100.
    const auto panel = [this](const char* id, double size) {
        PaneValues pane;
        pane.size = size;
        pane.min = 100.0;
        return panelItem(QString::fromLatin1(id), pane, false);
    };
    PaneValues side;
    side.size = 350.0;
    side.min = 100.0;
    PaneValues bottomPane;
    bottomPane.size = 200.0;
    bottomPane.min = 100.0;
    std::vector<DockingItemPtr> charts;
    // Every chart view goes into the trading tabs in the context's order; with no views that area
    // starts empty.
    for (const ChartingViewPtr& view : section_->chartingViews) charts.push_back(chartingViewItem(view));
    auto tradingTabs = DockingTabs::create(std::move(charts), chartingTabsOptions(DockingId(tradingTabsId), {}, false, 0));
    auto right = DockingTabs::create({panel("watch_list", 350), panel("properties", 350)},
                                     chartingTabsOptions(std::nullopt, side, false, 0));
    auto bottom = DockingTabs::create({panel("brokers", 200), panel("indicators", 200), panel("positions", 200), panel("orders", 200)},
                                      chartingTabsOptions(std::nullopt, bottomPane, false, 0));
    // The resulting shape is a column: a row of tools, chart tabs and the watch list/properties
    // tabs, above the brokers/indicators/positions/orders tabs.
    auto row = DockingRow::create({panel("tools", 105), tradingTabs, right});
    holder_->controller().buildFromRoot(DockingColumn::create({row, bottom}));
}

void ChartingSection::placeMissingChartingViews() {
    DockingController& controller = holder_->controller();
    // The loop runs over a copy of the list, so changes to chartingViews during it cannot
    // invalidate the iteration.
    for (const ChartingViewPtr& view : std::vector<ChartingViewPtr>(section_->chartingViews)) {
        const QString id = QLatin1String(chartingViewPrefix) + view->id();
        // Views already in the tree are skipped, so repeated refreshes add each view at most once.
        if (controller.findDockingItem(id)) continue;
        // The first area whose id has the chart view prefix anchors every view placed here.
        const DockingAreaPtr first =
            controller.firstWhereOrNull([](const DockingArea& area) { return isChartingViewId(chartingAreaIdText(area)); });
        if (!first) {
            // Not one chart view in the text: the default layout holds them all.
            buildDefaultLayout();
            return;
        }
        const auto parent = first->parent();
        int selected = 0;
        // In a tabs area the new view becomes the last tab, and the index shown before is
        // remembered.
        if (parent && parent->kind() == DockingAreaKind::tabs) {
            const auto tabs = std::static_pointer_cast<DockingTabs>(parent);
            selected = tabs->selectedIndex();
            controller.addItemOn(static_cast<int>(tabs->count()), chartingViewItem(view), tabs);
        } else {
            // A lone chart item: the two become a tabs area, the new view second.
            controller.addItemOn(1, chartingViewItem(view), std::static_pointer_cast<DockingItem>(first));
        }
        // The change rebuilt the tree; the tab shown before stays shown.
        if (const auto now = controller.findDockingTabsWithItem(id); now && now->selectedIndex() != selected) {
            // For example, tabs showing tab 0 of two gain a third tab; if the rebuilt tabs select
            // another index, it is set back to 0 and the layout written.
            now->setSelectedIndex(selected);
            writeLayout();
        }
    }
}

void ChartingSection::writeLayout() {
    // Writing goes through the section context's leave hook; nothing happens without a section.
    if (section_) section_->onLeavingSection();
}

void ChartingSection::onDockingControllerChanged() {
    // changing_ blocks re-entry while the section's hooks run, since they may change the
    // controller and call back here.
    if (!section_ || changing_) return;
    changing_ = true;
    try {
        // On every tree change the leave hook runs before the enter hook; a failure is logged and
        // the guard is still cleared.
        section_->onLeavingSection();
        section_->onEnteringSection();
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Unable to rebuild the charting layout"));
    }
    changing_ = false;
}

void ChartingSection::onDockingItemSelected(const DockingItemPtr& item) {
    if (!item || !section_) return;
    // Selecting a chart tab makes its view current; every selection is written and a refresh
    // queued so titles and the frame follow.
    const QString id = chartingAreaIdText(*item);
    if (isChartingViewId(id)) section_->setCurrentChartingViewId(chartingViewIdOf(id));
    writeLayout();
    scheduleRefresh();
}

// Returning true lets the container close the item itself (fixed panels, unknown areas, no
// section); chart views always return false and are removed here or kept.
bool ChartingSection::onClosingDockingTab(const DockingItemPtr& item) {
    const QString id = item ? chartingAreaIdText(*item) : QString();
    if (!isChartingViewId(id) || !section_) return true;
    auto& views = section_->chartingViews;
    // The last chart view is never closed.
    if (views.size() <= 1) return false;
    const QString viewId = chartingViewIdOf(id);
    // For example, views 1, 2, 3 with view 2's tab closed leave 1 and 3, and view 1 becomes
    // current.
    std::erase_if(views, [&](const ChartingViewPtr& view) { return view->id() == viewId; });
    if (views.empty()) return false;
    section_->setCurrentChartingViewId(views.front()->id());
    // Its panel, controller and candle subscription go with it.
    contents_.erase(id);
    if (deps_.globalState) deps_.globalState->release(viewId);
    // Removal goes through the controller by docking id instead of the container's own close.
    holder_->controller().removeItemByIds({DockingId(id)});
    scheduleRefresh();
    return false;
}

// The buttons act on the first chart view of the area: the given item if it is one, else the first
// chart tab in order.
std::vector<DockingTabButton> ChartingSection::onBuildDockingButtons(const DockingTabsPtr& tabs, const DockingItemPtr& item) {
    // The first chart view of the area in tab order.
    DockingItemPtr first;
    if (item && isChartingViewId(chartingAreaIdText(*item))) first = item;
    if (tabs)
        for (size_t i = 0; i < tabs->count() && !first; ++i)
            if (isChartingViewId(chartingAreaIdText(*tabs->item(i)))) first = tabs->item(i);
    if (!first) return {};
    const ChartingViewPtr view = viewOfId(chartingViewIdOf(chartingAreaIdText(*first)));
    // No buttons when that view is gone or there is no controller store.
    if (!view || !deps_.globalState) return {};
    // Both buttons capture this controller, so they act on this view's chart after the tabs are
    // rebuilt.
    const TradingWidgetControllerPtr controller = deps_.globalState->getTradingWidgetController(*view);
    QPointer<ChartingSection> self(this);
    DockingTabButton type;
    type.icon = chartTypeIcon(controller->chartingContext());
    type.iconSize = 16.0;
    type.onPressed = [self, controller] {
        if (!self) return;
        DropdownMenuSettings settings;
        settings.width = 180;
        // The popup is parented to the section and opens at the mouse position.
        auto* menu = new DropdownMenuPopup(self, self->chartTypeMenuItems(controller->chartingContext()), settings);
        menu->move(QCursor::pos());
        menu->show();
    };
    DockingTabButton add;
    add.icon = Icons::add;
    add.iconSize = 16.0;
    add.onPressed = [self, controller] {
        if (self && controller->chartingContext())
            self->onAddChartingView(controller->chartingContext()->currentInstrument());
    };
    return {type, add};
}

std::vector<DropdownMenuItem> ChartingSection::chartTypeMenuItems(const ChartingContextPtr& chart) {
    std::vector<DropdownMenuItem> items;
    QPointer<ChartingSection> self(this);
    for (const ChartTypeEntry& entry : chartTypeEntries()) {
        // Entries without a type become dividers that cannot be chosen.
        if (!entry.type) {
            DropdownMenuItem divider;
            divider.divider = true;
            divider.enabled = false;
            items.push_back(std::move(divider));
            continue;
        }
        const ChartingType type = *entry.type;
        DropdownMenuItem item;
        // The item's value is the chart type's integer code.
        item.value = static_cast<int>(type);
        item.text = entry.label.in(appLocalizationsOf(this));
        item.icon = chartTypeIcon(type);
        // Choosing an item changes that chart's type and queues a refresh so the tab button's icon
        // follows.
        item.onTap = [self, chart, type] {
            if (!chart) return;
            chart->setChartingType(type);
            if (self) self->scheduleRefresh();
        };
        items.push_back(std::move(item));
    }
    return items;
}

QWidget* ChartingSection::buildAddTradingWindowButton(const TradingWidgetControllerPtr& controller) {
    // The row and its layout are created unparented; whoever places the row takes ownership.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(static_cast<int>(ApplicationTheme::of(this).gap));
    const ChartingContextPtr chart = controller->chartingContext();
    QPointer<ChartingSection> self(this);
    ClickableItemOptions type;
    type.height = 23;
    type.type = ClickableItemType::dropdown;
    type.dropdownItems = chartTypeMenuItems(chart);
    type.dropdownWidth = 180.0;
    type.paddingv = 0;
    // The face uses the chart type's SVG asset when one exists, else the icon for the chart, which
    // also covers a null chart.
    if (chart && !chartTypeSvgAsset(chart->chartingType()).isEmpty()) type.leftSvgIcon = chartTypeSvgAsset(chart->chartingType());
    else type.leftIcon = chartTypeIcon(chart);
    layout->addWidget(new ClickableItem(std::move(type)));
    ClickableItemOptions add;
    add.height = 23;
    add.leftIcon = Icons::add;
    add.paddingv = 0;
    add.onTap = [self, controller](QPointF) {
        if (self && controller->chartingContext()) self->onAddChartingView(controller->chartingContext()->currentInstrument());
    };
    layout->addWidget(new ClickableItem(std::move(add)));
    return row;
}

void ChartingSection::onAddChartingView(const InstrumentPtr& instrument) {
    // Ignored without an instrument or a section; the call's result is discarded.
    if (!instrument || !section_) return;
    (void)section_->addChartingView(instrument);
}

bool ChartingSection::supportHasPositionsConcept() const {
    // Without a callback the positions tab is shown.
    return deps_.supportsPositions ? deps_.supportsPositions() : true;
}

void ChartingSection::onRepositoryEvent(const RepositoryEvent& event) {
    switch (event.type) {
    // An insertion is remembered until the next refresh; ticker and chart changes only retitle
    // tabs, and other event types are ignored.
    case RepositoryEventType::chartingViewInsert:
        pending_ = event.chartingView;
        scheduleRefresh();
        break;
    case RepositoryEventType::tickerChanged:
    case RepositoryEventType::chartingContextChanged:
        scheduleRefresh();  // the chart tabs' titles
        break;
    default: break;
    }
}

ChartingPanel* ChartingSection::chartingPanel(const QString& viewId) const {
    // Searches child widgets, so only panels already built and still parented under the section
    // are found.
    for (ChartingPanel* panel : findChildren<ChartingPanel*>())
        if (panel->chartingView() && panel->chartingView()->id() == viewId) return panel;
    return nullptr;
}

QWidget* ChartingSection::makePanel(const DockingHandle& handle) {
    // The handle is the AreaContent passed to DockingItem::create by this section.
    const auto content = std::static_pointer_cast<AreaContent>(handle);
    if (content->unknown) return new ChartingPanelPlaceholder({ChartingTexts::restoreTest, ChartingTexts::restoreTest,
                                                               ChartingTexts::restoreTest});
    if (isChartingViewId(content->areaId)) {
        const ChartingViewPtr view = viewOfId(chartingViewIdOf(content->areaId));
        // No widget when the view is gone or there is no controller store.
        if (!view || !deps_.globalState) return nullptr;
        ChartingPanelOptions options;
        options.chartingView = view;
        options.globalState = deps_.globalState;
        options.services = deps_.panels.chart;
        options.toolbar = deps_.toolbar;
        options.clock = deps_.clock;
        options.section = deps_.chartingSection;
        options.openOrderPanel = deps_.panels.openOrderPanel;
        return new ChartingPanel(std::move(options));
    }
    // Any other id is a fixed panel built by the factory with the shared panel services.
    return deps_.factory->build(content->areaId, deps_.panels);
}

}  // namespace zt
