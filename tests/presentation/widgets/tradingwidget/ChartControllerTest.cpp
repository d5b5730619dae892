/*
 * Unit tests for a chart controller and its view state, run on a fixture of flat daily bars. They
 * check how scrollIndex, candle width and the time at the left edge relate. scrollIndex counts
 * bars back from the newest bar at the right edge, and a negative value counts empty slots;
 * updateTimeRatio must run before leftTime and pixelToTimeRatio are read. The state tests drive
 * pan, zoom and index checks through TradingWidgetState over a view 1000 pixels wide. The replay
 * tests attach a ReplayEngine that runs on a fake clock.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "presentation/widgets/tradingwidget/replayengine/ReplayEngine.h"
#include "services/indicators/Indicator.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetState.h"
#include "support/FakeClock.h"
#include "ChartTestSupport.h"

namespace zt {
namespace {

using test::ChartFixture;
using test::dayMs;
using test::fixtureNewest;
using test::flatBars;

TEST(TradingWidgetController, TimeRatioLeavesTheNewestBarTenSlotsLeftOfTheRightEdge) {
    ChartFixture f(flatBars(200));
    auto& c = *f.controller;
    ASSERT_EQ(c.scrollIndex, -10);
    // 600 px at width 6 gives a view of 100 slots, and the fixture starts with ten empty slots
    // right of the newest bar.
    c.updateTimeRatio(600, 6);
    // slots = floor(0.5 - 100 + 10) = -90
    EXPECT_EQ(c.leftTime(), fixtureNewest() - 90 * dayMs);
    // One pixel spans a sixth of a day, since each 6-pixel slot holds one daily bar.
    EXPECT_DOUBLE_EQ(c.pixelToTimeRatio(), dayMs / 6.0);
    // Scrolled back: the bar at the right edge is the one at scrollIndex.
    c.scrollIndex = 20;
    c.updateTimeRatio(600, 6);
    // floor(0.5 - 100 - 20) = -120 slots: the 100 slots of the view plus the 20 bars scrolled
    // back.
    EXPECT_EQ(c.leftTime(), fixtureNewest() - 20 * dayMs - 100 * dayMs);
}

TEST(TradingWidgetController, MoveAtPutsTheTimeThirtySlotsLeftOfTheRightEdge) {
    ChartFixture f(flatBars(200));
    // The scrollIndex comes out 30 below the number of bars back: the newest bar gives -30, and a
    // bar 100 days older gives 70.
    f.controller->moveAt(fixtureNewest());
    EXPECT_EQ(f.controller->scrollIndex, -30);
    f.controller->moveAt(fixtureNewest() - 100 * dayMs);
    EXPECT_EQ(f.controller->scrollIndex, 70);
}

TEST(TradingWidgetController, ZoomStaysWithinTwoAndTwentyAndAlwaysNotifies) {
    ChartFixture f(flatBars(20));
    auto& c = *f.controller;
    QSignalSpy changed(&c, &TradingWidgetController::changed);
    // Ten steps in overshoot the upper bound, so the width stops at 20, yet changed fires on every
    // call, clamped or not.
    for (int i = 0; i < 10; ++i) c.zoomIn();
    EXPECT_EQ(c.candleWidth, 20);
    EXPECT_EQ(changed.count(), 10);
    for (int i = 0; i < 12; ++i) c.zoomOut();
    EXPECT_EQ(c.candleWidth, 2);
    EXPECT_EQ(changed.count(), 22);
}

TEST(TradingWidgetController, ResetViewRestoresWidthScrollAndTheFirstPaneAutoFitOnly) {
    ChartFixture f(flatBars(20));
    auto second = std::make_shared<SubWindowContext>(RepositoryEventSinkPtr{}, 100, 1, QStringLiteral("rsi"));
    // A second pane with hand-set scales, so the test can see that resetView turns auto-fit back
    // on for the first pane only.
    f.chart->subWindowsContext.push_back(second);
    f.chart->subWindowsContext.front()->setPriceScales(1, 2);
    second->setPriceScales(3, 4);
    auto& c = *f.controller;
    c.candleWidth = 14;
    c.scrollIndex = 7;
    c.dragStartIndex = 7;
    // Fills leftTime and pixelToTimeRatio so the reset can be seen to clear both to 0.
    c.updateTimeRatio(600, 14);
    c.resetView();
    EXPECT_EQ(c.candleWidth, 6);
    EXPECT_EQ(c.scrollIndex, -10);
    EXPECT_EQ(c.dragStartIndex, -10);
    EXPECT_EQ(c.leftTime(), 0);
    EXPECT_EQ(c.pixelToTimeRatio(), 0);
    EXPECT_TRUE(f.chart->subWindowsContext.front()->isAutoFit());
    EXPECT_FALSE(second->isAutoFit());
}

TEST(TradingWidgetController, SetCandlesResetsScrollButKeepsTheWidthAndSharesTheSeries) {
    ChartFixture f(flatBars(20));
    auto& c = *f.controller;
    c.scrollIndex = 5;
    c.candleWidth = 12;
    // Loading the same series again puts the scroll back to the default of -10 but keeps the width
    // of 12.
    test::runTask(c.setCandles(f.chart->currentInstrument(), InstrumentTimeframe::d1));
    EXPECT_EQ(c.scrollIndex, -10);
    EXPECT_EQ(c.candleWidth, 12);
    // A second controller on the same series hears the batches the first one loads.
    auto other = std::make_shared<TradingWidgetController>(
        [&](const InstrumentPtr&, InstrumentTimeframe) { return f.series; });
    // The factory returns f.series, so both controllers hold the same series and the same candles.
    other->setChartingContext(f.chart);
    test::runTask(other->setCandles(f.chart->currentInstrument(), InstrumentTimeframe::d1));
    EXPECT_EQ(other->candles, c.candles);
    QSignalSpy first(&c, &TradingWidgetController::changed);
    QSignalSpy second(other.get(), &TradingWidgetController::changed);
    CandleNotificationEvent live;
    live.key.instrument = f.chart->currentInstrument();
    live.key.timeframe = InstrumentTimeframe::d1;
    live.info = CandleStick{fixtureNewest() + dayMs, false, 1, 2, 3, 0.5, 1.0};
    // One live bar after the newest bar must make each controller notify exactly once.
    f.broker->live(live);
    test::pumpUntil([&] { return first.count() > 0 && second.count() > 0; });
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 1);
}

TEST(TradingWidgetController, ReplayEnabledStartsAHundredBarsBackClampedToTheOldestBar) {
    auto clock = std::make_shared<test::FakeClock>();
    ReplayEngine engine(clock);
    {
        ChartFixture f(flatBars(50));
        // With 50 bars, the start 100 bars back is clamped to the oldest bar, 49 days before the
        // newest; the range ends at the newest bar.
        f.controller->attach(&engine);
        f.controller->replayEnabled(true);
        EXPECT_TRUE(f.controller->replayIsEnabled());
        EXPECT_EQ(f.controller->replayCurrentTime(), fixtureNewest() - 49 * dayMs);
        EXPECT_EQ(engine.rangeEnd(), fixtureNewest());
    }
    {
        ChartFixture f(flatBars(300));
        f.controller->attach(&engine);
        f.controller->replayEnabled(true);
        // 300 bars leave room for the full step of 100 bars back; turning replay off then clears
        // the current time.
        EXPECT_EQ(f.controller->replayCurrentTime(), fixtureNewest() - 100 * dayMs);
        f.controller->replayEnabled(false);
        EXPECT_EQ(f.controller->replayCurrentTime(), std::nullopt);
    }
    // Without a series the range is empty at the current time.
    auto bare = std::make_shared<TradingWidgetController>(
        [](const InstrumentPtr&, InstrumentTimeframe) { return std::shared_ptr<CandleStickList>(); });
    // The factory returns no series, so replay opens an empty range at the fake clock's current
    // time and starts there.
    bare->setChartingContext(ChartingContext::createWithPricePane());
    bare->attach(&engine);
    bare->replayEnabled(true);
    EXPECT_EQ(engine.rangeStart(), clock->nowMs());
    EXPECT_EQ(engine.rangeEnd(), clock->nowMs());
    EXPECT_EQ(bare->replayCurrentTime(), clock->nowMs());
}

// ---- the chart view's pan and zoom

struct StateFixture : ChartFixture {
    // The state wraps the fixture's controller with default services; the width of 1000 is what
    // the checkIndex and pan cases assume.
    explicit StateFixture(size_t bars = 300) : ChartFixture(flatBars(bars)), state(controller, ChartServices{}) {
        state.width = 1000;
    }
    TradingWidgetState state;
};

TEST(TradingWidgetState, ItsIndicatorEngineRunsTheVisibleIndicatorsTheCatalogueKnows) {
    ChartFixture f(flatBars(50));
    std::vector<IndicatorPtr> catalogue;
    for (const char* key : {"sma", "ema"}) {
        auto indicator = std::make_shared<Indicator>();
        indicator->key = indicator->name = QString::fromLatin1(key);
        catalogue.push_back(indicator);
    }
    auto placed = [](const char* key, bool visible) {
        auto context = std::make_shared<IndicatorContext>(QString::fromLatin1(key));
        context->isVisible = visible;
        return context;
    };
    // Three placed indicators: one the catalogue lacks, one hidden, and one visible known key;
    // only the last one should run.
    f.chart->indicatorsContext.contexts = {placed("gone", true), placed("ema", false), placed("sma", true)};
    ChartServices services;
    services.indicatorCatalogue = [&catalogue] { return catalogue; };
    TradingWidgetState state(f.controller, services);
    // initState builds the indicator engine from these contexts, and dispose releases it before
    // the state goes out of scope.
    state.initState();
    const auto& active = state.indicatorsEngine.activeIndicators();
    ASSERT_EQ(active.size(), 1u) << "unknown and hidden indicators are left out";
    EXPECT_EQ(active.front(), catalogue.front());
    state.dispose();
}

TEST(TradingWidgetState, CheckIndexLimitsTheEmptySlotsByWidthAndTheScrollByTheOldestBar) {
    StateFixture f;
    auto& c = *f.controller;
    struct Case {
        double candleWidth;
        int scroll;
        int expected;
    };
    // At width 1000 the empty slots allowed grow as candles narrow (-22 at 20, -75 at 6, -225 at
    // 2). Scrolling back stops at 299, the oldest of 300 bars, and 12 lies within both limits.
    for (const Case& k : {Case{6, -500, -75}, Case{20, -500, -22}, Case{6, 5000, 299}, Case{6, 12, 12},
                          Case{2, -500, -225}}) {
        c.candleWidth = k.candleWidth;
        c.scrollIndex = k.scroll;
        f.state.checkIndex(1000);
        EXPECT_EQ(c.scrollIndex, k.expected) << k.candleWidth << " " << k.scroll;
    }
    // A narrow view still allows ten empty slots.
    c.candleWidth = 20;
    c.scrollIndex = -50;
    // Clamped from -50 to -10: a view only ten slots wide still allows ten empty slots.
    f.state.checkIndex(200);
    EXPECT_EQ(c.scrollIndex, -10);
}

TEST(TradingWidgetState, PanMovesOneBarPerCandleWidthFromWhereItStarted) {
    StateFixture f;
    auto& c = *f.controller;
    // Dragging to the right scrolls back: 47 px at width 6 is 7.8 bars, truncated to 7, which
    // takes -10 to -3.
    f.state.onPanStart(400);
    f.state.onPanUpdate(400 + 6 * 7 + 5);  // 7.8 bars: truncated
    EXPECT_EQ(c.scrollIndex, -3);
    f.state.onPanUpdate(400 - 6 * 200);  // far left: stops at the limit
    EXPECT_EQ(c.scrollIndex, -75);
    f.state.onPanEnd();
    EXPECT_EQ(c.dragStartIndex, -75);
    f.state.onPanStart(0);
    // 10,000 bars to the right clamp at 299, which puts the oldest bar at the right edge.
    f.state.onPanUpdate(6 * 10'000);  // far right: the oldest bar at the right edge
    EXPECT_EQ(c.scrollIndex, 299);
}

TEST(TradingWidgetState, WheelZoomClampsTheFactorAndTheWidth) {
    StateFixture f;
    auto& c = *f.controller;
    c.candleWidth = 20;
    // At the bounds of 20 and 2, a zoom past them leaves the width unchanged.
    f.state.onZoom(1.1, false, 300);
    EXPECT_EQ(c.candleWidth, 20);
    c.candleWidth = 2;
    f.state.onZoom(0.9, false, 300);
    EXPECT_EQ(c.candleWidth, 2);
    c.candleWidth = 10;
    f.state.onZoom(3.0, false, 300);  // one event changes the width by at most 10 %
    // 10 * 1.1 = 11: the factor of 3.0 acts as 1.1.
    EXPECT_DOUBLE_EQ(c.candleWidth, 11);
    EXPECT_EQ(c.scrollIndex, -10);  // the plain zoom keeps the bar at the right edge
}

TEST(TradingWidgetState, CentredZoomKeepsTheBarUnderThePointer) {
    StateFixture f;
    auto& c = *f.controller;
    const double area = 1000 - 70;
    c.scrollIndex = 40;
    for (double x : {100.0, 465.0, 800.0}) {
        for (double factor : {1.1, 0.9}) {
            c.scrollIndex = 40;
            c.candleWidth = 8;
            c.updateTimeRatio(area, c.candleWidth);
            // The time under the pointer is leftTime plus x pixels at the current ratio; it is
            // recomputed after the zoom from the new width.
            const double before = c.leftTime() + c.pixelToTimeRatio() * x;
            // true asks for a zoom centred on x, which must shift scrollIndex so the bar under x
            // stays within one bar.
            f.state.onZoom(factor, true, x);
            c.updateTimeRatio(area, c.candleWidth);
            const double after = c.leftTime() + c.pixelToTimeRatio() * x;
            // The time under the pointer moves by less than one bar.
            EXPECT_LT(std::abs(after - before), dayMs) << x << " " << factor;
        }
    }
}

}  // namespace
}  // namespace zt
