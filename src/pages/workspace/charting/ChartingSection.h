#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "core/stream/BroadcastStream.h"
#include "core/system/Clock.h"
#include "models/user_context/ChartingSectionContext.h"
#include "pages/workspace/charting/ChartingPanel.h"
#include "pages/workspace/charting/ChartingPanelFactory.h"
#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/docking/DockingLayoutHolder.h"
#include "presentation/widgets/docking/internal/widgets/DockingViewBase.h"
#include "pages/workspace/charting/ChartTypeMenu.h"
#include "presentation/widgets/clickable_item/DropdownMenu.h"
#include "services/brokers/BrokersService.h"

namespace zt {

class ChartingSectionGlobalState;
class DockingContainer;
class TabbedViewTheme;

// What the charting section works with.
struct ChartingSectionDependencies {
    // The user context's charting section, asked again at every redraw; none: an empty view.
    std::function<std::shared_ptr<ChartingSectionContext>()> chartingSection;
    // The section's live docking tree, which outlives the view; none: the view keeps its own.
    std::shared_ptr<DockingLayoutHolder> layoutHolder;
    // The chart controllers by chart view id; must outlive the section.
    ChartingSectionGlobalState* globalState = nullptr;
    ChartingPanelServices panels;  // panels.chart.repositoryEvents drives the section
    // The panels of the fixed areas; none: the default factory.
    std::shared_ptr<const ChartingPanelFactory> factory;
    // Any event of the broker service redraws the section (the "positions" tab follows it).
    BroadcastStream<BrokersServiceEventType>* brokerEvents = nullptr;
    // Whether the connected broker knows positions; none: it does.
    std::function<bool()> supportsPositions;
    // The tab toolbar of a chart; none: no toolbar.
    std::function<QWidget*(const TradingWidgetControllerPtr&)> toolbar;
    // Keeps a layout text that could not be read (the backup of a damaged document).
    std::function<void(const QString& text)> keepUnreadableLayout;
    std::shared_ptr<Clock> clock = Clock::system();
};

// The trading workspace: the section's docking layout of chart views and panels, rebuilt from
// its saved text at every redraw and after every change of the docking tree. It is the area
// builder and layout parser of the layout, keeps one panel per area id across rebuilds, places
// chart views the text does not hold, and answers the docking view's tab selection, closing
// and corner buttons.
class ChartingSection : public ThemedWidget, public LayoutParserMixin, public AreaBuilderMixin {
    Q_OBJECT
public:
    static constexpr const char* chartingViewPrefix = "charting_view_";
    static constexpr const char* tradingTabsId = "trading_tabs";

    explicit ChartingSection(ChartingSectionDependencies deps, QWidget* parent = nullptr);
    ~ChartingSection() override;

    DockingItemPtr buildDockingItem(const AreaValues& values, bool maximized) override;
    DockingTabsPtr buildDockingTabs(std::vector<DockingItemPtr> children, const AreaValues& values, bool maximized,
                                    int selectedIndex) override;

    // Runs the initialisation and redraws the docking view now.
    void refresh();
    DockingController& controller() { return holder_->controller(); }
    DockingContainer* container() const { return container_; }
    const std::shared_ptr<ChartingSectionContext>& sectionContext() const { return section_; }
    // The chart panel of a chart view, if made.
    ChartingPanel* chartingPanel(const QString& viewId) const;

    // The docking view's callbacks.
    void onDockingItemSelected(const DockingItemPtr& item);
    bool onClosingDockingTab(const DockingItemPtr& item);
    std::vector<DockingTabButton> onBuildDockingButtons(const DockingTabsPtr& tabs, const DockingItemPtr& item);
    // The chart-type menu's entries, acting on that chart.
    std::vector<DropdownMenuItem> chartTypeMenuItems(const ChartingContextPtr& chart);
    // The corner view of a chart tabs area: the chart-type menu of its first chart (its face
    // the chart type's picture) and the add-chart-view button, for docking views that show
    // views in their corner.
    QWidget* buildAddTradingWindowButton(const TradingWidgetControllerPtr& controller);
    // Adds a chart view on the chart's instrument; nothing without one.
    void onAddChartingView(const InstrumentPtr& instrument);
    bool supportHasPositionsConcept() const;

protected:
    // The tab labels follow the language.
    void appearanceChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    struct AreaContent;
    void initializeSectionContext();
    void buildDefaultLayout();
    DockingItemPtr chartingViewItem(const ChartingViewPtr& view);
    DockingItemPtr panelItem(const QString& id, const PaneValues& pane, bool maximized);
    // Chart views of the section the tree does not hold join the first chart-view area; with
    // none, the default layout is built.
    void placeMissingChartingViews();
    void onDockingControllerChanged();
    void onRepositoryEvent(const RepositoryEvent& event);
    void scheduleRefresh();
    void writeLayout();
    std::shared_ptr<AreaContent> contentFor(const QString& key, const QString& areaId);
    QWidget* makePanel(const DockingHandle& handle);
    void detachFromSection();
    ChartingViewPtr viewOfId(const QString& viewId) const;

    ChartingSectionDependencies deps_;
    std::shared_ptr<DockingLayoutHolder> holder_;
    std::shared_ptr<ChartingSectionContext> section_;
    ChartingViewPtr pending_;
    int listener_ = -1;
    bool refreshPending_ = false;
    QString builtLanguage_;
    bool changing_ = false;
    std::map<QString, std::shared_ptr<AreaContent>> contents_;
    DockingContainer* container_ = nullptr;
    TabbedViewTheme* tabbedTheme_ = nullptr;
    StreamSubscription repositorySubscription_;
    StreamSubscription brokerSubscription_;
};

}  // namespace zt
