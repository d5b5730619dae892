/*
 * Tests that one shared global state keeps a single trading widget controller per chart view, and
 * how chart panels react to changes in their own view and in others. PanelsFixture builds a
 * section with views v1 and v2, gives both panels the same global state, event stream and candle
 * factory, and waits until both panels have loaded candles. The panel tests then change a view, a
 * chart or the section's current view. They pump events, and check reload counts, whether the
 * trading widget was kept, the title, the frame colour and the context menu entries.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPointer>

#include "addin_default/commands/GlobalActionCommands.h"
#include "pages/workspace/charting/ChartingPanel.h"
#include "pages/workspace/charting/ChartingSectionFixture.h"
#include "pages/workspace/charting/ChartingSectionGlobalState.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"
#include "support/QtPrinters.h"

namespace zt {
namespace {

using test::ChartingEventSink;

// Two chart panels side by side, A on view v1 (BTCUSDT shown, ETHUSDT beside) and B on view v2, in
// a section whose current view is v1.
struct PanelsFixture {
    PanelsFixture() : window(true, AppLocalizations::english()) {
        section = std::make_shared<ChartingSectionContext>(sink);
        UserContextEnvironment environment;
        environment.events = sink;
        for (const char* id : {"v1", "v2"}) {
            // Each view is read from JSON with its own id and chart index 0, and the environment
            // routes its events to the shared sink.
            auto view = ChartingView::fromJson(Json{{"id", id}, {"currentChartingContextIndex", 0}}, environment);
            view->setCurrentInstrument(test::chartInstrument());
            section->chartingViews.push_back(view);
        }
        Ticker other;
        other.brokerId = "Binance";
        other.symbol = "ETHUSDT";
        // By the tests below, after this A's chart index 1 is the BTCUSDT chart and index 2 the
        // ETHUSDT chart.
        viewA()->setCurrentInstrument(std::make_shared<Instrument>(other));
        // The views start with a chart of their own; A shows BTCUSDT and also holds ETHUSDT.
        viewA()->setCurrentChartingContextIndex(1);
        section->setCurrentChartingViewId("v1");
        // Runs the events posted by these changes before any panel exists, so the panels start
        // from a settled section.
        QCoreApplication::processEvents();

        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout reparents both panels to the row, and the row goes into the window's scope.
        a = new ChartingPanel(options(viewA()));
        b = new ChartingPanel(options(viewB()));
        layout->addWidget(a);
        layout->addWidget(b);
        window.scope->resize(900, 400);
        window.scope->setContent(row);
        window.show();
        // Candles load asynchronously; the tests compare against counts taken only after both
        // panels are loaded.
        test::pumpUntil([&] { return loaded(a) && loaded(b); });
    }

    // Both panels get the same global state, stream and section getter, so a change posted by one
    // view reaches both panels.
    ChartingPanelOptions options(const ChartingViewPtr& view) {
        ChartingPanelOptions options;
        options.chartingView = view;
        options.globalState = &global;
        options.services.repositoryEvents = &sink->stream;
        options.section = [this] { return section; };
        // Records the chart and side instead of opening a panel; the context menu test reads these
        // records back.
        options.openOrderPanel = [this](const ChartingContextPtr& chart, OrderSide side, QWidget*) { opened.push_back({chart, side}); };
        return options;
    }
    // A null candle list short-circuits to false, so polling can start before the controller has
    // built one.
    static bool loaded(ChartingPanel* panel) { return panel->controller()->candles && panel->controller()->candles->initialized(); }
    ChartingViewPtr viewA() const { return section->chartingViews[0]; }
    ChartingViewPtr viewB() const { return section->chartingViews[1]; }
    // Three passes, so that events posted while handling an earlier pass are also run.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // Every candle list built by the global state reads the same 40 flat bars.
    std::shared_ptr<test::FixedHistoryBroker> broker = std::make_shared<test::FixedHistoryBroker>(test::flatBars(40));
    ChartingSectionGlobalState global{[this](const InstrumentPtr& instrument, InstrumentTimeframe timeframe) {
        return CandleStickList::create(instrument, timeframe, broker);
    }};
    // Members are destroyed in reverse order, so the window and its panels go before the section,
    // sink, global state and broker they use.
    std::shared_ptr<ChartingEventSink> sink = std::make_shared<ChartingEventSink>();
    std::shared_ptr<ChartingSectionContext> section;
    std::vector<std::pair<ChartingContextPtr, OrderSide>> opened;
    test::ScopedWindow window;
    ChartingPanel* a = nullptr;
    ChartingPanel* b = nullptr;
};

TEST(ChartingSectionGlobalState, KeepsOneControllerPerChartViewUntilReleased) {
    ChartingSectionGlobalState global([](const InstrumentPtr&, InstrumentTimeframe) { return nullptr; });
    auto first = std::make_shared<ChartingView>();
    first->setCurrentInstrument(test::chartInstrument());
    auto second = std::make_shared<ChartingView>();
    second->setCurrentInstrument(test::chartInstrument());
    // The first request for a view builds a controller on that view's current chart.
    const auto controller = global.getTradingWidgetController(*first);
    EXPECT_EQ(controller->chartingContext(), first->currentChartingContext());
    EXPECT_EQ(global.getTradingWidgetController(*first), controller);
    // Controllers are keyed per view, so two views with equal instruments still get two
    // controllers.
    EXPECT_NE(global.getTradingWidgetController(*second), controller);
    // Release drops the cached controller for that id, so the next request builds a new one.
    global.release(first->id());
    EXPECT_NE(global.getTradingWidgetController(*first), controller);
}

// The workspace read again holds the view under its id, with charts of its own: its controller
// shows the chart read, not the one of the workspace that went. Another chart of the same view
// (an instrument chosen, its panel not told yet) keeps the controller.
TEST(ChartingSectionGlobalState, AViewReadAgainGetsAControllerOnItsOwnChart) {
    ChartingSectionGlobalState global([](const InstrumentPtr&, InstrumentTimeframe) { return nullptr; });
    auto view = std::make_shared<ChartingView>();
    view->setCurrentInstrument(test::chartInstrument());
    const auto controller = global.getTradingWidgetController(*view);
    // Switching the instrument makes another chart current, while the cached controller still
    // holds the first one.
    view->setCurrentInstrument(std::make_shared<Instrument>(Ticker{}));
    ASSERT_NE(view->currentChartingContext(), controller->chartingContext());
    // A chart change alone does not renew the controller; only a view object read again does.
    EXPECT_EQ(global.getTradingWidgetController(*view), controller);

    // Round trip through JSON with an empty environment; the id survives, so the cache finds the
    // old entry.
    const ChartingViewPtr readAgain = ChartingView::fromJson(view->toJson(), {});
    ASSERT_EQ(readAgain->id(), view->id());
    const auto renewed = global.getTradingWidgetController(*readAgain);
    EXPECT_EQ(renewed->chartingContext(), readAgain->currentChartingContext());
    EXPECT_EQ(global.getTradingWidgetController(*readAgain), renewed);
}

TEST(ChartingPanel, AnyChartsTimeframeOrTypeReloadsEveryPanelButRenewsOnlyItsOwnView) {
    PanelsFixture f;
    // QPointer becomes null if the widget is deleted, so comparing with it tells a rebuilt widget
    // from the kept one.
    QPointer<TradingWidget> builtA = f.a->tradingWidget();
    QPointer<TradingWidget> builtB = f.b->tradingWidget();
    // Replay is switched on so the check can show that a reload forced by another view leaves it
    // running.
    f.a->controller()->replayEnabled(true);
    const int loadsA = f.a->candleLoads();
    const int loadsB = f.b->candleLoads();

    // B's timeframe change: A reloads its own series and keeps its view and replay.
    f.viewB()->currentChartingContext()->setCurrentTimeframe(InstrumentTimeframe::h1);
    // B's own chart changed, so B rebuilds its trading widget; waiting for that marks the change
    // as handled.
    test::pumpUntil([&] { return f.b->tradingWidget() != builtB.data(); });
    f.settle();
    EXPECT_EQ(f.a->candleLoads(), loadsA + 1);
    // A's series is reloaded at its own timeframe, d1, not at B's new h1.
    EXPECT_EQ(f.a->controller()->candles->timeframe(), InstrumentTimeframe::d1);
    EXPECT_EQ(f.a->tradingWidget(), builtA.data());
    EXPECT_TRUE(f.a->controller()->replayIsEnabled());
    EXPECT_EQ(f.b->candleLoads(), loadsB + 1);
    EXPECT_EQ(f.b->controller()->candles->timeframe(), InstrumentTimeframe::h1);

    // A chart's type change of a chart no panel shows still reloads both.
    f.viewA()->chartingContexts()[2]->setChartingType(ChartingType::line);
    f.settle();
    EXPECT_EQ(f.a->candleLoads(), loadsA + 2);
    EXPECT_EQ(f.a->tradingWidget(), builtA.data());
}

// Unlike a timeframe or type change, a ticker change reloads only the panel whose chart changed: A
// goes up by one and B stays at its baseline.
TEST(ChartingPanel, ATickerChangeReloadsOnlyItsOwnChart) {
    PanelsFixture f;
    const int loadsA = f.a->candleLoads();
    const int loadsB = f.b->candleLoads();
    Ticker ticker;
    ticker.brokerId = "Binance";
    ticker.symbol = "SOLUSDT";
    f.viewA()->currentChartingContext()->setCurrentInstrument(std::make_shared<Instrument>(ticker));
    f.settle();
    EXPECT_EQ(f.a->candleLoads(), loadsA + 1);
    EXPECT_EQ(f.b->candleLoads(), loadsB);
}

TEST(ChartingPanel, FollowsItsViewToAnotherChartWithItsTitle) {
    PanelsFixture f;
    // The title widget is owned here, and it keeps following the panel after the panel switches
    // charts.
    std::unique_ptr<ChartingTabTitle> title(f.a->createTitleWidget());
    EXPECT_EQ(title->text(), QStringLiteral("BTCUSDT"));
    QPointer<TradingWidget> built = f.a->tradingWidget();
    // The view switches to its ETHUSDT chart; the panel must rebuild its widget and rebind its
    // controller.
    f.viewA()->setCurrentChartingContextIndex(2);
    test::pumpUntil([&] { return f.a->tradingWidget() != built.data(); });
    EXPECT_EQ(f.a->controller()->chartingContext(), f.viewA()->chartingContexts()[2]);
    // The candle list for the new instrument loads asynchronously, so the test polls until its
    // symbol matches.
    test::pumpUntil([&] { return f.a->controller()->candles->instrument()->ticker().symbol == QStringLiteral("ETHUSDT"); });
    EXPECT_EQ(f.a->controller()->candles->instrument()->ticker().symbol, QStringLiteral("ETHUSDT"));
    EXPECT_EQ(title->text(), QStringLiteral("ETHUSDT"));
    EXPECT_EQ(f.b->controller()->chartingContext(), f.viewB()->currentChartingContext()) << "B is not moved";
}

TEST(ChartingTabTitle, ShowsNoSymbolWithoutAValidInstrument) {
    PanelsFixture f;
    // A chart made with only a price pane has no valid instrument; the title falls back to the "No
    // symbol" text at a width of 100.
    f.a->controller()->setChartingContext(ChartingContext::createWithPricePane());
    std::unique_ptr<ChartingTabTitle> title(f.a->createTitleWidget());
    EXPECT_EQ(title->text(), QStringLiteral("No symbol"));
    EXPECT_EQ(title->sizeHint().width(), 100);
}

// The colour at the middle of a panel's left frame, as the screen shows it.
QColor frameColour(ChartingPanel* panel) {
    // Renders the panel off screen; x = 0 is the frame's left edge, taken at half the image
    // height.
    const QImage image = panel->grab().toImage();
    return image.pixelColor(0, image.height() / 2);
}

TEST(ChartingPanel, TheAccentFrameMarksOnlyTheCurrentChart) {
    PanelsFixture f;
    // The expected colour is the theme's accent background as resolved for panel A.
    const QColor accent = ApplicationTheme::panelOf(f.a, PanelThemeLevel::accent).qbackground();
    EXPECT_EQ(frameColour(f.a), accent);
    EXPECT_NE(frameColour(f.b), accent);
    EXPECT_TRUE(f.a->isCurrentChart());

    // Changing the section's current view moves the mark from A to B without any other change.
    f.section->setCurrentChartingViewId("v2");
    EXPECT_NE(frameColour(f.a), accent);
    EXPECT_EQ(frameColour(f.b), accent);

    // The current view shows another of its charts: a panel on its former chart is not marked.
    f.section->setCurrentChartingViewId("v1");
    // A's view is current again, but A's controller now holds chart 2 while the view's current
    // chart is 1, so A stays unmarked.
    f.a->controller()->setChartingContext(f.viewA()->chartingContexts()[2]);
    EXPECT_NE(frameColour(f.a), accent);
}

TEST(ChartingPanel, ContextMenuHasTenEntriesAndNoneWithoutInstrument) {
    PanelsFixture f;
    std::vector<CustomContextMenuItem> entries = f.a->contextMenuEntries();
    ASSERT_EQ(entries.size(), 10u);
    std::vector<QString> labels;
    // Dividers have no label and are shown as "-"; labels resolve against the panel, so they
    // follow its language.
    for (const auto& entry : entries) labels.push_back(entry.divider ? QStringLiteral("-") : entry.label.resolve(f.a));
    EXPECT_EQ(labels, (std::vector<QString>{"Reset view", "-", "Buy...", "Sell...", "-", "Delete all the drawings",
                                            "Hide all drawings", "Display all drawings", "Lock all drawings",
                                            "Unlock all drawings"}));

    // 14 differs from the default, so resetting the view has something to restore.
    f.a->controller()->candleWidth = 14;
    entries[0].onSelected();
    EXPECT_EQ(f.a->controller()->candleWidth, TradingWidgetController::defaultCandleWidth);
    // Entry 3 is "Sell...", so the recorded call carries A's current chart and OrderSide::sell.
    entries[3].onSelected();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0].first, f.viewA()->currentChartingContext());
    EXPECT_EQ(f.opened[0].second, OrderSide::sell);

    // Maps each drawing entry to its action; Hide maps to visible_all_off and Lock to
    // locked_all_on.
    const std::vector<std::pair<size_t, DrawingCommandActionType>> actions{
        {5, DrawingCommandActionType::deleteAll},      {6, DrawingCommandActionType::visible_all_off},
        {7, DrawingCommandActionType::visible_all_on}, {8, DrawingCommandActionType::locked_all_on},
        {9, DrawingCommandActionType::locked_all_off}};
    for (const auto& [index, type] : actions) {
        // Cleared before each entry so exactly one new action can be attributed to it.
        f.a->controller()->snapshot->clearActions();
        entries[index].onSelected();
        ASSERT_EQ(f.a->controller()->snapshot->actions.size(), 1u) << index;
        EXPECT_EQ(f.a->controller()->snapshot->actions[0].type, type);
    }
    // The comma operator selects entry 5 first, then reads the command of the last recorded
    // action.
    EXPECT_NE(std::dynamic_pointer_cast<DrawingCommandDeleteAll>(
                  (entries[5].onSelected(), f.a->controller()->snapshot->actions.back().command)),
              nullptr);

    // The empty instrument is an instrument; no instrument at all gives no menu.
    f.a->controller()->setChartingContext(ChartingContext::createWithPricePane());
    // A price-pane chart holds an empty instrument, which still counts as an instrument, so all
    // ten entries remain.
    EXPECT_EQ(f.a->contextMenuEntries().size(), 10u);
    f.a->controller()->chartingContext()->setCurrentInstrument(nullptr);
    EXPECT_TRUE(f.a->contextMenuEntries().empty());
}

}  // namespace
}  // namespace zt
