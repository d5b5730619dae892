#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "presentation/widgets/tradingwidget/trading_widget/ChartModel.h"
#include "presentation/widgets/tradingwidget/widgets/TimeRowWidget.h"
#include "services/indicators/BuiltInIndicators.h"
#include "ChartViewFixture.h"
#include "support/AsyncTestSupport.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::ChartFixture;
using test::FakeClock;

// ---- the model's frames

struct ModelFixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ChartModel model{ChartModel::Dependencies{clock}};
    std::vector<ChartInvalidationMask> frames;
    ModelFixture() {
        QObject::connect(&model, &ChartModel::frameDue, [this] { frames.push_back(model.takePending()); });
    }
};

TEST(ChartModel, ChangesFromDataAreMergedIntoOneFramePerSeventeenMillisecondsSixtyASecondAtMost) {
    ModelFixture f;
    for (int i = 0; i < 50; ++i) {
        f.model.invalidate(i == 7 ? chartInvalidateAllPanes : chartInvalidateLastBar);
        QCoreApplication::processEvents();
    }
    // The first frame comes at the next turn, with what came in that turn only.
    ASSERT_EQ(f.frames.size(), 1u);
    EXPECT_EQ(f.frames[0], chartInvalidateLastBar | chartInvalidateIndicators);
    f.clock->advance(16ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.frames.size(), 1u) << "no frame before 17 ms";
    f.clock->advance(1ms);
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_TRUE(f.frames[1] & chartInvalidateAllPanes) << "the frame merges every change since the last";
    EXPECT_TRUE(f.frames[1] & chartInvalidateLastBar);
    // Nothing waiting: no frame.
    f.clock->advance(100ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.frames.size(), 2u);
    // A gesture is handed over at once, with whatever waits.
    f.model.invalidate(chartInvalidateLastBar);
    f.model.invalidateNow(chartInvalidateAllPanes);
    ASSERT_EQ(f.frames.size(), 3u);
    EXPECT_TRUE(f.frames[2] & chartInvalidateLastBar);
}

TEST(ChartModel, NewestBarChangesRunTheIndicatorsAtMostEveryEightyMillisecondsAndShowWithinAHundred) {
    ModelFixture f;
    std::vector<qint64> frameTimes, indicatorTimes;
    QObject::connect(&f.model, &ChartModel::frameDue, [&] {
        frameTimes.push_back(f.clock->nowMs());
        if (f.frames.back() & chartInvalidateIndicators) indicatorTimes.push_back(f.clock->nowMs());
    });
    const qint64 start = f.clock->nowMs();
    // 300 ms of one change per millisecond, then quiet.
    for (int ms = 0; ms < 300; ++ms) {
        f.model.invalidate(chartInvalidateLastBar);
        QCoreApplication::processEvents();
        f.clock->advance(1ms);
    }
    for (int i = 0; i < 20; ++i) {
        f.clock->advance(10ms);
        QCoreApplication::processEvents();
    }
    // The newest bar's frames and the indicators' go each at most every 17 ms.
    std::vector<qint64> barTimes, runTimes;
    for (size_t i = 0; i < f.frames.size(); ++i) {
        EXPECT_TRUE(f.frames[i] & chartInvalidateLastBar || f.frames[i] == chartInvalidateIndicators) << f.frames[i];
        (f.frames[i] & chartInvalidateLastBar ? barTimes : runTimes).push_back(frameTimes[i]);
    }
    for (const auto& times : {barTimes, runTimes})
        for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 17);
    EXPECT_GE(barTimes.size(), 17u);
    ASSERT_GE(indicatorTimes.size(), 4u);
    EXPECT_EQ(indicatorTimes.front(), start);
    for (size_t i = 1; i < indicatorTimes.size(); ++i) {
        EXPECT_GE(indicatorTimes[i] - indicatorTimes[i - 1], 80);
        EXPECT_LE(indicatorTimes[i] - indicatorTimes[i - 1], 100);
    }
    // The last change (at 299 ms) reaches the indicators within 100 ms.
    EXPECT_GE(indicatorTimes.back(), start + 299);
    EXPECT_LE(indicatorTimes.back(), start + 399);
}

// A series announces at most once per frame, on the same 17 ms: each announcement finds its frame
// due, though the frame before ran a little after it was asked for, and waits on no timer.
TEST(ChartModel, DataOnABeatOfOneFrameFindsEachFrameDueAndStartsNoTimer) {
    ModelFixture f;
    for (int beat = 0; beat < 10; ++beat) {
        f.model.invalidate(chartInvalidateAllPanes);
        f.clock->advance(1ms);  // the frame runs a millisecond later
        QCoreApplication::processEvents();
        ASSERT_EQ(f.frames.size(), size_t(beat + 1)) << "beat " << beat;
        f.clock->advance(16ms);
    }
    EXPECT_TRUE(f.clock->requestedDelays().empty()) << "no frame waited for a timer";
}

// No pane repaints twice within 17 ms: what repaints the price pane alone (the newest bar, a run's
// primitives drawn over the price) goes on its beat, a run's primitives in the panes of their own
// on theirs, and a change of every pane once both may repaint, taking what waits with it.
TEST(ChartModel, EachPaneRepaintsOnItsOwnBeatAndAChangeOfEveryPaneWaitsForBoth) {
    ModelFixture f;
    const qint64 start = f.clock->nowMs();
    std::vector<qint64> at;
    QObject::connect(&f.model, &ChartModel::frameDue, [&] { at.push_back(f.clock->nowMs() - start); });
    auto at_ = [&](qint64 ms, ChartInvalidationMask mask) {
        f.clock->advance(std::chrono::milliseconds(start + ms - f.clock->nowMs()));
        QCoreApplication::processEvents();
        if (mask != chartInvalidateNone) f.model.invalidate(mask);
        QCoreApplication::processEvents();
    };
    at_(0, chartInvalidateLastBar);
    at_(5, chartInvalidateIndicatorResults);  // the panes of their own are free: at once
    at_(6, chartInvalidateOverlayResults);    // drawn over the price: with the newest bar's beat
    at_(6, chartInvalidateLastBar);
    at_(11, chartInvalidateIndicatorResults);  // 6 ms after the last: waits for 22
    at_(25, chartInvalidateAllPanes);          // the price pane's beat is free at 34, the others' at 39
    at_(30, chartInvalidateLastBar);           // waits with it, not alone at 34
    at_(34, chartInvalidateNone);
    EXPECT_EQ(at.size(), 4u) << "nothing at 34";
    at_(39, chartInvalidateNone);
    EXPECT_EQ(at, (std::vector<qint64>{0, 5, 17, 22, 39}));
    ASSERT_EQ(f.frames.size(), 5u);
    EXPECT_EQ(f.frames[0] & ~chartInvalidateIndicators, unsigned(chartInvalidateLastBar));
    EXPECT_EQ(f.frames[1], unsigned(chartInvalidateIndicatorResults));
    EXPECT_EQ(f.frames[2], unsigned(chartInvalidateOverlayResults | chartInvalidateLastBar));
    EXPECT_EQ(f.frames[3], unsigned(chartInvalidateIndicatorResults));
    EXPECT_EQ(f.frames[4] & ~chartInvalidateIndicators, unsigned(chartInvalidateAllPanes | chartInvalidateLastBar));
}

// Data on a beat of its own (a series' timer) is handed over within the call when its frame is
// due, to be painted at once; otherwise it waits as other data does, and a frame already posted
// for the turn's end takes it.
TEST(ChartModel, DataOnItsOwnBeatIsHandedOverAndPaintedAtOnceWhenItsFrameIsDue) {
    ModelFixture f;
    std::vector<bool> paintedNow;
    QObject::connect(&f.model, &ChartModel::frameDue, [&] { paintedNow.push_back(f.model.paintsNow()); });
    f.model.invalidateOnBeat(chartInvalidateLastBar);
    ASSERT_EQ(f.frames.size(), 1u) << "handed over without a turn of the event loop";
    EXPECT_EQ(f.frames[0], chartInvalidateLastBar | chartInvalidateIndicators);
    EXPECT_FALSE(f.model.paintsNow());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.frames.size(), 1u) << "nothing left for a later frame";
    // 10 ms on: the frame is not due; it comes at 17 ms, from a timer's turn, painted there.
    f.clock->advance(10ms);
    f.model.invalidateOnBeat(chartInvalidateLastBar);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.frames.size(), 1u);
    f.clock->advance(7ms);
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.frames[1], unsigned(chartInvalidateLastBar));
    // The indicators' beat asks for a run from its timer's turn.
    f.clock->advance(100ms);
    ASSERT_EQ(f.frames.size(), 3u);
    EXPECT_EQ(f.frames[2], unsigned(chartInvalidateIndicators));
    // A frame posted for this turn takes the beat's change with the rest.
    f.model.invalidate(chartInvalidateAllPanes);
    f.model.invalidateOnBeat(chartInvalidateLastBar);
    EXPECT_EQ(f.frames.size(), 3u);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.frames.size(), 4u);
    EXPECT_TRUE(f.frames[3] & chartInvalidateAllPanes);
    EXPECT_TRUE(f.frames[3] & chartInvalidateLastBar);
    EXPECT_EQ(paintedNow, (std::vector<bool>{true, true, true, false}));
}

// ---- a chart view under a live stream

constexpr const char* rsiKey = "b1861b27-cea4-4cd5-b3bc-0c440538a5d7";

constexpr const char* smaKey = "651f661d-e527-4e55-8c44-a97d6724d64a";

// A shown chart view of the wavy series with a volume and an RSI pane (and the overlays named),
// on a fake clock.
struct LiveChart {
    explicit LiveChart(const std::vector<QString>& overlays = {}, bool dark = true)
        : data(test::wavyBars(), InstrumentTimeframe::d1, clock), window(dark, AppLocalizations::english()) {
        for (const auto& indicator : makeBuiltInIndicators(readResourceAsset)) catalogue.push_back(indicator);
        for (const QString& key : overlays)
            data.chart->indicatorsContext.contexts.push_back(std::make_shared<IndicatorContext>(key));
        for (const QString& key : {QString::fromLatin1(IndicatorVolume::indicatorKey), QString::fromLatin1(rsiKey)}) {
            data.chart->indicatorsContext.contexts.push_back(std::make_shared<IndicatorContext>(key));
            data.chart->subWindowsContext.push_back(std::make_shared<SubWindowContext>(
                RepositoryEventSinkPtr{}, 120.0, int(data.chart->subWindowsContext.size()), key));
        }
        ChartServices services;
        services.indicatorCatalogue = [this] { return catalogue; };
        window.scope->resize(900, 640);
        view = new TradingWidget(nullptr, data.controller, services, clock);
        window.scope->setContent(view);
        window.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    std::vector<SubWindowWidget*> panes() const { return view->desktopChart()->subWindows(); }
    int paints(const SubWindowWidget* pane) const { return pane->paintCount(); }
    void send(const CandleStick& bar) {
        CandleNotificationEvent event;
        event.key.instrument = data.chart->currentInstrument();
        event.key.timeframe = InstrumentTimeframe::d1;
        event.info = bar;
        data.broker->live(event);
    }

    // The series announces live bars on the chart's clock.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ChartFixture data;
    std::vector<IndicatorPtr> catalogue;
    test::ScopedWindow window;
    TradingWidget* view = nullptr;
};

// A stream of one message per turn: each pane repaints at most once per frame. With a moving
// average over the price and the price pane's range fitted to what it shows, the run's results
// drawn over the price and each step of the range's move come with the frames of data, not
// between them.
void expectOneRepaintPerFrameUnderAStream(bool overlay) {
    LiveChart f(overlay ? std::vector<QString>{QString::fromLatin1(smaKey)} : std::vector<QString>{});
    const auto panes = f.panes();
    ASSERT_EQ(panes.size(), 3u);
    // Fixed scales for the panes of their own (a fitted one animates its moves on real time); the
    // price pane's fitted under an overlay.
    const std::vector<std::pair<double, double>> scales = {{60, 140}, {0, 20}, {0, 100}};
    for (size_t p = overlay ? 1 : 0; p < panes.size(); ++p)
        panes[p]->subWindowContext()->setPriceScales(scales[p].first, scales[p].second);
    f.view->desktopChart()->invalidate(InvalidationLevel::full);
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    // The rebuild's run and the repaint of its primitives come first.
    ASSERT_TRUE(test::pumpUntil([&] { return engine.runsStarted() > 0 && !engine.running(); }));
    for (int i = 0; i < 3; ++i) {
        f.clock->advance(16ms);
        QApplication::processEvents();
    }
    std::vector<int> before;
    for (const SubWindowWidget* pane : panes) before.push_back(f.paints(pane));
    const int resets = f.view->state().model().engineResets();
    const int runs = engine.runsStarted();
    const qint64 newest = f.data.series->first().time;
    // 320 messages, 1 ms apart, one per turn: the newest bar moves, then a new day opens. A run
    // of the indicators ends before the next message comes.
    constexpr int messages = 320;
    for (int i = 0; i < messages; ++i) {
        const qint64 time = i < 200 ? newest + i * 1000 : newest + test::dayMs + i * 1000;
        const double price = 100 + (i % 13) * 0.5;
        f.send(CandleStick{time, false, price, price + 0.25, price + 1, price - 1, 1.0});
        QApplication::processEvents();
        ASSERT_TRUE(test::pumpUntil([&] { return !engine.running(); }));
        f.clock->advance(1ms);
    }
    QApplication::processEvents();
    const int frames = messages / 17 + 1;
    const int runsDuring = engine.runsStarted() - runs;
    EXPECT_GE(runsDuring, 3);
    for (size_t p = 0; p < panes.size(); ++p) {
        const int paints = f.paints(panes[p]) - before[p];
        EXPECT_LE(paints, frames + 1) << "pane " << p << (overlay ? ", overlay" : "");
        EXPECT_GE(paints, p == 0 ? frames - 2 : 3) << "pane " << p;
        // An indicator pane waits for the run's primitives: one repaint per run, none as it starts
        // (a new bar rebuilds every pane once).
        if (p > 0) {
            EXPECT_LE(paints, runsDuring + 1) << "pane " << p;
        }
    }
    EXPECT_EQ(f.view->state().model().engineResets(), resets)
        << "live bars never set the engines up again (nor parse the indicators' declarations)";
    EXPECT_EQ(f.data.series->first().time, newest + test::dayMs + 200'000);
    EXPECT_EQ(f.data.series->first().close, 100 + (319 % 13) * 0.5 + 0.25);
}

TEST(ChartLive, AStreamOfOneMessagePerTurnRepaintsOncePerFrameWithoutResettingTheEngines) {
    expectOneRepaintPerFrameUnderAStream(false);
    expectOneRepaintPerFrameUnderAStream(true);
}

// Thirty messages within one frame's time, one per turn: the price pane paints the first at once
// and the rest once, when the frame's time is up, with the newest close's label.
TEST(ChartLive, ABurstWithinOneFrameRepaintsThePricePaneOnceMoreWithTheNewestClose) {
    LiveChart f;
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    SubWindowWidget& main = *f.panes().front();
    // A fixed scale: a fitted one animates its moves on real time.
    main.subWindowContext()->setPriceScales(60, 140);
    f.view->desktopChart()->invalidate(InvalidationLevel::full);
    for (int i = 0; i < 3; ++i) {
        f.clock->advance(100ms);
        QApplication::processEvents();
        ASSERT_TRUE(test::pumpUntil([&] { return !engine.running(); }));
    }
    const CandleStick newest = f.data.series->first();
    const int paints = main.paintCount();
    double close = 0;
    for (int i = 0; i < 30; ++i) {
        close = 90 + i;
        f.send(CandleStick{newest.time, false, newest.open, close, std::max(newest.high, close),
                           std::min(newest.low, close), 1.0});
        QApplication::processEvents();
        QApplication::processEvents();
        if (i == 0) ASSERT_TRUE(test::pumpUntil([&] { return main.paintCount() > paints; }));
        else EXPECT_EQ(main.paintCount(), paints + 1) << "message " << i;
    }
    // A finished indicator run may take the frame before: the rest then comes with the next.
    for (int frame = 0; frame < 3 && main.paintCount() == paints + 1; ++frame) {
        f.clock->advance(CandleStickList::liveEventInterval);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    EXPECT_EQ(main.paintCount(), paints + 2);
    ASSERT_TRUE(test::pumpUntil([&] { return !engine.running(); }));

    const SubWindowSnapshot& s = main.snapshot();
    const QImage shown = main.grab().toImage();
    const ChartPalette palette = ChartPalette::from(*ApplicationTheme::themeOf(&main));
    const QColor label = newest.open > close ? palette.down : palette.up;
    EXPECT_EQ(QColor(shown.pixel(QPoint(int(s.width) + 66, int(s.computeY(close)) - 6))), label);
    EXPECT_NE(QColor(shown.pixel(QPoint(int(s.width) + 66, int(s.computeY(close - 10)) - 6))), label)
        << "no label where an earlier close of the burst stood";
}

TEST(ChartLive, PanesTakenOutGoWithTheChartThatClosesBeforeTheirDeferredDelete) {
    auto f = std::make_unique<LiveChart>();
    const QPointer<SubWindowWidget> old = f->panes().back();
    // One pane fewer: the chart takes its panes out and makes new ones.
    f->data.chart->subWindowsContext.pop_back();
    f->view->desktopChart()->invalidate(InvalidationLevel::full);
    ASSERT_TRUE(old);
    ASSERT_EQ(f->panes().size(), 2u);
    // Closed before the loop deletes the old panes: they must not outlive the chart they read.
    f.reset();
    EXPECT_TRUE(old.isNull());
}

TEST(ChartLive, AFinishedIndicatorRunIsShownAndAsksForNoRunItself) {
    LiveChart f;
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    const SubWindowWidget& rsi = *f.panes().back();
    ASSERT_TRUE(test::pumpUntil([&] { return engine.runsStarted() > 0 && !engine.running(); }));
    f.clock->advance(200ms);
    const qint64 newest = f.data.series->first().time;
    auto update = [&](double close) { f.send(CandleStick{newest, false, 100, close, 120, 80, 1.0}); };

    auto turnsUntilRun = [&](int count) {
        for (int i = 0; i < 5 && engine.runsStarted() < count; ++i) QApplication::processEvents();
    };
    // A live bar after a quiet spell runs the indicators at the next frame.
    const int runs = engine.runsStarted();
    update(101);
    turnsUntilRun(runs + 1);
    ASSERT_EQ(engine.runsStarted(), runs + 1);
    // Another bar before that run has ended, then its end, its frame and a few more turns.
    update(102);
    ASSERT_TRUE(engine.running()) << "the run's end has not been taken yet";
    // The frame is due as the run ends, so its repaint may come within the wait itself.
    const int paintsAtEnd = rsi.paintCount();
    f.clock->advance(16ms);
    ASSERT_TRUE(test::pumpUntil([&] { return !engine.running(); }));
    for (int i = 0; i < 3; ++i) {
        f.clock->advance(16ms);
        QApplication::processEvents();
    }
    EXPECT_GT(rsi.paintCount(), paintsAtEnd) << "the run's primitives are painted";
    EXPECT_EQ(engine.runsStarted(), runs + 1) << "the repaint of a finished run runs nothing, new data or not";
    EXPECT_FALSE(engine.running());

    // The second bar runs at the indicators' next frame, 80 ms after the first.
    f.clock->advance(32ms);
    turnsUntilRun(runs + 2);
    EXPECT_EQ(engine.runsStarted(), runs + 2);
    ASSERT_TRUE(test::pumpUntil([&] { return !engine.running(); }));
}

TEST(ChartLive, ARunThatDrawsWhatAPaneShowsLeavesThatPaneUnpaintedAndAChangedPaneShowsItsNewValues) {
    LiveChart f;
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    const auto panes = f.panes();
    ASSERT_EQ(panes.size(), 3u);
    SubWindowWidget& volume = *panes[1];
    SubWindowWidget& rsi = *panes[2];
    // Fixed scales: a fitted one animates its moves on real time.
    volume.subWindowContext()->setPriceScales(0, 20);
    rsi.subWindowContext()->setPriceScales(0, 100);
    f.view->desktopChart()->invalidate(InvalidationLevel::full);
    const qint64 newest = f.data.series->first().time;
    auto settle = [&] {
        for (int i = 0; i < 8; ++i) {
            f.clock->advance(100ms);
            QApplication::processEvents();
            ASSERT_TRUE(test::pumpUntil([&] { return !engine.running(); }));
        }
    };
    // A newest bar that rises well above the last close, with the same volume: the volume pane
    // draws the same bars again.
    f.send(CandleStick{newest, false, 100, 150, 180, 80, 1.0});
    settle();
    const QImage volumeBefore = volume.grab().toImage();
    const QImage rsiBefore = rsi.grab().toImage();
    const int volumePaints = volume.paintCount();
    const int rsiPaints = rsi.paintCount();
    const int runs = engine.runsStarted();
    f.send(CandleStick{newest, false, 100, 170, 180, 80, 1.0});
    settle();
    ASSERT_GT(engine.runsStarted(), runs);
    EXPECT_EQ(volume.paintCount(), volumePaints) << "the volume pane's drawings did not change";
    EXPECT_GT(rsi.paintCount(), rsiPaints);
    const QImage volumeShown = volume.grab().toImage();
    const QImage rsiShown = rsi.grab().toImage();
    EXPECT_EQ(volumeShown, volumeBefore);
    EXPECT_NE(rsiShown, rsiBefore) << "the RSI follows the close";
    // What each pane shows is what a whole rebuild from the same primitives paints.
    f.view->desktopChart()->invalidate(InvalidationLevel::full);
    settle();
    EXPECT_EQ(engine.runsStarted(), runs + 1) << "a rebuild over the same candles runs nothing";
    EXPECT_EQ(volume.grab().toImage(), volumeShown);
    EXPECT_EQ(rsi.grab().toImage(), rsiShown);
}

TEST(ChartLive, ANewestBarUpdateMovesItsCandleAndTheLastPriceLabel) {
    test::ChartViewFixture f;
    const SubWindowSnapshot& s = f.snapshot();
    const CandleStick newest = f.data.series->first();
    const QColor up = f.palette().up, down = f.palette().down;
    const double oldY = s.computeY(newest.close);
    // The newest bar closes far from where it did, inside the price range shown.
    const double low = f.main().view().low, high = f.main().view().high;
    const double close = newest.close > (low + high) / 2 ? low + (high - low) * 0.2 : low + (high - low) * 0.8;
    f.finishAnimations();
    const int basePaints = f.main().basePaintCount();
    f.closeNewestAt(newest, close);
    const QImage live = f.grab();
    EXPECT_GT(f.main().basePaintCount(), basePaints);
    const double y = s.computeY(close);
    ASSERT_GT(std::abs(y - oldY), 24);
    const QColor colour = newest.open > close ? down : up;
    // The label sits at the new close over the price column, and no longer at the old one.
    EXPECT_EQ(QColor(live.pixel(f.inView(QPointF(s.width + 66, y - 6)))), colour);
    EXPECT_NE(QColor(live.pixel(f.inView(QPointF(s.width + 66, oldY - 6)))), QColor(newest.open > newest.close ? down : up));
    // The candle's body reaches the new close.
    const double x = s.computeX(newest.time);
    const double inBody = s.computeY(newest.open + (close - newest.open) * 0.7);
    EXPECT_TRUE(test::near(QColor(live.pixel(f.inView(QPointF(x, inBody)))), colour));
    // The picture painted in part equals the whole picture painted anew.
    f.view->desktopChart()->invalidate(InvalidationLevel::light);
    const QImage whole = f.grab();
    EXPECT_EQ(live, whole);
    live.save(test::screenshotFolder() + QStringLiteral("/chart_live_last_bar.png"));
}

// The strips a live bar repaints hold only the candles that touch them.
TEST(ChartLive, ANewestBarUpdateRepaintsInPartWhatAWholeRepaintShowsForTheCandleTypes) {
    for (const ChartingType type :
         {ChartingType::japanese_candlestick, ChartingType::ohlc, ChartingType::oc, ChartingType::hl}) {
        test::ChartViewFixture f(true, AppLocalizations::english(), type);
        const CandleStick newest = f.data.series->first();
        const double low = f.main().view().low, high = f.main().view().high;
        const double close = low + (high - low) * 0.3;
        // The first view's price column may still be moving; its frames are not the live bar's.
        f.finishAnimations();
        const int basePaints = f.main().basePaintCount();
        f.closeNewestAt(newest, close);
        const QImage live = f.grab();
        ASSERT_EQ(f.main().basePaintCount(), basePaints + 1) << int(type);
        f.view->desktopChart()->invalidate(InvalidationLevel::light);
        EXPECT_EQ(live, f.grab()) << "chart type " << int(type);
    }
}

// The areas of a widget's paint events.
class PaintedAreas final : public QObject {
public:
    explicit PaintedAreas(QWidget& widget) { widget.installEventFilter(this); }
    QRect united;
    QRegion region;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            united |= static_cast<QPaintEvent*>(event)->rect();
            region += static_cast<QPaintEvent*>(event)->region();
            ++count;
        }
        return false;
    }
};

// Fixed scales for every pane (a fitted one animates its moves on real time) and the runs and
// frames of the chart's first build let through.
void settleWithFixedScales(LiveChart& f) {
    const std::vector<std::pair<double, double>> scales = {{60, 140}, {0, 20}, {0, 100}};
    const auto panes = f.panes();
    for (size_t p = 0; p < panes.size() && p < scales.size(); ++p)
        panes[p]->subWindowContext()->setPriceScales(scales[p].first, scales[p].second);
    f.view->desktopChart()->invalidate(InvalidationLevel::full);
}

void letRunsAndFramesThrough(LiveChart& f) {
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    for (int i = 0; i < 8; ++i) {
        f.clock->advance(100ms);
        QApplication::processEvents();
        ASSERT_TRUE(test::pumpUntil([&] { return !engine.running(); }));
    }
}

// Sends a live bar and lets it through: the price pane repaints it (in parts when asked) and
// shows what a whole repaint shows.
void expectLiveBarAsAWholeRepaint(LiveChart& f, const CandleStick& bar, bool inParts, const std::string& at) {
    SubWindowWidget& main = *f.panes().front();
    const int basePaints = main.basePaintCount();
    auto painted = std::make_unique<PaintedAreas>(main);
    f.send(bar);
    letRunsAndFramesThrough(f);
    ASSERT_GT(main.basePaintCount(), basePaints) << at;
    if (inParts) {
        EXPECT_NE(painted->united, main.rect()) << at << ": repainted in parts";
    }
    painted.reset();
    const QImage shown = main.grab().toImage();
    main.invalidate(InvalidationLevel::light);
    EXPECT_EQ(main.grab().toImage(), shown) << at;
    // The whole repaint asked for above is let through before the next bar.
    QApplication::processEvents();
}

// Before a step named "light" or "french", the chart takes the light theme or the French
// language, and what that repaints is let through.
void switchBefore(LiveChart& f, const char* step) {
    if (!step) return;
    if (std::string(step) == "light") {
        ThemeBuilder::setDarkTheme(false);
        ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
        f.window.scope->setTheme(ThemeBuilder::root());
    } else if (std::string(step) == "french") {
        f.window.scope->setLocalizations(AppLocalizations::french());
    }
    letRunsAndFramesThrough(f);
    QApplication::processEvents();
}

// A burst's later messages reach the chart on the series' beat: the price pane paints them in that
// turn, without a turn of the event loop more, and shows what a whole repaint shows.
TEST(ChartLive, TheSeriesBeatPaintsTheNewestBarInItsOwnTurnAsAWholeRepaintPaintsIt) {
    LiveChart f;
    settleWithFixedScales(f);
    letRunsAndFramesThrough(f);
    SubWindowWidget& main = *f.panes().front();
    const CandleStick newest = f.data.series->first();
    auto closeAt = [&](double close) {
        f.send(CandleStick{newest.time, false, newest.open, close, std::max(newest.high, close),
                           std::min(newest.low, close), 1.0});
    };
    // The first after a quiet spell goes at the next turn, the second waits for the beat.
    const int before = main.paintCount();
    closeAt(newest.open + 8);
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    ASSERT_TRUE(test::pumpUntil([&] { return main.paintCount() > before && !engine.running(); }));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const int paints = main.paintCount();
    const double close = newest.open - 12;
    closeAt(close);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_EQ(main.paintCount(), paints) << "the second message waits for the series' beat";
    f.clock->advance(CandleStickList::liveEventInterval);
    EXPECT_EQ(main.paintCount(), paints + 1) << "painted in the beat's own turn";
    EXPECT_EQ(f.data.series->first().close, close);

    const QImage live = main.grab().toImage();
    const SubWindowSnapshot& s = main.snapshot();
    const ChartPalette palette = ChartPalette::from(*ApplicationTheme::themeOf(&main));
    const QColor label = newest.open > close ? palette.down : palette.up;
    EXPECT_EQ(QColor(live.pixel(QPoint(int(s.width) + 66, int(s.computeY(close)) - 6))), label);
    f.view->desktopChart()->invalidate(InvalidationLevel::light);
    EXPECT_EQ(live, main.grab().toImage());
    live.save(test::screenshotFolder() + QStringLiteral("/chart_live_on_beat.png"));
}

// A run for a live bar changes the indicator drawings about the newest bar only: the RSI pane
// repaints just there, and shows what a whole repaint from the same drawings shows.
TEST(ChartLive, ALiveBarsRunRepaintsAnIndicatorPaneAroundTheNewestBarAsAWholeRepaintPaintsIt) {
    LiveChart f;
    settleWithFixedScales(f);
    letRunsAndFramesThrough(f);
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    SubWindowWidget& rsi = *f.panes().back();
    const qint64 newest = f.data.series->first().time;
    const int x = int(rsi.snapshot().computeX(newest));
    for (const double close : {112.0, 96.0, 104.0}) {
        const QImage before = rsi.grab().toImage();
        const int runs = engine.runsStarted();
        auto painted = std::make_unique<PaintedAreas>(rsi);
        f.send(CandleStick{newest, false, 100, close, 120, 80, 1.0});
        letRunsAndFramesThrough(f);
        ASSERT_GT(engine.runsStarted(), runs);
        ASSERT_GE(painted->count, 1) << "close " << close;
        EXPECT_LT(painted->united.width(), rsi.width() / 4) << "close " << close;
        // The line's last segment ends at the newest bar.
        EXPECT_NEAR(painted->united.right(), x, 3) << "close " << close;
        painted.reset();
        const QImage shown = rsi.grab().toImage();
        ASSERT_NE(shown, before) << "the RSI follows the close " << close;
        f.view->desktopChart()->invalidate(InvalidationLevel::full);
        letRunsAndFramesThrough(f);
        EXPECT_EQ(rsi.grab().toImage(), shown) << "close " << close;
    }
}

// A new bar moves every pane by a bar's width: the indicator panes' kept pictures are moved and only
// the columns the move uncovers painted, and the new bar's run paints only the columns it changes
// on its thread. After the first new bar after a quiet spell and after the next ones, every pane
// shows what painting it anew shows.
TEST(ChartLive, ANewBarMovesTheIndicatorPanesPicturesAndEveryPaneShowsWhatPaintingAnewShows) {
    LiveChart f;
    settleWithFixedScales(f);
    letRunsAndFramesThrough(f);
    IndicatorsEngine& engine = f.view->state().indicatorsEngine;
    const std::vector<SubWindowWidget*> panes = f.panes();
    qint64 time = f.data.series->first().time;
    for (int bar = 0; bar < 3; ++bar) {
        SCOPED_TRACE(bar);
        time += test::dayMs;
        const qint64 left = panes.back()->snapshot().leftTime();
        const IndicatorsEngine::LayerPaints before = engine.layerPaints();
        f.send(CandleStick{time, false, 100, bar % 2 ? 93.0 : 108.0, 120, 80, 1.0});
        letRunsAndFramesThrough(f);
        ASSERT_EQ(panes.back()->snapshot().leftTime(), left + test::dayMs) << "the view follows the newest bar";
        const IndicatorsEngine::LayerPaints after = engine.layerPaints();
        EXPECT_EQ(after.moved, before.moved + 2) << "the volume and RSI pictures moved, not painted whole";
        EXPECT_EQ(after.whole, before.whole) << "nothing painted whole on the runs' threads";
        std::vector<QImage> shown;
        for (SubWindowWidget* pane : panes) shown.push_back(pane->grab().toImage());
        // Painted anew: the panes' primitives taken as changed, every pane painted whole.
        for (SubWindowWidget* pane : panes) engine.getDrawingCommandsFor(pane->snapshot().indicatorKey);
        f.view->desktopChart()->invalidate(InvalidationLevel::full);
        letRunsAndFramesThrough(f);
        // A pane painted whole on this thread may be painted in pieces laid one over another (once it
        // costs a ms or more: a busy machine); each lay rounds by a level where lines overlap.
        for (size_t p = 0; p < panes.size(); ++p) {
            const QImage anew = panes[p]->grab().toImage();
            int most = 0;
            for (int y = 0; y < anew.height(); ++y)
                for (int x = 0; x < anew.width(); ++x) {
                    const QRgb a = anew.pixel(x, y), b = shown[p].pixel(x, y);
                    most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                     std::abs(qBlue(a) - qBlue(b))});
                }
            EXPECT_LE(most, 3) << "pane " << p;
        }
        if (bar == 0) f.view->grab().toImage().save(test::screenshotFolder() + QStringLiteral("/chart_live_new_bar.png"));
    }
}

// A moving average over the candles: the live bar's parts and its run's part of the price pane
// show what a whole repaint shows.
TEST(ChartLive, ALiveBarUnderAnOverlayRepaintsInPartWhatAWholeRepaintShows) {
    LiveChart f({QString::fromLatin1(smaKey)});
    settleWithFixedScales(f);
    letRunsAndFramesThrough(f);
    SubWindowWidget& main = *f.panes().front();
    const qint64 newest = f.data.series->first().time;
    for (const double close : {112.0, 96.0, 104.0}) {
        const int basePaints = main.basePaintCount();
        f.send(CandleStick{newest, false, 100, close, 120, 80, 1.0});
        letRunsAndFramesThrough(f);
        ASSERT_GT(main.basePaintCount(), basePaints);
        const QImage shown = main.grab().toImage();
        main.invalidate(InvalidationLevel::light);
        EXPECT_EQ(main.grab().toImage(), shown) << "close " << close;
    }
}

// A live bar's parts copy the older candles and the last-price label from kept pictures and
// paint the newest candle over them: they show what a whole repaint shows, in both themes, with
// and without an overlay, as the close rises and falls through the open and the line it left,
// comes back to a kept place, and as a new bar opens and moves. At 104.3 the moving average
// crosses where the newest candle's column and the strip of its close overlap: the
// blended line is laid there once.
TEST(ChartLive, ALiveBarsPartsFromKeptPicturesShowWhatAWholeRepaintShows) {
    for (const bool dark : {true, false}) {
        for (const bool overlay : {false, true}) {
            LiveChart f(overlay ? std::vector<QString>{QString::fromLatin1(smaKey)} : std::vector<QString>{}, dark);
            settleWithFixedScales(f);
            letRunsAndFramesThrough(f);
            const qint64 newest = f.data.series->first().time;
            const qint64 next = newest + test::dayMs;
            const std::vector<std::pair<qint64, double>> steps = {
                {newest, 112}, {newest, 96}, {newest, 104.3}, {newest, 96}, {newest, 99.7}, {next, 101}, {next, 94.6}};
            for (const auto& [time, close] : steps) {
                const std::string at = std::string(dark ? "dark" : "light") + (overlay ? ", overlay" : "") +
                                       ", close " + std::to_string(close) + (time == next ? " of a new bar" : "");
                expectLiveBarAsAWholeRepaint(f, CandleStick{time, false, 100, close, 120, 80, 1.0}, time == newest, at);
            }
        }
    }
}

// A close that moves and keeps the candle's colour repaints its column between the two closes
// only; the picture equals a whole repaint through rises and falls, a close on the open, a change
// of colour, a new high, and after the theme and the language change.
TEST(ChartLive, ACloseMovingInItsColourRepaintsItsColumnBetweenTheClosesAsAWholeRepaintPaintsIt) {
    LiveChart f;
    settleWithFixedScales(f);
    letRunsAndFramesThrough(f);
    SubWindowWidget& main = *f.panes().front();
    const qint64 newest = f.data.series->first().time;
    struct Step {
        double close;
        double high = 120;
        const char* before = nullptr;  // a switch made before the close
        bool narrow = false;           // the close moved in the candle's colour alone
    };
    const std::vector<Step> steps = {{104.3},
                                     {106, 120, nullptr, true},
                                     {109.5, 120, nullptr, true},
                                     {105.2, 120, nullptr, true},
                                     {107.7, 120, "light"},
                                     {100},
                                     {99.7},
                                     {97, 120, nullptr, true},
                                     {98.4, 120, "french"},
                                     {96.1, 120, nullptr, true},
                                     {99, 125}};
    for (const Step& step : steps) {
        const std::string at = "close " + std::to_string(step.close) + (step.before ? ", after " + std::string(step.before) : "");
        switchBefore(f, step.before);
        auto painted = std::make_unique<PaintedAreas>(main);
        f.send(CandleStick{newest, false, 100, step.close, step.high, 80, 1.0});
        letRunsAndFramesThrough(f);
        ASSERT_GE(painted->count, 1) << at;
        EXPECT_NE(painted->united, main.rect()) << at << ": repainted in parts";
        if (step.narrow) {
            // The wick's top, far above both closes, is left as it was.
            const QPoint wickTop(int(main.snapshot().computeX(newest)), int(main.snapshot().computeY(118)));
            EXPECT_FALSE(painted->region.contains(wickTop)) << at;
        }
        painted.reset();
        const QImage shown = main.grab().toImage();
        main.invalidate(InvalidationLevel::light);
        EXPECT_EQ(main.grab().toImage(), shown) << at;
        QApplication::processEvents();
    }
    main.grab().save(test::screenshotFolder() + QStringLiteral("/chart_live_close_moves_light_fr.png"));
}

// Closes a fraction of a pixel to a dozen pixels apart: the strips of the price before and after
// overlap, touch or lie close and are painted as one part, and the newest candle's column is
// joined with the label beside it; each frame equals a whole repaint, through a change of colour,
// a new high, a new bar, and after the theme and the language change; with a moving average over
// the candles, whose blended line is laid once where joined parts overlap.
void expectJoinedPartsAsAWholeRepaint(bool overlay) {
    LiveChart f(overlay ? std::vector<QString>{QString::fromLatin1(smaKey)} : std::vector<QString>{});
    settleWithFixedScales(f);
    letRunsAndFramesThrough(f);
    SubWindowWidget& main = *f.panes().front();
    const qint64 newest = f.data.series->first().time;
    const qint64 next = newest + test::dayMs;
    struct Step {
        double close;
        qint64 time = 0;  // the newest bar's when 0
        const char* before = nullptr;
        double high = 120;
    };
    const std::vector<Step> steps = {
        {104.3},        {104.35},       {104.9},   {106.1},           {109},
        {108.6},        {99.8},         {100.1},   {100.6, 0, "light"}, {100.4},
        {101.2, 0, "french"}, {101.3, 0, nullptr, 126}, {101.5, next}, {101.8, next}, {100.9, next}};
    double previous = 0;
    for (const Step& step : steps) {
        const qint64 time = step.time ? step.time : newest;
        const std::string at = std::string(overlay ? "overlay, " : "") + "close " + std::to_string(step.close) +
                               " after " + std::to_string(previous) +
                               (step.before ? ", after " + std::string(step.before) : "") +
                               (time == next ? " of a new bar" : "");
        previous = step.close;
        switchBefore(f, step.before);
        expectLiveBarAsAWholeRepaint(f, CandleStick{time, false, 100, step.close, step.high, 80, 1.0}, time == newest, at);
    }
    if (overlay) main.grab().save(test::screenshotFolder() + QStringLiteral("/chart_live_joined_parts_light_fr.png"));
}

TEST(ChartLive, CloseMovesWhosePartsAreJoinedRepaintAsAWholeRepaintPaintsThem) {
    expectJoinedPartsAsAWholeRepaint(false);
    expectJoinedPartsAsAWholeRepaint(true);
}

// A new bar moves every label of a chart that follows its newest bar on by one bar: their faces
// are laid out after the last paint, so the new bar's frames lay out none, and show what a row
// that laid them out in those frames shows.
TEST(ChartLive, ANewBarFindsItsTimeLabelsLaidOutAhead) {
    auto newBar = [](LiveChart& f) {
        const CandleStick newest = f.data.series->first();
        f.send(CandleStick{newest.time + test::dayMs, false, 100, 101, 102, 99, 1.0});
        letRunsAndFramesThrough(f);
        return f.view->desktopChart()->timeRow()->grab().toImage();
    };
    LiveChart ahead;
    settleWithFixedScales(ahead);
    letRunsAndFramesThrough(ahead);
    const TimeRowWidget& row = *ahead.view->desktopChart()->timeRow();
    // The faces ahead are laid out a moment after the row's last paint.
    ASSERT_TRUE(test::pumpUntil([&] { return !row.facesAheadPending(); }, 10000));
    const int laidOut = row.facesMadeInPaints();
    const QImage aheadRow = newBar(ahead);
    EXPECT_EQ(row.facesMadeInPaints(), laidOut) << "faces laid out in the new bar's frames";

    LiveChart atOnce;
    settleWithFixedScales(atOnce);
    letRunsAndFramesThrough(atOnce);
    EXPECT_EQ(aheadRow, newBar(atOnce));
}

// A new bar moves every pane's kept picture by a bar's width and paints only what the move does
// not keep (the ends of the chart area, the price column, the last price where it was and is):
// with and without a moving average over the price, each pane then shows, pixel for pixel, what a
// whole repaint shows, after a rise and a fall and after a tick of the new bar.
TEST(ChartLive, ANewBarMovesEveryPanesPictureAndEachShowsWhatAWholeRepaintShows) {
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "overlay" : "no overlay");
        LiveChart f(overlay ? std::vector<QString>{QString::fromLatin1(smaKey)} : std::vector<QString>{});
        settleWithFixedScales(f);
        letRunsAndFramesThrough(f);
        const std::vector<SubWindowWidget*> panes = f.panes();
        qint64 time = f.data.series->first().time;
        const std::vector<std::pair<bool, double>> steps = {{true, 108}, {true, 93}, {false, 97}, {true, 104}};
        for (size_t step = 0; step < steps.size(); ++step) {
            SCOPED_TRACE(step);
            const auto [newBar, close] = steps[step];
            if (newBar) time += test::dayMs;
            std::vector<int> moves;
            for (SubWindowWidget* pane : panes) moves.push_back(pane->baseMoveCount());
            const int movedInRepaint = f.view->desktopChart()->movesInRepaint();
            const int paintedInRepaint = f.view->desktopChart()->picturesInRepaint();
            f.send(CandleStick{time, false, 100, close, 120, 80, 1.0});
            letRunsAndFramesThrough(f);
            // Moved by the frame, on its own turn; the repaint that follows only shows them. The
            // new bar's run shows its results the same way: painted by their frame, copied by the
            // repaint (a tick's newest bar is painted at once by its own repaint).
            EXPECT_EQ(f.view->desktopChart()->movesInRepaint(), movedInRepaint);
            if (newBar) {
                EXPECT_EQ(f.view->desktopChart()->picturesInRepaint(), paintedInRepaint);
            }
            for (size_t p = 0; p < panes.size(); ++p) {
                EXPECT_EQ(panes[p]->baseMoveCount(), moves[p] + (newBar ? 1 : 0)) << "pane " << p;
                const QImage shown = panes[p]->grab().toImage();
                panes[p]->invalidate(InvalidationLevel::light);
                EXPECT_EQ(panes[p]->grab().toImage(), shown) << "pane " << p;
            }
            QApplication::processEvents();
        }
    }
}

}  // namespace
}  // namespace zt
