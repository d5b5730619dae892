/*
 * Test support for the charting section. ChartingEventSink relays repository events into a
 * broadcast stream that panels subscribe to. CountingCandleBroker serves the same bars for any
 * ticker and tracks subscriptions through weak tokens. ChartingSectionFixture first builds a
 * section context with views v1, v2 and so on. show() then wires the fixture's fields into a
 * ChartingSection and displays it, so fields that show copies, such as toolbar, factory and clock,
 * must be set before it. Helpers pump events, find the docking view of an area id, click tabs and
 * print the docking tree.
 */
#pragma once

#include <QCoreApplication>
#include <QTest>

#include "pages/workspace/charting/ChartingPanelFactory.h"
#include "pages/workspace/charting/ChartingSection.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "presentation/PresentationFakes.h"
#include "presentation/widgets/docking/internal/widgets/DockingContainer.h"
#include "presentation/widgets/docking/internal/widgets/DockingViewBase.h"
#include "presentation/widgets/docking/layout/DockingTestSupport.h"
#include "presentation/widgets/tabbed_view/TabButtonWidget.h"
#include "presentation/widgets/tabbed_view/TabWidget.h"
#include "presentation/widgets/tabbed_view/TabbedView.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsArea.h"
#include "presentation/widgets/tradingwidget/ChartTestSupport.h"
#include "support/FakeClock.h"

namespace zt::test {

// The repository's event stream as the workspace objects post to it.
class ChartingEventSink final : public RepositoryEventSink {
public:
    BroadcastStream<RepositoryEvent> stream;
    // Every post is forwarded to the stream, so all its subscribers see workspace events in
    // posting order.
    void post(RepositoryEvent event) override { stream.post(std::move(event)); }
};

// A candle source that counts its live subscriptions still held.
class CountingCandleBroker final : public CandleSticksBroker {
public:
    explicit CountingCandleBroker(std::vector<CandleStick> bars) : bars(std::move(bars)) {}
    std::vector<CandleStick> bars;
    // One weak token per subscription; the broker never owns them, so a token expires once all
    // holders of its subscription drop it.
    std::vector<std::weak_ptr<void>> tokens;

    // Always reports Binance, matching the broker id the fixtures give every ticker.
    std::optional<QString> connectedBrokerId() const override { return QString("Binance"); }
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override {
        // Every iterator is built on the same bars, whatever the ticker or timeframe.
        return std::make_shared<FixedHistory>(ticker, timeframe, bars);
    }
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame&,
                                                      std::function<void(const CandleNotificationEvent&)>) override {
        // The update callback is discarded, so this broker never pushes live candles; it only
        // tracks the subscription's lifetime.
        auto token = std::make_shared<bool>(true);
        tokens.push_back(token);
        return StreamSubscription(token);
    }
    int liveSubscriptions() const {
        // Expired tokens are counted out but never erased, so tokens keeps growing over a test.
        return static_cast<int>(std::count_if(tokens.begin(), tokens.end(), [](const auto& t) { return !t.expired(); }));
    }
};

// A charting section on fake chart views "v1", "v2", ... with a candle source, shown in a
// themed window; automatic docking ids count from 1.
struct ChartingSectionFixture {
    explicit ChartingSectionFixture(int views = 1, bool dark = true, const AppLocalizations& texts = AppLocalizations::english())
        : window(dark, texts) {
        section = std::make_shared<ChartingSectionContext>(sink);
        // Views are named v1 to vN in order, for example views = 2 gives v1 and v2.
        for (int i = 1; i <= views; ++i) addView(QStringLiteral("v%1").arg(i));
    }
    // view stays null until show, and deleting null does nothing. The body runs before the members
    // are destroyed, so the section goes before the window, global state and sink.
    ~ChartingSectionFixture() { delete view; }

    ChartingViewPtr addView(const QString& id, const QString& symbol = QStringLiteral("BTCUSDT")) {
        UserContextEnvironment environment;
        environment.events = sink;
        // Each view is read from JSON at chart index 0 with its events routed to the fixture's
        // sink, as in the panel test fixture.
        auto chartingView = ChartingView::fromJson(Json{{"id", id.toStdString()}, {"currentChartingContextIndex", 0}}, environment);
        Ticker ticker;
        ticker.brokerId = "Binance";
        ticker.symbol = symbol;
        chartingView->setCurrentInstrument(std::make_shared<Instrument>(ticker));
        section->chartingViews.push_back(chartingView);
        return chartingView;
    }

    // The section and supportsPositions lambdas read the fixture's fields when called, so later
    // changes to them are seen; toolbar, factory and clock are copied now.
    void show(QSize size = QSize(1000, 640)) {
        ChartingSectionDependencies deps;
        deps.chartingSection = [this] { return section; };
        deps.layoutHolder = holder;
        deps.globalState = &global;
        deps.panels.chart.repositoryEvents = &sink->stream;
        deps.brokerEvents = &brokerEvents;
        deps.supportsPositions = [this] { return supportsPositions; };
        // Layout texts the section could not read are collected here for tests to inspect.
        deps.keepUnreadableLayout = [this](const QString& text) { kept.push_back(text); };
        deps.toolbar = toolbar;
        deps.clock = clock;
        deps.factory = factory;
        view = new ChartingSection(std::move(deps));
        window.scope->setContent(view);
        window.scope->resize(size);
        window.show();
        settle();
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            // deleteLater requests are not handled by processEvents here, so they are flushed
            // explicitly and removed widgets are gone before checks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The docking view holding an area id, if drawn.
    DockingViewBase* viewOf(const QString& id) const {
        const DockingItemPtr found = view->controller().findDockingItem(id);
        if (!found) return nullptr;
        // An area drawn as a tab has no view of its own; it is found through its parent's view.
        if (auto* drawn = view->container()->viewOf(*found)) return drawn;
        const auto parent = found->parent();
        return parent ? view->container()->viewOf(*parent) : nullptr;
    }
    // Clicks the tab of an area id, as the mouse does.
    void clickTab(const QString& id) {
        DockingViewBase* drawn = viewOf(id);
        ASSERT_NE(drawn, nullptr) << id.toStdString();
        TabsArea* tabs = drawn->tabbedView()->tabsArea();
        for (TabWidget* tab : tabs->tabs())
            if (DockingViewBase::itemOf(tab->tab())->id().toString() == id) {
                // Clicks the centre of the tab's title, where a user would press.
                QTest::mouseClick(tab, Qt::LeftButton, {}, tab->titleRect().center().toPoint());
                settle();
                return;
            }
        // Reached only when no tab of the area's view carries the id.
        FAIL() << "no tab " << id.toStdString();
    }
    // The docking tree as text, in the C(...), R(...), T0(...) notation the screenshot test
    // compares against.
    QString shape() const { return docking_test::shape(view->controller().root()); }
    const QString& text() const { return section->dockingLayout.dockingLayout; }

    std::shared_ptr<ChartingEventSink> sink = std::make_shared<ChartingEventSink>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<CountingCandleBroker> broker = std::make_shared<CountingCandleBroker>(flatBars(40));
    ChartingSectionGlobalState global{[this](const InstrumentPtr& instrument, InstrumentTimeframe timeframe) {
        // Every candle list reads from the counting broker, so tests can count the subscriptions
        // panels hold.
        return CandleStickList::create(instrument, timeframe, broker);
    }};
    // Docking ids come from a counting generator, so automatic ids are predictable from 1.
    std::shared_ptr<DockingLayoutHolder> holder = std::make_shared<DockingLayoutHolder>(docking_test::countingIds());
    // The panels of the fixed areas; without an indicators service the indicators panel stands
    // as its placeholder.
    std::shared_ptr<ChartingPanelFactory> factory = [] {
        auto made = std::make_shared<ChartingPanelFactory>();
        made->setBuilder(QStringLiteral("indicators"), [](const QString& id, const ChartingPanelServices&) -> QWidget* {
            // The placeholder's label is the id's tab label, so the tab still reads as indicators.
            return new ChartingPanelPlaceholder(*ChartingPanelFactory::tabLabel(id));
        });
        return made;
    }();
    std::shared_ptr<ChartingSectionContext> section;
    BroadcastStream<BrokersServiceEventType> brokerEvents;
    bool supportsPositions = true;
    // Empty unless a test sets a builder before show.
    std::function<QWidget*(const TradingWidgetControllerPtr&)> toolbar;
    std::vector<QString> kept;
    ScopedWindow window;
    ChartingSection* view = nullptr;
};

}  // namespace zt::test
