#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "IndicatorsEngineTestSupport.h"
#include "support/AsyncTestSupport.h"

namespace zt {
namespace {

using test::candleFixture;
using test::pane;
using test::scriptIndicator;

// Holds the scripts at their first look at the clock while closed; tells the threads they ran on.
// The clock is the chart's: the script thread's processor time, which a busy machine does not
// run ahead.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    std::vector<QThread*> threads;

    qint64 pass() {
        std::unique_lock lock(mutex);
        threads.push_back(QThread::currentThread());
        opened.wait(lock, [this] { return open; });
        timespec used{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1'000'000;
    }
    void set(bool value) {
        {
            std::lock_guard lock(mutex);
            open = value;
        }
        opened.notify_all();
    }
};

// A chart's engine: scripts in the background, runs counted as they end.
struct BackgroundHarness {
    std::vector<IndicatorPtr> catalogue;
    QStringList printed;
    std::optional<qint64> replayTime;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    int finished = 0;
    std::unique_ptr<IndicatorsEngine> engine;

    // The scripts' limits are the chart's, on the gate's clock unless others are given.
    explicit BackgroundHarness(std::vector<IndicatorPtr> indicators, std::optional<JsSyncLimits> limits = std::nullopt)
        : catalogue(std::move(indicators)) {
        IndicatorsEngine::Dependencies deps;
        deps.catalogue = [this] { return catalogue; };
        deps.replayCurrentTime = [this] { return replayTime; };
        deps.limits = indicatorScriptLimits();
        deps.limits.clockMs = [gate = gate] { return gate->pass(); };
        if (limits) deps.limits = std::move(*limits);
        deps.debugPrint = [this](const QString& line) { printed << line; };
        deps.inBackground = true;
        deps.runFinished = [this] { ++finished; };
        engine = std::make_unique<IndicatorsEngine>(std::move(deps));
        engine->initialize(test::contextOf(catalogue));
    }
    ~BackgroundHarness() { gate->set(true); }

    void build(const std::vector<CandleStick>& candles, qint64 from, qint64 to) {
        engine->executeIndicators(pane(), std::nullopt, candles.size(),
                                  [&candles](size_t i) -> const CandleStick& { return candles[i]; }, from, to);
    }
    bool settle() {
        return test::pumpUntil([this] { return !engine->running(); });
    }
    std::vector<double> lines() {
        std::vector<double> out;
        for (auto& c : engine->getDrawingCommandsFor(std::nullopt))
            if (auto line = std::dynamic_pointer_cast<IndicatorDrawingCommandHLine>(c)) out.push_back(line->y);
        return out;
    }
};

// Draws the newest candle's close and prints it.
const char* kNewestClose =
    "var c = candles[candles.length - 1].close; drawHLine(c, new Paint(0xff000000, 1)); debugDataframe([c]);";

TEST(IndicatorsEngineInBackground, TheChartKeepsTheLastPrimitivesWhileARunGoesOnAndTheNewestDataWins) {
    BackgroundHarness h({scriptIndicator("close", kNewestClose)});
    auto candles = candleFixture(50);
    candles[0].close = 1;
    h.build(candles, 0, 20);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.lines(), std::vector<double>{1});
    EXPECT_EQ(h.finished, 1);
    for (QThread* thread : h.gate->threads) EXPECT_NE(thread, QThread::currentThread());

    // A live bar: its run is held; the chart keeps the last primitives meanwhile.
    h.gate->set(false);
    candles[0].close = 2;
    h.build(candles, 0, 20);
    EXPECT_TRUE(h.engine->running());
    EXPECT_EQ(h.lines(), std::vector<double>{1});
    // Two more bars while it runs, then scrolls and zooms over the same candles.
    candles[0].close = 3;
    h.build(candles, 0, 20);
    candles[0].close = 4;
    h.build(candles, 0, 20);
    h.build(candles, 10, 30);
    h.build(candles, 0, 45);
    EXPECT_EQ(h.lines(), std::vector<double>{1});

    h.gate->set(true);
    ASSERT_TRUE(h.settle());
    // The run held, then one run with the newest candles; nothing for the scrolls.
    EXPECT_EQ(h.printed, (QStringList{"1", "2", "4"}));
    EXPECT_EQ(h.finished, 3);
    EXPECT_EQ(h.lines(), std::vector<double>{4});

    // Scrolling and zooming with the loaded candles unchanged re-runs nothing.
    h.build(candles, 5, 25);
    h.build(candles, 0, 50);
    EXPECT_FALSE(h.engine->running());
    EXPECT_EQ(h.finished, 3);
}

TEST(IndicatorsEngineInBackground, ABuildNamingTheSeriesRevisionReadsTheCandlesOnlyWhenItMoves) {
    BackgroundHarness h({scriptIndicator("close", kNewestClose)});
    auto candles = candleFixture(50);
    candles[0].close = 1;
    int reads = 0;
    IndicatorsEngine::CandlesKey key{&candles, {}, candles.size(), candles.front().time, candles.back().time};
    const SubWindowSnapshot view = pane();
    auto build = [&](qint64 from, qint64 to) {
        h.engine->executePanes({{&view, std::nullopt, from, to}}, candles.size(),
                               [&](size_t i) -> const CandleStick& {
                                   ++reads;
                                   return candles[i];
                               },
                               key);
    };
    build(0, 20);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(reads, 50);
    EXPECT_EQ(h.lines(), std::vector<double>{1});

    // Scrolls, zooms and the repaint of a finished run: the same revision, nothing read.
    build(5, 25);
    build(0, 45);
    build(0, 45);
    EXPECT_EQ(reads, 50);
    EXPECT_FALSE(h.engine->running());

    // A live update moves the revision: its newest end is read again (the bar it changed, and
    // that bar once to place it), and the scripts run again.
    candles[0].close = 2;
    ++key.revision.newestBar;
    build(0, 20);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(reads, 52);
    EXPECT_EQ(h.lines(), std::vector<double>{2});

    // A replay step with the same revision cuts the candles elsewhere: read again.
    h.replayTime = candles[10].time;
    build(10, 30);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(reads, 102);
    EXPECT_EQ(h.lines(), std::vector<double>{candles[10].close});
    EXPECT_EQ(h.engine->runsStarted(), 3);
}

// The largest difference of one colour channel between two pictures of one size.
int largestChannelDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// A 400-pixel pane over forty hourly bars, prices from 60 at a quarter per pixel.
test::PaneNumbers fortyBarsNumbers(const std::vector<CandleStick>& candles) {
    test::PaneNumbers numbers;
    numbers.low = 60;
    numbers.pricePerPixel = 0.25;
    numbers.leftTime = candles.back().time;
    numbers.msPerPixel = 3'600'000.0 * 40 / 400;
    return numbers;
}

// What the engine paints for a pane on a black canvas.
QImage paintedOnBlack(IndicatorsEngine& engine, const SubWindowSnapshot& view) {
    QImage image(420, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    engine.draw(painter, view);
    return image;
}

// What an engine of its own paints for the view over those candles.
QImage paintedAnew(const IndicatorPtr& indicator, const std::vector<CandleStick>& candles, const SubWindowSnapshot& view) {
    test::EngineHarness reference({indicator});
    reference.initializeAll();
    reference.run(candles, 0, 39, view);
    return paintedOnBlack(*reference.engine, view);
}

// A new hourly bar before the newest, opening at its close and closing `move` away.
void addHourlyBar(std::vector<CandleStick>& candles, double move) {
    CandleStick next = candles[0];
    next.time += 3'600'000;
    next.open = next.close;
    next.close += move;
    candles.insert(candles.begin(), next);
}

// A chart keeps a pane's primitives painted while they and the pane's numbers stay (a live tick
// repaints the candles, not the indicators). Whatever it shows equals painting anew: after the
// run of a live update, and after a scroll.
TEST(IndicatorsEngineInBackground, APaneKeptPaintedShowsWhatPaintingAnewShows) {
    const QString code = QStringLiteral(
        "drawHLine(candles[candles.length - 1].close, new Paint(0xffff0000, 3));\n"
        "plot(candles, source(candles, 'close'), new Paint(0xff00ff00, 2));\n"
        "drawTextAt(candles[0].time, candles[0].close, 'close ' + candles[candles.length - 1].close.toFixed(2));");
    auto indicator = scriptIndicator("kept", code);
    BackgroundHarness h({indicator});
    auto candles = candleFixture(40);
    test::PaneNumbers numbers = fortyBarsNumbers(candles);
    auto paint = paintedOnBlack;
    auto fresh = [&](const SubWindowSnapshot& view) {
        test::EngineHarness reference({indicator});
        reference.initializeAll();
        reference.run(candles, 0, 39, view);
        return paint(*reference.engine, view);
    };
    auto showsAsFresh = [&](const char* when) {
        const SubWindowSnapshot view = pane(numbers);
        const QImage expected = fresh(view);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_LE(largestChannelDifference(paint(*h.engine, view), expected), 2) << when << ", frame " << frame;
        return expected;
    };
    h.build(candles, 0, 39);
    ASSERT_TRUE(h.settle());
    const QImage first = showsAsFresh("first run");

    candles[0].close *= 1.05;  // a live tick, and its run
    h.build(candles, 0, 39);
    ASSERT_TRUE(h.settle());
    EXPECT_GT(largestChannelDifference(showsAsFresh("after a live tick"), first), 100) << "the line moved";

    numbers.leftTime += 3'600'000;  // a scroll by one bar: no run, painted anew
    showsAsFresh("after a scroll");
    numbers.low += 1;  // the price range moved
    showsAsFresh("after a range change");
}

// A live update's run paints the pane as it is shown on the run's threads: the chart takes the
// finished picture, and it shows the new value as painting anew would.
TEST(IndicatorsEngineInBackground, ALiveUpdateIsPaintedOffTheInterfaceThreadAndShownAsPaintingAnewShows) {
    auto indicator = scriptIndicator(
        "close", "drawHLine(candles[candles.length - 1].close, new Paint(0xffff0000, 3));\n"
                 "drawTextAt(candles[0].time, candles[0].close, 'close ' + candles[candles.length - 1].close.toFixed(2));");
    BackgroundHarness h({indicator});
    auto candles = candleFixture(40);
    test::PaneNumbers numbers = fortyBarsNumbers(candles);
    const SubWindowSnapshot view = pane(numbers);
    auto paint = [&view](IndicatorsEngine& engine) { return paintedOnBlack(engine, view); };
    h.build(candles, 0, 39);
    ASSERT_TRUE(h.settle());
    paint(*h.engine);
    paint(*h.engine);  // the chart's frames while nothing changes

    candles[0].close = 80;  // a live tick
    h.build(candles, 0, 39);
    ASSERT_TRUE(h.settle());
    const auto commands = h.engine->getDrawingCommandsFor(std::nullopt);
    ASSERT_EQ(commands.size(), 2u);
    for (const auto& command : commands)
        EXPECT_EQ(command->conversions(), 1) << "placed on the run's thread, before the chart paints";
    const QImage shown = paint(*h.engine);
    test::EngineHarness reference({indicator});
    reference.initializeAll();
    reference.run(candles, 0, 39, view);
    EXPECT_LE(largestChannelDifference(shown, paint(*reference.engine)), 2);
    // The new close, 80, lies at y 300 - (80 - 60) / 0.25 = 220, in red.
    EXPECT_EQ(QColor(shown.pixel(200, 220)), QColor(Qt::red));
}

// The runs of live ticks paint the pane over the pictures of earlier runs, clearing only what
// those touched: whatever moves, and however far, each tick shows what painting anew shows.
TEST(IndicatorsEngineInBackground, LiveTicksPaintedOverEarlierPicturesShowWhatPaintingAnewShows) {
    const struct {
        const char* what;
        const char* code;
    } scripts[] = {
        {"lines, a band and boxes",
         "var c = candles[candles.length - 1].close, first = candles[0].time, last = candles[candles.length - 1].time;\n"
         "drawHLine(c, new Paint(0xc0ff0000, 1));\n"
         "plot(candles, source(candles, 'close'), new Paint(0xff00ff00, 2));\n"
         "plot(candles, source(candles, 'open'), new Paint(0xff4080ff, 1));\n"
         "drawFill(new Path().add(first, c - 4).add(last, c - 4).add(last, c + 4).add(first, c + 4), new Paint(0x40ffff00, 1));\n"
         "drawRectangle(candles[candles.length - 3].time, c, last, c + 3, new Paint(0x80ff00ff, 1));\n"
         "drawLine(first, 100, last, c, new Paint(0xffffffff, 3));"},
        {"bars from below the pane",
         "var bars = new Histogram(CoordinatesType.priceAndTime);\n"
         "bars.points = source(candles, 'time');\n"
         "bars.highs = source(candles, 'close');\n"
         "bars.colors = directionColors(candles, 0xa026a69a, 0xa0ef5350);\n"
         "drawHistogram(bars, new Paint(0xff000000, 1));\n"
         "drawHLine(candles[candles.length - 1].close, new Paint(0xffffffff, 1));"},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.what);
        auto indicator = scriptIndicator("moving", QString::fromLatin1(script.code));
        BackgroundHarness h({indicator});
        auto candles = candleFixture(40);
        const SubWindowSnapshot view = pane(fortyBarsNumbers(candles));
        h.build(candles, 0, 39);
        ASSERT_TRUE(h.settle());
        paintedOnBlack(*h.engine, view);
        // Far up, far down and back: a picture two runs old held what the newest lies far from.
        for (const double close : {130.0, 62.0, 128.0, 64.0, 100.0, 131.0}) {
            candles[0].close = close;
            h.build(candles, 0, 39);
            ASSERT_TRUE(h.settle());
            const QImage shown = paintedOnBlack(*h.engine, view);
            test::EngineHarness reference({indicator});
            reference.initializeAll();
            reference.run(candles, 0, 39, view);
            EXPECT_LE(largestChannelDifference(shown, paintedOnBlack(*reference.engine, view)), 2) << "close " << close;
        }
        // (Asked for here only: a caller that may change the primitives has the pane painted anew.)
        for (const auto& command : h.engine->getDrawingCommandsFor(std::nullopt))
            EXPECT_EQ(command->conversions(), 1) << "painted on the run's thread";
    }
}

// A live tick's run paints only the columns where the pane's primitives changed, over the picture
// the pane shows, when the view is the one that picture was painted for; a change that reaches
// across the pane has it painted whole, and so does a change of the view (the scale, a new bar
// that moves every bar), on the interface thread. Either way the pane shows what painting anew
// shows, to the rounding of pieces painted alongside.
TEST(IndicatorsEngineInBackground, LiveTicksRepaintOnlyTheColumnsTheyChangeAndShowWhatPaintingAnewShows) {
    const struct {
        const char* what;
        const char* code;
    } scripts[] = {
        {"lines",
         "plot(candles, source(candles, 'close'), new Paint(0xff00ff00, 2));\n"
         "plot(candles, source(candles, 'open'), new Paint(0xc04080ff, 1));\n"
         "drawHLine(100, new Paint(0xffffffff, 1));"},
        {"bars",
         "var bars = new Histogram(CoordinatesType.priceAndTime);\n"
         "bars.points = source(candles, 'time');\n"
         "bars.highs = source(candles, 'close');\n"
         "bars.colors = directionColors(candles, 0xa026a69a, 0xa0ef5350);\n"
         "drawHistogram(bars, new Paint(0xff000000, 1));\n"
         "drawHLine(100, new Paint(0xc0ff0000, 2));"},
        {"a band",
         "var band = new Path();\n"
         "for (var i = 0; i < candles.length; ++i) band.add(candles[i].time, candles[i].close + 2);\n"
         "for (var i = candles.length - 1; i >= 0; --i) band.add(candles[i].time, candles[i].close - 2);\n"
         "drawFill(band, new Paint(0x60ffff00, 1));\n"
         "drawHLine(100, new Paint(0xffffffff, 1));"},
    };
    using Candles = std::vector<CandleStick>;
    // Each step changes the candles (and the view) as the chart would; `columns`: whether its
    // run should paint only the changed columns (none: either may do, the view changes after it).
    const struct {
        const char* what;
        std::function<void(Candles&, test::PaneNumbers&)> change;
        std::optional<bool> columns;
    } steps[] = {
        {"the first tick, the spare image not yet painted", [](Candles& c, auto&) { c[0].close *= 1.02; }, true},
        {"the newest close", [](Candles& c, auto&) { c[0].close *= 1.03; }, true},
        {"the newest close, far off", [](Candles& c, auto&) { c[0].close *= 0.7; }, true},
        {"a close in the middle", [](Candles& c, auto&) { c[c.size() / 5].close *= 1.08; }, true},
        {"every close",
         [](Candles& c, auto&) {
             for (CandleStick& candle : c) candle.close *= 1.01;
         },
         false},
        {"the newest close, after a whole paint", [](Candles& c, auto&) { c[0].close *= 1.02; }, true},
        {"the scale",
         [](Candles& c, test::PaneNumbers& n) {
             c[0].close *= 1.3;
             n.low -= 10;
             n.pricePerPixel *= 1.3;
         },
         std::nullopt},
        {"the first tick after the scale", [](Candles& c, auto&) { c[0].close *= 0.98; }, true},
        {"the next tick", [](Candles& c, auto&) { c[0].close *= 0.97; }, true},
        {"a new bar, every bar moved",
         [](Candles& c, test::PaneNumbers& n) {
             CandleStick bar = c[0];
             bar.time += 3'600'000;
             bar.open = bar.close;
             c.insert(c.begin(), bar);
             n.leftTime += 3'600'000;
         },
         std::nullopt},
        {"the first tick of the new bar", [](Candles& c, auto&) { c[0].close *= 1.02; }, true},
        {"the next tick of the new bar", [](Candles& c, auto&) { c[0].close *= 0.96; }, true},
    };
    // Bars ten pixels apart, and two and a half to a pixel, over a 400-pixel pane.
    for (const int count : {40, 1000}) {
        for (const auto& script : scripts) {
            SCOPED_TRACE(script.what);
            SCOPED_TRACE(count);
            auto indicator = scriptIndicator("moving", QString::fromLatin1(script.code));
            BackgroundHarness h({indicator});
            Candles candles = candleFixture(count);
            test::PaneNumbers numbers;
            double low = candles[0].low, high = candles[0].high;
            for (const CandleStick& c : candles) {
                low = std::min(low, c.low);
                high = std::max(high, c.high);
            }
            numbers.low = low - 5;
            numbers.pricePerPixel = (high - low + 10) / numbers.height;
            numbers.leftTime = candles.back().time;
            numbers.msPerPixel = 3'600'000.0 * count / 400;
            numbers.candleWidth = std::max(1.0, 240.0 / count);
            const qint64 oldest = qint64(candles.size()) - 1;
            h.build(candles, 0, oldest);
            ASSERT_TRUE(h.settle());
            paintedOnBlack(*h.engine, pane(numbers));
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                step.change(candles, numbers);
                const IndicatorsEngine::LayerPaints before = h.engine->layerPaints();
                h.build(candles, 0, oldest);
                ASSERT_TRUE(h.settle());
                const IndicatorsEngine::LayerPaints after = h.engine->layerPaints();
                EXPECT_EQ(after.whole + after.columns, before.whole + before.columns + 1) << "one paint on the run's thread";
                if (step.columns) {
                    EXPECT_EQ(after.columns - before.columns, *step.columns ? 1 : 0);
                }
                const SubWindowSnapshot view = pane(numbers);
                const QImage shown = paintedOnBlack(*h.engine, view);
                test::EngineHarness reference({indicator});
                reference.initializeAll();
                reference.run(candles, 0, oldest, view);
                // A view's first picture is painted on the interface thread, in pieces laid one over
                // another once the layer costs a ms or more (a slow build, a busy machine); each lay
                // rounds by a level where the pieces' lines overlap, and the columns painted after it
                // keep those pixels. Stale columns differ by far more.
                EXPECT_LE(largestChannelDifference(shown, paintedOnBlack(*reference.engine, view)), 3);
            }
        }
    }
}

// A new bar moves the view by a bar, a whole number of pixels: the frame that shows it moves the
// pane's picture by as many and paints only the columns the move uncovers, with the primitives it
// has; then the new bar's run paints on its thread only the columns the new bar changes, an
// oscillator's bands lengthened to it included, over that picture. Each shows what painting anew
// shows. The first bar after the chart was painted (no earlier picture kept yet) and the next
// ones, with a tick between.
TEST(IndicatorsEngineInBackground, ANewBarsRunPaintsOnlyTheColumnsItChangesOverThePictureOfTheMovedView) {
    const struct {
        const char* what;
        const char* code;
        bool moves;  // whether all it draws moves with time
        bool columns = true;  // whether a run paints only the columns it changes (the same primitives)
    } scripts[] = {
        {"an oscillator",
         "var first = candles[0].time, last = candles[candles.length - 1].time;\n"
         "drawHLine(0, new Paint(0x00000000, 1));\n"
         "drawFill(new Path().add(first, 95).add(last, 95).add(last, 105).add(first, 105), new Paint(0x407e57c2, 1));\n"
         "drawHLine(105, new Paint(0xc8787b86, 1));\n"
         "drawHLine(95, new Paint(0xc8787b86, 1));\n"
         "plot(candles, source(candles, 'close'), new Paint(0xff7e57c2, 2));\n"
         "var bars = new Histogram(CoordinatesType.priceAndTime);\n"
         "bars.points = source(candles, 'time');\n"
         "bars.highs = source(candles, 'open');\n"
         "bars.colors = directionColors(candles, 0xa026a69a, 0xa0ef5350);\n"
         "drawHistogram(bars, new Paint(0xff000000, 1));",
         true},
        {"marks by the thousand, painted by groups as the picture moves",
         "plot(candles, source(candles, 'close'), new Paint(0xff7e57c2, 2));\n"
         "for (var k = 0; k < 14; ++k) for (var i = 0; i < candles.length; ++i) {\n"
         "  drawIcon(candles[i].time, candles[i].high + k, 0xe5c5, new IconStyle(0xc0ef5350, 12), new Offset(0, 4));\n"
         "  drawTextAt(candles[i].time, candles[i].low - k, String(k), new TextStyle(0xc026a69a, 10), new Offset(-4, 0)); }",
         true, false},
        {"a mark at fixed pixels besides",
         "plot(candles, source(candles, 'close'), new Paint(0xff7e57c2, 2));\n"
         "drawFill(new Path(CoordinatesType.screen).add(380, 10).add(395, 10).add(395, 290).add(380, 290), "
         "new Paint(0x80ffffff, 1));",
         false},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.what);
        auto indicator = scriptIndicator("bands", QString::fromLatin1(script.code));
        BackgroundHarness h({indicator});
        auto candles = candleFixture(40);
        test::PaneNumbers numbers = fortyBarsNumbers(candles);
        h.build(candles, 0, 39);
        ASSERT_TRUE(h.settle());
        paintedOnBlack(*h.engine, pane(numbers));
        auto showsAsFresh = [&](const std::vector<CandleStick>& drawnOver, const char* when) {
            const SubWindowSnapshot view = pane(numbers);
            EXPECT_LE(largestChannelDifference(paintedOnBlack(*h.engine, view), paintedAnew(indicator, drawnOver, view)), 2)
                << when;
        };
        for (int bar = 0; bar < 4; ++bar) {
            SCOPED_TRACE(bar);
            const std::vector<CandleStick> previous = candles;
            // The last: a tick's run, held in its scripts, still reads the shown picture.
            const bool runHeld = bar == 3;
            if (runHeld) {
                h.gate->set(false);
                candles[0].close += 2;
                h.build(candles, 0, 39);
                ASSERT_TRUE(test::pumpUntil([&h] {
                    std::lock_guard lock(h.gate->mutex);
                    return !h.gate->threads.empty();
                }));
            }
            addHourlyBar(candles, bar % 2 ? -3 : 4);
            numbers.leftTime += 3'600'000;
            IndicatorsEngine::LayerPaints before = h.engine->layerPaints();
            showsAsFresh(previous, "the frame of the moved view, before the run");
            EXPECT_EQ(h.engine->layerPaints().moved, before.moved + (script.moves ? 1 : 0))
                << "the picture moved, not painted whole, when all it shows moves with time";
            if (runHeld) {
                h.gate->set(true);
                ASSERT_TRUE(h.settle());
                h.build(candles, 0, 39);
                ASSERT_TRUE(h.settle());
                showsAsFresh(candles, "after the held run and the new bar's run");
                continue;
            }
            before = h.engine->layerPaints();
            h.build(candles, 0, 39);
            ASSERT_TRUE(h.settle());
            IndicatorsEngine::LayerPaints after = h.engine->layerPaints();
            // A new bar's marks are more primitives: that run paints the picture whole.
            EXPECT_EQ(after.columns, before.columns + (script.columns ? 1 : 0)) << "only the new bar's columns, on the run's thread";
            EXPECT_EQ(after.whole, before.whole + (script.columns ? 0 : 1));
            showsAsFresh(candles, "after the new bar's run");
            candles[0].close += 1.5;  // a tick of the new bar
            before = after;
            h.build(candles, 0, 39);
            ASSERT_TRUE(h.settle());
            after = h.engine->layerPaints();
            EXPECT_EQ(after.columns, before.columns + 1);
            showsAsFresh(candles, "after a tick of the new bar");
        }
    }
}

// Bar after bar, the moved layer keeps showing what painting anew shows: it slides along wider
// pixels and, each time it reaches their end, is copied back to their start.
TEST(IndicatorsEngineInBackground, ALayerMovedBarAfterBarShowsWhatPaintingAnewShows) {
    auto indicator = scriptIndicator(
        "bands", QStringLiteral("var first = candles[0].time, last = candles[candles.length - 1].time;\n"
                                "drawFill(new Path().add(first, 95).add(last, 95).add(last, 105).add(first, 105), "
                                "new Paint(0x407e57c2, 1));\n"
                                "plot(candles, source(candles, 'close'), new Paint(0xff7e57c2, 2));"));
    BackgroundHarness h({indicator});
    auto candles = candleFixture(40);
    test::PaneNumbers numbers = fortyBarsNumbers(candles);
    h.build(candles, 0, 39);
    ASSERT_TRUE(h.settle());
    paintedOnBlack(*h.engine, pane(numbers));
    // Ten pixels a bar over a canvas 420 wide: more than one return to the start in 45 bars.
    for (int bar = 0; bar < 45; ++bar) {
        SCOPED_TRACE(bar);
        const std::vector<CandleStick> previous = candles;
        addHourlyBar(candles, bar % 3 ? -2.5 : 3);
        numbers.leftTime += 3'600'000;
        const IndicatorsEngine::LayerPaints before = h.engine->layerPaints();
        const SubWindowSnapshot view = pane(numbers);
        const QImage moved = paintedOnBlack(*h.engine, view);
        ASSERT_EQ(h.engine->layerPaints().moved, before.moved + 1);
        ASSERT_LE(largestChannelDifference(moved, paintedAnew(indicator, previous, view)), 2);
        h.build(candles, 0, 39);
        ASSERT_TRUE(h.settle());
    }
}

// A scroll's frame paints the pane once for the new view; the next live tick's run paints it for
// that view on the run's threads, so the frame that shows the new value places nothing itself.
TEST(IndicatorsEngineInBackground, ALiveUpdateAfterAScrollIsPaintedOffTheInterfaceThreadForTheScrolledView) {
    auto indicator = scriptIndicator("close", "drawHLine(candles[candles.length - 1].close, new Paint(0xffff0000, 3));\n"
                                              "plot(candles, source(candles, 'close'), new Paint(0xff00ff00, 2));");
    BackgroundHarness h({indicator});
    auto candles = candleFixture(40);
    test::PaneNumbers numbers = fortyBarsNumbers(candles);
    auto paint = paintedOnBlack;
    h.build(candles, 0, 39);
    ASSERT_TRUE(h.settle());
    paint(*h.engine, pane(numbers));

    numbers.leftTime += 2 * 3'600'000;  // a scroll by two bars: one frame, no run
    const SubWindowSnapshot scrolled = pane(numbers);
    h.engine->executeIndicators(scrolled, std::nullopt, candles.size(),
                                [&candles](size_t i) -> const CandleStick& { return candles[i]; }, 0, 37);
    EXPECT_FALSE(h.engine->running());
    paint(*h.engine, scrolled);

    candles[0].close = 80;  // a live tick
    h.engine->executeIndicators(scrolled, std::nullopt, candles.size(),
                                [&candles](size_t i) -> const CandleStick& { return candles[i]; }, 0, 37);
    ASSERT_TRUE(h.settle());
    const auto commands = h.engine->getDrawingCommandsFor(std::nullopt);
    ASSERT_EQ(commands.size(), 2u);
    for (const auto& command : commands)
        EXPECT_EQ(command->conversions(), 1) << "placed for the scrolled view on the run's thread";
    const QImage shown = paint(*h.engine, scrolled);
    test::EngineHarness reference({indicator});
    reference.initializeAll();
    reference.run(candles, 0, 37, scrolled);
    EXPECT_LE(largestChannelDifference(shown, paint(*reference.engine, scrolled)), 2);
    // The new close, 80, lies at y 300 - (80 - 60) / 0.25 = 220, in red.
    EXPECT_EQ(QColor(shown.pixel(200, 220)), QColor(Qt::red));
}

// Whether a script has looked at the clock (and is held there while the gate is closed).
bool aScriptStarted(Gate& gate) {
    std::lock_guard lock(gate.mutex);
    return !gate.threads.empty();
}

// The run asked for by a frame's build takes the processors only once the frame is back in the
// event loop: its threads, woken at once, would hold the interface thread while it paints.
TEST(IndicatorsEngineInBackground, ARunStartsOnceTheFrameThatAskedForItIsBackInTheEventLoop) {
    BackgroundHarness h({scriptIndicator("close", kNewestClose)});
    auto candles = candleFixture(20);
    candles[0].close = 7;
    h.build(candles, 0, 10);
    EXPECT_TRUE(h.engine->running());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the rest of the frame
    EXPECT_FALSE(aScriptStarted(*h.gate));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.printed, QStringList{"7"});
}

// The indicators change while a run is held in its scripts, or before the frame that asked for
// it is back in the event loop: the run shows nothing, and the chart's next build runs.
TEST(IndicatorsEngineInBackground, AChangeOfTheIndicatorsCancelsTheRunInProgress) {
    for (const bool scriptsStarted : {true, false}) {
        SCOPED_TRACE(scriptsStarted ? "held in its scripts" : "not yet started");
        auto first = scriptIndicator("first", "drawHLine(1, new Paint(0xff000000, 1));");
        auto second = scriptIndicator("second", "drawHLine(2, new Paint(0xff000000, 1));");
        BackgroundHarness h({first, second});
        const auto candles = candleFixture(20);
        h.gate->set(false);
        h.build(candles, 0, 10);
        ASSERT_TRUE(h.engine->running());
        if (scriptsStarted) {
            ASSERT_TRUE(test::pumpUntil([&h] { return aScriptStarted(*h.gate); }));
        }
        IndicatorsContext onlySecond = test::contextOf({first, second});
        onlySecond.contexts[0]->isVisible = false;
        h.engine->initialize(onlySecond);
        h.build(candles, 0, 10);  // the chart's build after the change
        h.gate->set(true);
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(h.finished, 1) << "the cancelled run shows nothing";
        EXPECT_EQ(h.lines(), std::vector<double>{2});
    }
}

// The primitives a run replaces are let go of by the next run's threads, or a little later when
// the chart gets no new run.
TEST(IndicatorsEngineInBackground, ReplacedPrimitivesAreLetGoOfWithoutAnotherRun) {
    BackgroundHarness h({scriptIndicator("close", kNewestClose)});
    auto candles = candleFixture(20);
    h.build(candles, 0, 10);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.engine->getDrawingCommandsFor(std::nullopt).size(), 1u);
    const std::weak_ptr<IndicatorDrawingCommand> first = h.engine->getDrawingCommandsFor(std::nullopt).front();
    candles[0].close += 1;  // a live tick, then nothing more
    h.build(candles, 0, 10);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(test::pumpUntil([&first] { return first.expired(); }));
}

// The engine goes while its run is held in its scripts, or before the frame that asked for the
// run is back in the event loop.
TEST(IndicatorsEngineInBackground, AnEngineGoesWhileItsRunIsHeld) {
    for (const bool scriptsStarted : {true, false}) {
        SCOPED_TRACE(scriptsStarted ? "held in its scripts" : "not yet started");
        auto h = std::make_unique<BackgroundHarness>(std::vector<IndicatorPtr>{scriptIndicator("close", kNewestClose)});
        h->gate->set(false);
        h->build(candleFixture(20), 0, 10);
        ASSERT_TRUE(h->engine->running());
        if (scriptsStarted) {
            ASSERT_TRUE(test::pumpUntil([&h] { return aScriptStarted(*h->gate); }));
        }
        // Its destructor cancels the run; the gate opens as the harness goes.
        auto gate = h->gate;
        std::thread opener([gate] { gate->set(true); });
        h->engine.reset();
        opener.join();
        QCoreApplication::processEvents();
        EXPECT_EQ(h->finished, 0);
        EXPECT_EQ(aScriptStarted(*h->gate), scriptsStarted);
    }
}

// The chart, or the application, closes while a script is deep in a match that would backtrack
// for ever: the run is interrupted there, and ends.
TEST(IndicatorsEngineInBackground, AnEngineGoesAtOnceWhileAScriptBacktracksWithoutEnd) {
    auto looks = std::make_shared<std::atomic<int>>(0);
    JsSyncLimits limits = indicatorScriptLimits();
    limits.timeLimit = std::chrono::hours(1);  // only the interruption stops it
    limits.clockTrailsSteadyTime = false;
    limits.clockMs = [looks] {
        looks->fetch_add(1);
        return qint64(0);
    };
    auto matching = scriptIndicator("matching", "/^(a+)+$/.test('a'.repeat(40) + 'b');");
    BackgroundHarness h({matching}, limits);
    h.build(candleFixture(20), 0, 10);
    ASSERT_TRUE(test::pumpUntil([&looks] { return looks->load() > 100; })) << "deep in the match";
    h.engine.reset();
    h.catalogue.clear();
    // Not left to go on: it would hold its indicator for the hour.
    EXPECT_TRUE(test::pumpUntil([&matching] { return matching.use_count() == 1; })) << "the run has ended";
    EXPECT_TRUE(test::pumpPostedEvents());
    EXPECT_EQ(h.finished, 0);
}

// A script the interruption does not reach (held here at its first look at the clock) does not
// hold up the engine as it goes: its run is left to end on its own, reaches nothing of the engine
// when it does, and its threads go then.
TEST(IndicatorsEngineInBackground, AnEngineGoesWithoutWaitingForARunThatHeedsNoInterruption) {
    auto close = scriptIndicator("close", kNewestClose);
    BackgroundHarness h({close});
    h.gate->set(false);
    h.build(candleFixture(20), 0, 10);
    ASSERT_TRUE(test::pumpUntil([&h] { return aScriptStarted(*h.gate); }));
    h.engine.reset();  // the script still held
    h.catalogue.clear();
    EXPECT_GT(close.use_count(), 1) << "the run goes on";
    h.gate->set(true);
    EXPECT_TRUE(test::pumpUntil([&close] { return close.use_count() == 1; })) << "the run has ended";
    EXPECT_TRUE(test::pumpPostedEvents());
    EXPECT_EQ(h.finished, 0);
    EXPECT_TRUE(h.printed.isEmpty());
}

}  // namespace
}  // namespace zt
