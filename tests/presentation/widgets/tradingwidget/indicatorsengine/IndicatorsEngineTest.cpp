/*
 * Exercises the indicators engine end to end through EngineHarness. Each test builds script
 * indicators and sets the engine up with a context of them. It then runs the engine over fixture
 * candles for a pane and reads back what was filed per pane key: drawing commands, lines printed
 * through debugDataframe into h.printed, logged errors, and whether an indicator is stopped.
 * Fixture candles are newest first, while the scripts see them oldest first, so expected times
 * often name the last fixture candle before the first. Together the tests pin which indicators run
 * in which pane, what scripts receive, the time, memory, print and primitive bounds, how one
 * script's failure stays its own, and when a pane's primitives are kept between runs.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

#include "IndicatorsEngineTestSupport.h"
#include "core/math/NumberText.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "services/indicators/PropertiesParser.h"

namespace zt {
namespace {

using test::candleFixture;
using test::EngineHarness;
using test::pane;
using test::scriptIndicator;

// Starting bounds for getExtremes, so any primitive replaces them. With a single line at 1000,
// min(infinity, 1000) and max(-infinity, 1000) both give 1000.
constexpr double infinity = std::numeric_limits<double>::infinity();

// Prints the number of candles and the first and last open times.
const char* kCandleProbe =
    "debugDataframe([candles.length, candles.length ? candles[0].time : -1, "
    "candles.length ? candles[candles.length - 1].time : -1]);";

// The neighbour indicator in many tests: one opaque black line, one unit wide, at price 5. A y of
// 5 among the drawn lines shows that the scripts around a failing one still ran.
const char* kHLineAt5 = "drawHLine(5, new Paint(0xff000000, 1));";

// Expected h.printed for kCandleProbe: the count, then the oldest and newest times, as decimal
// text in the order the script passes them to debugDataframe.
QStringList probe(qint64 count, qint64 oldestTime, qint64 newestTime) {
    return {QString::number(count), QString::number(oldestTime), QString::number(newestTime)};
}

TEST(IndicatorsEngine, WithoutActiveIndicatorsARunOnlyEmptiesThePane) {
    EngineHarness h({scriptIndicator("a", kHLineAt5)});
    h.initializeAll();
    const auto candles = candleFixture(20);
    h.run(candles, 0, 10, pane());
    // Confirms the indicator does draw, so the empty result below comes from the empty context and
    // not from the script.
    ASSERT_EQ(h.commands().size(), 1u);
    // An empty context leaves no active indicators, yet the next run must still clear the line
    // left by the run before.
    h.engine->initialize({});
    h.run(candles, 0, 10, pane());
    EXPECT_TRUE(h.commands().empty());
    EXPECT_TRUE(h.printed.isEmpty());
}

TEST(IndicatorsEngine, EachPaneRunsItsOwnIndicatorsInChartOrder) {
    auto over1 = scriptIndicator("over1", "drawHLine(1, new Paint(0xff000000, 1));");
    auto own = scriptIndicator("own", "drawHLine(2, new Paint(0xff000000, 1));", true);
    auto over3 = scriptIndicator("over3", "drawHLine(3, new Paint(0xff000000, 1));");
    auto hidden = scriptIndicator("hidden", "drawHLine(4, new Paint(0xff000000, 1));");
    auto hiddenOwn = scriptIndicator("hiddenOwn", "drawHLine(5, new Paint(0xff000000, 1));", true);
    EngineHarness h({over1, own, over3, hidden, hiddenOwn});
    // Six indicators are listed. "gone" is not in the harness's catalogue and the two made
    // invisible below are dropped, which leaves over1, own and over3 active.
    IndicatorsContext context = test::contextOf({over1, own, over3, hidden, hiddenOwn, scriptIndicator("gone", "")});
    context.contexts[3]->isVisible = false;
    context.contexts[4]->isVisible = false;
    h.engine->initialize(context);
    ASSERT_EQ(h.engine->activeIndicators().size(), 3u);

    const auto candles = candleFixture(20);
    // The unkeyed main pane runs the indicators drawn over the chart. A keyed pane runs only the
    // own-space indicator of that key.
    h.run(candles, 0, 10, pane());
    h.run(candles, 0, 10, pane({.key = QStringLiteral("own")}));
    h.run(candles, 0, 10, pane({.key = QStringLiteral("hiddenOwn")}));
    auto prices = [&](const std::optional<QString>& key) {
        std::vector<double> out;
        for (auto& line : h.commandsOf<IndicatorDrawingCommandHLine>(key)) out.push_back(line->y);
        return out;
    };
    // over1 and over3 reach the main pane as 1 then 3, in context order. own's 2 appears only in
    // its own pane. The hidden own-space indicator draws nothing even when its pane is run.
    EXPECT_EQ(prices(std::nullopt), (std::vector<double>{1, 3}));
    EXPECT_EQ(prices(QStringLiteral("own")), (std::vector<double>{2}));
    EXPECT_TRUE(prices(QStringLiteral("hiddenOwn")).empty());
    // Each command records the indicator that drew it and whether that indicator draws in its own
    // space.
    const auto ownLine = h.commands(QStringLiteral("own")).front();
    EXPECT_TRUE(ownLine->ownSpace);
    EXPECT_EQ(ownLine->indicatorKey, QStringLiteral("own"));
}

TEST(IndicatorsEngine, TheCandlesAreEveryLoadedOneOldestFirstWhateverIsShown) {
    EngineHarness h({scriptIndicator("probe", kCandleProbe)});
    h.initializeAll();
    auto candles = candleFixture(500);
    // The shown ranges make no difference to what the script sees: one near the newest end, one at
    // the oldest end, and a single candle each give all 500.
    for (const auto& [from, to] : {std::pair<qint64, qint64>{10, 60}, {450, 500}, {0, 0}}) {
        h.printed.clear();
        // A live bar changes the newest candle: a run each time.
        candles[0].close += 1;
        h.run(candles, from, to, pane());
        // candles[499] is the oldest fixture candle, so the probe reports it as the first candle.
        EXPECT_EQ(h.printed, probe(500, candles[499].time, candles[0].time)) << from << ".." << to;
    }
}

TEST(IndicatorsEngine, FillersAndCandlesAfterTheReplayTimeAreLeftOut) {
    EngineHarness h({scriptIndicator("probe", kCandleProbe)});
    h.initializeAll();
    auto candles = candleFixture(10);
    candles[5] = CandleStick::filler(candles[5].time);
    // The filler at index 5 is dropped, so 9 of the 10 candles reach the script.
    h.run(candles, 0, 9, pane());
    EXPECT_EQ(h.printed, probe(9, candles[9].time, candles[0].time));

    h.printed.clear();
    h.replayTime = candles[3].time;  // the candle at exactly the replay time is in
    h.run(candles, 0, 9, pane());
    // The replay time drops the three newer candles 0, 1 and 2. Indices 3 to 9 are seven candles,
    // less the filler, six.
    EXPECT_EQ(h.printed, probe(6, candles[9].time, candles[3].time));
    h.printed.clear();
    h.replayTime = candles[3].time - 1;  // one millisecond later is out
    h.run(candles, 0, 9, pane());
    // Candle 3 now falls after the replay time too. Indices 4 to 9 less the filler give five, and
    // the newest is candles[4].
    EXPECT_EQ(h.printed, probe(5, candles[9].time, candles[4].time));
}

TEST(IndicatorsEngine, ACandleCarriesItsSevenValues) {
    EngineHarness h({scriptIndicator("probe", "var c = candles[0]; debugDataframe([c.time, c.open, c.close, c.high, "
                                              "c.low, c.volume, c.up, candles[1].up]);")});
    h.initializeAll();
    // The second entry is the oldest, so it becomes the script's candles[0]. Its open equals its
    // close and it has no volume.
    std::vector<CandleStick> candles = {{2000, false, 1.5, 1.25, 2, 1, 7.5}, {1000, false, 2.5, 2.5, 3, 2, std::nullopt}};
    h.run(candles, 0, 1, pane());
    // Traced: time 1000, open 2.5, close 2.5, high 3, low 2, and the missing volume as 0. up is
    // true with close equal to open. The newer candle's up is false because its close of 1.25 is
    // below its open of 1.5.
    EXPECT_EQ(h.printed, (QStringList{"1000", "2.5", "2.5", "3", "2", "0", "true", "false"}));
}

TEST(IndicatorsEngine, PropertyValuesAreTheChartsOrElseTheDeclaredOnes) {
    auto indicator = scriptIndicator("p",
                                     "var n = Property.int(\"Length\", 14, {min: 1});\n"
                                     "var m = Property.double(\"Mult\", 2.5);\n"
                                     "var t = Property.options(\"Type\", \"SMA\", {options: [\"SMA\", \"EMA\"]});\n"
                                     "var l = Property.line(\"Line\", {strokeWidth: 2, color: rgb(255, 0, 0)});\n"
                                     "var f = Property.color(\"Fill\", {color: rgba(0, 255, 0, 128)});\n"
                                     "var b = Property.bool(\"Show\", true);\n"
                                     "debugDataframe([n, m, t, l.strokeWidth, l.color, f.color, b]);");
    EngineHarness h({indicator});
    IndicatorsContext context = test::contextOf({indicator});
    // The chart stores values for only two of the six declarations. The other four must fall back
    // to the defaults declared in the script.
    context.contexts[0]->properties.push_back(
        std::make_shared<Property>(QStringLiteral("Length"), std::make_shared<IntValue>(30), QString(), QString()));
    context.contexts[0]->properties.push_back(std::make_shared<Property>(
        QStringLiteral("Line"), std::make_shared<BorderValue>(3, Color::fromArgb32(0xff0000ff)), QString(), QString()));
    h.engine->initialize(context);
    h.run(candleFixture(5), 0, 4, pane());
    // From the chart: Length 30 and the line's width 3 and blue. From the declarations: Mult 2.5,
    // Type SMA, the fill and Show true. Colors reach the script as unsigned ARGB integers, so
    // rgba(0, 255, 0, 128) reads 0x8000ff00.
    EXPECT_EQ(h.printed, (QStringList{"30", "2.5", "SMA", "3", QString::number(0xff0000ffu), QString::number(0x8000ff00u),
                                      "true"}));
    // propertyValuesScript is the text that feeds these values to the script. Doubles go into a
    // Property map keyed by name; color and line values are set field by field on an object p.
    const QString script = h.engine->propertyValuesScript(*indicator);
    EXPECT_TRUE(script.contains(QStringLiteral("Property._mapDouble.set(\"Mult\",2.5);\n"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("p.color = 0x8000ff00;"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("p.strokeWidth = 3;p.color = 0xff0000ff;"))) << script.toStdString();
}

TEST(IndicatorsEngine, AnOptionValueReachesTheScriptAsTextAndNeverAsCode) {
    auto indicator = scriptIndicator("p", "var t = Property.options(\"Type\", \"a\", {options: [\"a\"]}); debugDataframe([t]);");
    EngineHarness h({indicator});
    IndicatorsContext context = test::contextOf({indicator});
    // A value that, if pasted into the script as code, would end a string literal, call
    // sendMessage to draw a line, open a line comment and break the line with U+2028.
    const QString hostile = QStringLiteral(
        "');sendMessage('drawHLine','{\"y\":1,\"paint\":{\"strokeWidth\":1}}');//\"\n\u2028</script>");
    context.contexts[0]->properties.push_back(
        std::make_shared<Property>(QStringLiteral("Type"), std::make_shared<OptionsValue>(hostile), QString(), QString()));
    h.engine->initialize(context);
    h.run(candleFixture(5), 0, 4, pane());
    // The value comes back verbatim as the option's value, and no line is drawn.
    EXPECT_EQ(h.printed, QStringList{hostile});
    EXPECT_TRUE(h.commands().empty());
}

TEST(IndicatorsEngine, AnEndlessScriptStaysStoppedUntilTheChartsIndicatorsChange) {
    // A fake clock keeps the test from waiting a real second. Each read advances it by 50 ms, so
    // an endless loop crosses the 1000 ms limit named in the notice after about twenty reads.
    JsSyncLimits limits = indicatorScriptLimits();
    // Time runs on with each look at the clock, for each script on the thread it runs on (the
    // scripts of a run run side by side).
    limits.clockMs = [] {
        thread_local qint64 now = 0;
        return now += 50;
    };
    // The line at 7 is sent before the loop begins.
    auto endless = scriptIndicator("endless", "drawHLine(7, new Paint(0xff000000, 1)); while (true) {}");
    auto next = scriptIndicator("next", kHLineAt5);
    EngineHarness h({endless, next}, limits);
    h.initializeAll();
    const auto candles = candleFixture(5);

    h.run(candles, 0, 4, pane());
    std::vector<double> drawn;
    for (auto& line : h.commandsOf<IndicatorDrawingCommandHLine>()) drawn.push_back(line->y);
    EXPECT_EQ(drawn, (std::vector<double>{5}));  // what it sent before it was stopped goes with the run
    EXPECT_TRUE(h.engine->isStopped(*endless));
    ASSERT_FALSE(h.printed.isEmpty());
    // The stop is printed once, as a message mentioning that the script was stopped.
    EXPECT_TRUE(h.printed.front().contains(QStringLiteral("stopped"))) << h.printed.front().toStdString();
    // The pane shows why in its place.
    auto notices = h.commandsOf<IndicatorDrawingCommandNotice>();
    ASSERT_EQ(notices.size(), 1u);
    // One notice for the one stopped script, naming it and the limit it crossed.
    EXPECT_EQ(notices[0]->text, QStringLiteral("endless: The script ran longer than 1000 ms and was stopped"));

    // Live bars and replay steps, the chart's state set up again with the same indicators at
    // each: it stays stopped, and says so no more.
    auto live = candles;
    h.printed.clear();
    // Even steps change the newest close as a live bar would; odd steps move the replay time to
    // candles 1 and 3. Each is followed by setting the engine up again with the same indicators,
    // which must not clear the stop.
    for (int step = 0; step < 4; ++step) {
        if (step % 2 == 0)
            live[0].close += 1;
        else
            h.replayTime = live[size_t(step)].time;
        h.initializeAll();
        h.run(live, 0, 4, pane());
    }
    EXPECT_TRUE(h.engine->isStopped(*endless));
    // Only next's line is drawn, and the notice from the first stop is still filed.
    EXPECT_EQ(h.commandsOf<IndicatorDrawingCommandHLine>().size(), 1u);
    EXPECT_EQ(h.commandsOf<IndicatorDrawingCommandNotice>().size(), 1u) << "still shown";
    // Not run again: a second stop would say so again.
    EXPECT_TRUE(h.printed.isEmpty()) << h.printed.join('\n').toStdString();

    // The chart's indicators change: it runs again.
    IndicatorsContext without = test::contextOf({endless, next});
    // Hiding next is enough of a change. Initializing with this context clears endless's stop, so
    // it will run again.
    without.contexts[1]->isVisible = false;
    h.engine->initialize(without);
    EXPECT_FALSE(h.engine->isStopped(*endless));
}

// Regular expressions that would backtrack for ever, in a test, a replace or a split, are stopped
// at the time limit as any endless script is: their panes say so, the other indicators draw, and
// once they are taken off the chart the next run is clean.
TEST(IndicatorsEngine, ScriptsWhoseRegularExpressionsBacktrackWithoutEndAreStoppedAndTheNextRunDraws) {
    JsSyncLimits limits = indicatorScriptLimits();
    limits.clockTrailsSteadyTime = false;
    limits.clockMs = [] {
        thread_local qint64 now = 0;
        return now += 50;
    };
    // Nested quantifiers over a near match make these patterns backtrack exponentially: (a+)+
    // against 34 a's then b, (a|aa)+$ against 60 a's then b, and (x+x+)+y against 40 x's and a
    // "!".
    auto tested = scriptIndicator("tested", "drawHLine(7, new Paint(0xff000000, 1)); /^(a+)+$/.test('a'.repeat(34) + 'b');");
    auto replaced = scriptIndicator("replaced", "('a'.repeat(60) + 'b').replace(/(a|aa)+$/g, '');");
    // split draws in its own space, so its notice goes to the "split" pane while the other two go
    // to the main pane.
    auto split = scriptIndicator("split", "('x'.repeat(40) + '!').split(/(x+x+)+y/);", true);
    auto next = scriptIndicator("next", kHLineAt5);
    EngineHarness h({tested, replaced, split, next}, limits);
    h.initializeAll();
    auto candles = candleFixture(5);
    h.run(candles, 0, 4, pane());

    for (const IndicatorPtr& stopped : {tested, replaced, split}) EXPECT_TRUE(h.engine->isStopped(*stopped)) << stopped->key.toStdString();
    QStringList notices;
    // Main-pane notices are read first, then those of split's pane, which fixes the order compared
    // below.
    for (const std::optional<QString>& key : {std::optional<QString>(), std::optional<QString>(QStringLiteral("split"))})
        for (auto& c : h.commands(key))
            if (auto notice = std::dynamic_pointer_cast<IndicatorDrawingCommandNotice>(c)) notices << notice->text;
    EXPECT_EQ(notices, (QStringList{"tested: The script ran longer than 1000 ms and was stopped",
                                    "replaced: The script ran longer than 1000 ms and was stopped",
                                    "split: The script ran longer than 1000 ms and was stopped"}));
    std::vector<double> drawn;
    for (auto& line : h.commandsOf<IndicatorDrawingCommandHLine>()) drawn.push_back(line->y);
    // tested's line at 7 goes with its stopped run, so only next's line remains.
    EXPECT_EQ(drawn, (std::vector<double>{5}));

    // With the stopped indicators gone from the catalogue, the engine set up again holds only
    // next. The new live bar then runs it without any notice.
    h.catalogue = {next};
    h.initializeAll();
    candles[0].close += 1;
    h.run(candles, 0, 4, pane());
    drawn.clear();
    for (auto& line : h.commandsOf<IndicatorDrawingCommandHLine>()) drawn.push_back(line->y);
    EXPECT_EQ(drawn, (std::vector<double>{5}));
    EXPECT_TRUE(h.commandsOf<IndicatorDrawingCommandNotice>().empty());
}

// A stack that runs out leaves a trace of every frame (tens of KB): it is printed at the first
// run that meets it, not at every live bar, until the script changes. What the script drew
// before still draws at each run.
TEST(IndicatorsEngine, AStackOverflowsTraceIsPrintedOnceUntilTheScriptChanges) {
    auto deep = scriptIndicator("deep", QStringLiteral("drawHLine(5, new Paint(0xff000000, 1));\n"
                                                       "function down(n) { return down(n + 1) + 1; }\ndown(0);"));
    EngineHarness h({deep});
    h.initializeAll();
    auto candles = candleFixture(5);
    // Counts printed lines that mention a stack overflow. The trace comes as a single line,
    // checked below to exceed 1000 characters.
    auto traces = [&h] {
        return int(std::count_if(h.printed.begin(), h.printed.end(),
                                 [](const QString& line) { return line.contains(QStringLiteral("stack overflow")); }));
    };
    // Three live bars, each a run. The line drawn before the recursion is filed every time,
    // although the script throws.
    for (int bar = 0; bar < 3; ++bar) {
        candles[0].close += 1;
        h.run(candles, 0, 4, pane());
        EXPECT_EQ(h.commandsOf<IndicatorDrawingCommandHLine>().size(), 1u) << bar;
    }
    ASSERT_EQ(traces(), 1) << h.printed.join('\n').left(2000).toStdString();
    EXPECT_GT(h.printed.front().size(), 1000) << "the trace, frame by frame";
    // An overflow ends the run with an error but does not stop the indicator, unlike the time and
    // memory limits.
    EXPECT_FALSE(h.engine->isStopped(*deep));

    // Edited, it overflows again: said once more.
    deep->code += QStringLiteral("\n// edited");
    // Changed code counts as a change, so after two more bars the trace is printed exactly once
    // more: two in all.
    h.initializeAll();
    for (int bar = 0; bar < 2; ++bar) {
        candles[0].close += 1;
        h.run(candles, 0, 4, pane());
    }
    EXPECT_EQ(traces(), 2);
}

// A script's second is its thread's processor time: a thread kept waiting (by a busy machine,
// or here asleep) spends none of it, so a built-in is not stopped for the machine's load; an
// endless script is still stopped with the real clock.
TEST(IndicatorsEngine, AScriptsTimeLimitCountsItsThreadsProcessorTimeNotItsWaits) {
    const JsSyncLimits limits = indicatorScriptLimits();
    ASSERT_TRUE(limits.clockMs);
    // Reads the default clock directly. A thread asleep for 1.2 s must show less than 200 ms used.
    const qint64 before = limits.clockMs();
    QThread::msleep(1200);
    EXPECT_LT(limits.clockMs() - before, 200);

    auto endless = scriptIndicator("endless", "while (true) {}");
    auto next = scriptIndicator("next", kHLineAt5);
    EngineHarness h({endless, next});
    h.initializeAll();
    // With the real processor-time clock, an endless loop still crosses the limit, and next still
    // draws its line.
    h.run(candleFixture(5), 0, 4, pane());
    EXPECT_TRUE(h.engine->isStopped(*endless));
    EXPECT_EQ(h.commandsOf<IndicatorDrawingCommandHLine>().size(), 1u);
}

TEST(IndicatorsEngine, AScriptErrorEndsOnlyThatScript) {
    auto failing = scriptIndicator("failing", "drawHLine(7, new Paint(0xff000000, 1));\nnull.x;");
    // The drawPath message has a number where a path is expected. The engine refuses it with an
    // exception the script can catch.
    auto refused = scriptIndicator("refused",
                                   "try { sendMessage('drawPath', '{\"path\": 1}'); } catch (e) { debugDataframe(['caught']); }");
    auto next = scriptIndicator("next", kHLineAt5);
    EngineHarness h({failing, refused, next});
    h.initializeAll();
    h.run(candleFixture(5), 0, 4, pane());
    // refused draws nothing. The two commands are therefore failing's line, sent before its error,
    // and next's line.
    EXPECT_EQ(h.commands().size(), 2u);
    // failing's error, which mentions null, comes first, then refused's own "caught".
    ASSERT_EQ(h.printed.size(), 2);
    EXPECT_TRUE(h.printed[0].contains(QStringLiteral("null"))) << h.printed[0].toStdString();
    EXPECT_EQ(h.printed[1], QStringLiteral("caught"));
}

TEST(IndicatorsEngine, NumberErrorsAreLoggedOncePerIndicatorAndChannelUntilTheIndicatorsChange) {
    // y is text, not a number, so the message fails to convert and is logged rather than drawn.
    auto indicator = scriptIndicator("n", "sendMessage('drawHLine', JSON.stringify({y: 'x', paint: {strokeWidth: 1}}));");
    EngineHarness h({indicator});
    h.initializeAll();
    const auto candles = candleFixture(5);
    auto live = candles;
    h.run(live, 0, 4, pane());
    live[0].close += 1;
    // The same indicators again are no change, so the second run logs nothing new. The two entries
    // are the header and its detail from the first run.
    h.initializeAll();  // the same indicators
    h.run(live, 0, 4, pane());
    ASSERT_EQ(h.logged.size(), 2);
    EXPECT_EQ(h.logged[0], QStringLiteral("Indicator execution error:"));
    // Clearing the indicators and setting them all up again is a change. It resets the once-only
    // record, so the same error logs two more entries, four in all.
    h.engine->initialize({});  // they change
    h.initializeAll();
    h.run(live, 0, 4, pane());
    EXPECT_EQ(h.logged.size(), 4);
}

TEST(IndicatorsEngine, ExtremesMergeThePanesPrimitivesIntoTheStartingPair) {
    auto over = scriptIndicator("over", "drawHLine(50, new Paint(0xff000000, 1)); drawHLine(150, new Paint(0xff000000, 1));");
    auto own = scriptIndicator("own", "drawHLine(1000, new Paint(0xff000000, 1));", true);
    EngineHarness h({over, own});
    h.initializeAll();
    const auto candles = candleFixture(5);
    // Before any run the pane has no primitives, and the starting pair comes back unchanged.
    EXPECT_EQ(h.engine->getExtremes(0, std::nullopt, 90, 110), std::make_pair(90.0, 110.0));
    h.run(candles, 0, 4, pane());
    h.run(candles, 0, 4, pane({.key = QStringLiteral("own")}));
    // Lines at 50 and 150 widen 90..110 to 50..150. The own pane's line at 1000 stays out of the
    // main pane's extremes.
    EXPECT_EQ(h.engine->getExtremes(0, std::nullopt, 90, 110), std::make_pair(50.0, 150.0));
    EXPECT_EQ(h.engine->getExtremes(0, QStringLiteral("own"), infinity, -infinity), std::make_pair(1000.0, 1000.0));

    auto nan = scriptIndicator("nan", "sendMessage('drawHLine', '{\"y\": 5, \"paint\": {\"strokeWidth\": 1}}');"
                                      "drawPath(new Path().add(candles[0].time + 1, 1).add(candles[0].time + 2, NaN).add(candles[0].time + 3, 2), new Paint(0xff000000, 1));");
    EngineHarness n({nan});
    n.initializeAll();
    // Merged with 90..110, the raw line at 5 and the path points at 1 and 2 lower the low to 1 and
    // keep the high of 110.
    n.run(candles, 0, 4, pane());
    // JSON turns NaN into null, which leaves the point out: the pair stays a number.
    EXPECT_EQ(n.engine->getExtremes(0, std::nullopt, 90, 110), std::make_pair(1.0, 110.0));
    auto path = std::make_shared<IndicatorDrawingCommandPath>();
    path->points = {{10, std::nan("")}};
    // getDrawingCommandsFor hands out the pane's own list, so this path takes part in the next
    // getExtremes. A NaN placed there directly is carried into the pair.
    n.engine->getDrawingCommandsFor(std::nullopt).push_back(path);
    EXPECT_TRUE(std::isnan(n.engine->getExtremes(0, std::nullopt, 90, 110).first));
}

TEST(IndicatorsEngine, DrawPaintsThePanesPrimitivesInArrivalOrder) {
    EngineHarness h({scriptIndicator("two", "drawHLine(100, new Paint(0xffff0000, 4)); drawHLine(100, new Paint(0xff0000ff, 2));")});
    h.initializeAll();
    h.run(candleFixture(5), 0, 4, pane());
    // The 4-wide red line covers row 198 at column 200; the 2-wide blue one, painted later, covers
    // row 200.
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    h.engine->draw(canvas, pane());
    canvas.end();
    EXPECT_EQ(image.pixelColor(200, 198), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(200, 200), QColor(Qt::blue));  // the second over the first
}

TEST(IndicatorsEngine, CompileReportsTheScriptOrElseAFaultyDeclaration) {
    EngineHarness h({});
    Indicator indicator;
    // The error line counts from 1: null.x is on the script's second line.
    const JsEvaluationResult thrown = h.engine->compile(indicator, QStringLiteral("var a = 1;\nnull.x;"));
    EXPECT_TRUE(thrown.isError);
    EXPECT_EQ(thrown.line, 2);

    const JsEvaluationResult ok = h.engine->compile(
        indicator, QStringLiteral("Property.int(\"Length\", 14); if (candles[0].close + candles[0].volume !== 10003) null.x;"));
    EXPECT_FALSE(ok.isError) << ok.message.toStdString();
    ASSERT_EQ(indicator.properties.size(), 1u);

    const JsEvaluationResult faulty = h.engine->compile(indicator, QStringLiteral("var n = Property.int(\"Length\");\n1"));
    EXPECT_TRUE(faulty.isError);
    EXPECT_EQ(faulty.line, 0);
    EXPECT_EQ(faulty.message, QStringLiteral("Syntax error: Missing mandatory parameter."));
    EXPECT_EQ(faulty.text, faulty.message);
    EXPECT_EQ(indicator.properties.size(), 1u);  // kept from before
}

// Limits that leave the clock out of a test whose script takes a while.
JsSyncLimits patientLimits(std::size_t memoryLimit = indicatorScriptLimits().memoryLimit) {
    JsSyncLimits limits = indicatorScriptLimits();
    limits.timeLimit = std::chrono::minutes(10);
    limits.memoryLimit = memoryLimit;
    return limits;
}

TEST(IndicatorsEngine, ARunFilesAtMostItsBoundOfPrimitivesAndSaysSoOnce) {
    const size_t bound = IndicatorLane::kMaxPrimitives;
    // Draws bound + 50 lines at prices 0, 1, 2 and so on, so the price of the last kept line shows
    // how many were kept.
    auto flood = scriptIndicator("flood", QStringLiteral("var p = new Paint(0xff000000, 1);\n"
                                                         "for (var i = 0; i < %1; i++) drawHLine(i, p);")
                                              .arg(bound + 50));
    EngineHarness h({flood}, patientLimits());
    h.initializeAll();
    h.run(candleFixture(5), 0, 4, pane());
    const auto lines = h.commandsOf<IndicatorDrawingCommandHLine>();
    ASSERT_EQ(lines.size(), bound);
    EXPECT_EQ(lines.back()->y, double(bound - 1)) << "the first ones are kept";
    // The overflow is told once, in a single printed line naming the script, and the script is not
    // stopped for it.
    EXPECT_EQ(h.printed, QStringList{QStringLiteral("flood drew more than 100000 primitives in one run: the rest are not drawn")});
    EXPECT_FALSE(h.engine->isStopped(*flood));
}

TEST(IndicatorsEngine, AScriptThatAllocatesThroughItsMessagesIsStoppedAndDrawsNothing) {
    // A path claiming fifty million points, then one that a handler would keep whole.
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"claimed", "drawHLine(5, new Paint(0xff000000, 1)); var a = []; a.length = 5e7;"
                    "sendMessage('drawPath', {path: {points: a, coordinatesType: 'screen'}, paint: {strokeWidth: 1}});"},
        {"kept", "drawHLine(5, new Paint(0xff000000, 1)); var pts = new Float64Array(200000);"
                 "for (;;) sendMessage('drawPath', {path: {points: pts, coordinatesType: 'screen'}, paint: {strokeWidth: 1}});"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hungry = scriptIndicator(QString::fromLatin1(c.name), QString::fromLatin1(c.code));
        // A 32 MB limit, matching the notice text checked below.
        EngineHarness h({hungry}, patientLimits(32u * 1024u * 1024u));
        h.initializeAll();
        h.run(candleFixture(5), 0, 4, pane());
        EXPECT_TRUE(h.engine->isStopped(*hungry));
        // The line at 5, drawn before the allocation, goes with the stopped run.
        EXPECT_TRUE(h.commandsOf<IndicatorDrawingCommandHLine>().empty());
        EXPECT_TRUE(h.commandsOf<IndicatorDrawingCommandPath>().empty());
        const auto notices = h.commandsOf<IndicatorDrawingCommandNotice>();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0]->text, QStringLiteral("%1: The script used more than 32 MB and was stopped").arg(c.name));
    }
}

TEST(IndicatorsEngine, AStoppedIndicatorsErrorIsPaintedAtTheTopLeftOfItsPane) {
    JsSyncLimits limits = indicatorScriptLimits();
    limits.clockMs = [] {
        thread_local qint64 now = 0;
        return now += 50;
    };
    auto endless = scriptIndicator("Endless", "while (true) {}", true);
    EngineHarness h({endless}, limits);
    h.initializeAll();
    const SubWindowSnapshot own = pane({.key = QStringLiteral("Endless")});
    // The indicator draws in its own space, so its notice lands in its keyed pane.
    h.run(candleFixture(5), 0, 4, own);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    h.engine->draw(canvas, own);
    canvas.end();
    // Counts non-white pixels in two groups: clearly red ones in the top 24 rows (red above green
    // by more than 40), and any at all below those rows.
    int red = 0, elsewhere = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == QColor(Qt::white)) continue;
            if (y >= 24)
                ++elsewhere;
            else if (pixel.red() > pixel.green() + 40)
                ++red;
        }
    EXPECT_GT(red, 50) << "a red line of text at the top";
    // The notice is the only thing in the pane, so nothing may be painted below the top band.
    EXPECT_EQ(elsewhere, 0);
}

TEST(IndicatorsEngine, WhatARunPrintsIsBounded) {
    // Two prints of 100000 numbers, one line per number, then an error.
    auto chatty = scriptIndicator("chatty", "var a = []; for (var i = 0; i < 100000; i++) a.push(i);\n"
                                            "debugDataframe(a); debugDataframe(a); null.x;");
    EngineHarness h({chatty}, patientLimits());
    h.initializeAll();
    h.run(candleFixture(5), 0, 4, pane());
    const qsizetype bound = qsizetype(IndicatorLane::kMaxPrintedLines);
    // Traced with a bound of 1000: lines "0" to "999", then the notice that printing stopped, then
    // the error, which is told even past the bound. That makes 1002 lines.
    ASSERT_EQ(h.printed.size(), bound + 2);
    EXPECT_EQ(h.printed[bound - 1], QString::number(bound - 1));
    EXPECT_EQ(h.printed[bound], QStringLiteral("chatty printed more than 1000 lines in one run: the rest are not printed"));
    EXPECT_TRUE(h.printed[bound + 1].contains(QStringLiteral("null"))) << "the script's error is always told";
}

TEST(IndicatorsEngine, EachRunGetsCandlesOfItsOwn) {
    // A script that turns its candles around, and changes one.
    auto turning = scriptIndicator("turning", "candles.reverse(); candles[0].close = -1;\n"
                                              "debugDataframe([candles[candles.length - 1].time, candles[1].close]);");
    EngineHarness h({turning});
    h.initializeAll();
    auto candles = candleFixture(5);
    // Each run's script reverses its candles and overwrites a close. If candles carried over
    // between runs, the next run would start from that changed array.
    for (int run = 0; run < 3; ++run) {
        h.printed.clear();
        candles[0].volume = 1000 + run;  // a live bar: a run each time
        h.run(candles, 0, 4, pane());
        // After the reverse, the last candle is the oldest, candles[4]. The script's candles[1] is
        // then the fixture's candles[1], untouched by the write to the newest. The expected text
        // uses NumberText::shortest to match the printed number.
        EXPECT_EQ(h.printed, (QStringList{QString::number(candles[4].time),
                                          QString::fromStdString(NumberText::shortest(candles[1].close))}))
            << "run " << run;
    }
}

TEST(IndicatorsEngine, AfterLiveBarsTheLinesDrawnAreThoseOfAFreshRunOverTheSameCandles) {
    // RSI 14 of the closes, and a script that writes to its candles once it has drawn: what one
    // run writes must not reach a later one, whose newest bars alone are made anew.
    const char* kRsi =
        "plot(candles, rsi(source(candles, 'close'), 14), new Paint(0xff000000, 1));\n"
        "candles[0].close = 1e9; candles[candles.length - 1].close = 1e9;\n"
        "candles[candles.length - 1].extra = 1; if (candles[candles.length - 1].extra) drawHLine(1, new Paint());";
    EngineHarness live({scriptIndicator("rsi", kRsi)});
    live.initializeAll();
    auto candles = candleFixture(300);
    live.run(candles, 0, 100, pane());
    auto drawn = [](EngineHarness& h) {
        std::vector<std::pair<double, double>> out;
        for (const auto& path : h.commandsOf<IndicatorDrawingCommandPath>())
            for (const QPointF& p : path->points) out.emplace_back(p.x(), p.y());
        return out;
    };
    const auto before = drawn(live);
    // RSI with period 14 has no value for the first 14 of 300 closes, which leaves 286 points.
    ASSERT_EQ(before.size(), 300u - 14u);
    // Ticks of the newest bar, a new bar, ticks of it, and one correction of an older bar.
    for (int update = 0; update < 12; ++update) {
        if (update == 4) {
            CandleStick next = candles[0];
            next.time += 3'600'000;
            candles.insert(candles.begin(), next);
        } else if (update == 9) {
            candles[5].close *= 1.01;
        } else {
            // Odd updates raise the close by 0.3% and even ones lower it by 0.4%. High and low are
            // widened to include the new close.
            candles[0].close *= update % 2 ? 1.003 : 0.996;
            candles[0].high = std::max(candles[0].high, candles[0].close);
            candles[0].low = std::min(candles[0].low, candles[0].close);
        }
        live.run(candles, 0, 100, pane());
        // A fresh harness with the same script is the reference. The live engine's lines must
        // match it after every update.
        EngineHarness fresh({scriptIndicator("rsi", kRsi)});
        fresh.initializeAll();
        fresh.run(candles, 0, 100, pane());
        const auto shown = drawn(live);
        ASSERT_EQ(shown, drawn(fresh)) << "update " << update;
        // The script adds a field to its newest candle and draws a line only if the field stays.
        // No line means a candle does not keep an added field.
        EXPECT_TRUE(live.commandsOf<IndicatorDrawingCommandHLine>().empty()) << "a candle took a field";
        if (update == 0) {
            // After the first tick the last RSI value must move, so the comparisons are not
            // between unchanging lines.
            EXPECT_NE(shown.back().second, before.back().second) << "the newest value moved";
        }
    }
}

// A series that says what changed (the chart's way): live ticks, bars opened after a gap of
// fillers, and a loaded history batch. Whatever part of it the engine reads again, the lines
// drawn are those of a fresh run over the same candles.
TEST(IndicatorsEngine, AKeyedSeriesFollowedThroughLiveBarsDrawsWhatAFreshRunDraws) {
    const char* kCode =
        "plot(candles, rsi(source(candles, 'close'), 14), new Paint(0xff000000, 1));\n"
        "plot(candles, source(candles, 'volume'), new Paint(0xff000000, 1));";
    EngineHarness live({scriptIndicator("rsi", kCode)});
    live.initializeAll();
    auto candles = candleFixture(300);
    IndicatorsEngine::CandlesKey key;
    auto keyed = [&](EngineHarness& h) {
        // The key names the vector, its revision counters, its length and its two end times. The
        // counters carry over between calls while the rest is read from the current vector.
        key = {&candles, key.revision, candles.size(), candles.front().time, candles.back().time};
        SubWindowSnapshot view = pane();
        // One main pane over candles 0..100, read through an index accessor into the newest-first
        // vector. The key tells the engine what changed since the last call.
        h.engine->executePanes({{&view, std::nullopt, 0, 100}}, candles.size(),
                               [&candles](size_t i) -> const CandleStick& { return candles[i]; }, key);
    };
    auto drawn = [](EngineHarness& h) {
        std::vector<std::pair<double, double>> out;
        for (const auto& path : h.commandsOf<IndicatorDrawingCommandPath>())
            for (const QPointF& p : path->points) out.emplace_back(p.x(), p.y());
        return out;
    };
    // Opens a bar an hour after the newest one, either a filler or real, with open at the close
    // and volume 10, and counts it as a newer bar.
    auto open = [&](bool filler) {
        CandleStick next = candles[0];
        next.time += 3'600'000;
        next.isFiller = filler;
        next.open = next.close;
        next.volume = 10;
        candles.insert(candles.begin(), next);
        ++key.revision.newerBars;
    };
    keyed(live);
    for (int update = 0; update < 10; ++update) {
        // Update 3 opens a bar and 6 opens a filler and then a bar. Update 8 adds a bar at the
        // oldest end as a loaded history batch, and the rest tick the newest close and volume.
        if (update == 3) {
            open(false);
        } else if (update == 6) {
            open(true);  // a period without trades, then a bar
            open(false);
        } else if (update == 8) {
            CandleStick older = candles.back();
            older.time -= 3'600'000;
            candles.push_back(older);
            ++key.revision.olderBars;
        } else {
            candles[0].close *= update % 2 ? 1.003 : 0.996;
            candles[0].volume = 2000 + update;
            // Only the newest bar changed, so only newestBar moves.
            ++key.revision.newestBar;
        }
        keyed(live);
        EngineHarness fresh({scriptIndicator("rsi", kCode)});
        fresh.initializeAll();
        fresh.run(candles, 0, 100, pane());
        ASSERT_EQ(drawn(live), drawn(fresh)) << "update " << update;
    }
}

// A pane keeps its primitives only while its runs send just what they sent: a message that
// changes in its middle (packed numbers or JSON text) is filed anew, also when it changes back
// to what an earlier run sent.
TEST(IndicatorsEngine, APaneKeepsItsPrimitivesOnlyWhileItsRunsDrawTheSame) {
    // The main indicator puts the newest close in the middle of both its messages. It is the fifth
    // of nine path points and, in the JSON text, the y of the second of three points.
    const char* kMiddle =
        "var newest = candles[candles.length - 1].close, path = new Path();\n"
        "for (var i = 0; i < 9; i++) path.add(candles[i].time, i === 4 ? newest : 100 + i);\n"
        "drawPath(path, new Paint(0xff000000, 2));\n"
        "sendMessage('drawPath', JSON.stringify({path: {points: [1, 2, 3, newest, 5, 6], coordinatesType: "
        "'priceAndTime'}, paint: {strokeWidth: 1, color: 4278190080}}));";
    // The own-space indicator draws a fixed line and a plot of candle times, neither of which a
    // change of close affects.
    const char* kStill = "drawHLine(50, new Paint(0xff000000, 1)); plot(candles, source(candles, 'time'), new Paint());";
    EngineHarness h({scriptIndicator("middle", kMiddle), scriptIndicator("still", kStill, true)});
    h.initializeAll();
    auto candles = candleFixture(20);
    SubWindowSnapshot main = pane(), own = pane({.key = QStringLiteral("still")});
    auto build = [&] {
        // Both panes in one executePanes call, each over candles 0..19 and without a key.
        h.engine->executePanes({{&main, std::nullopt, 0, 19}, {&own, QStringLiteral("still"), 0, 19}}, candles.size(),
                               [&candles](size_t i) -> const CandleStick& { return candles[i]; });
    };
    auto middles = [&] {
        std::vector<double> out;
        // The newest close sits at point 4 of the nine-point path and at point 1 of the
        // three-point one.
        for (const auto& path : h.commandsOf<IndicatorDrawingCommandPath>()) out.push_back(path->points.at(path->points.size() == 9 ? 4 : 1).y());
        return out;
    };
    // The primitives are looked at last: whoever takes them may change them, and they are filed anew.
    const QString stillKey = QStringLiteral("still");
    const double first = candles[0].close;
    build();
    const quint64 stillRevision = h.engine->primitivesRevision(stillKey);
    quint64 mainRevision = h.engine->primitivesRevision(std::nullopt);
    // First a changed close, then the original one again. Both builds must file the main pane
    // anew, the second too, although it draws what the first build drew.
    for (const double close : {first * 1.01, first}) {
        candles[0].close = close;
        build();
        EXPECT_NE(h.engine->primitivesRevision(std::nullopt), mainRevision) << close;
        mainRevision = h.engine->primitivesRevision(std::nullopt);
        EXPECT_EQ(h.engine->primitivesRevision(stillKey), stillRevision) << "the unchanged pane keeps its primitives";
    }
    // After the last build both paths carry the original close.
    EXPECT_EQ(middles(), (std::vector<double>{first, first}));
    // still's pane holds its line and its plot.
    EXPECT_EQ(h.commands(stillKey).size(), 2u);
}

// A pane's primitives are kept exactly while its runs draw what the last run drew, message by
// message: whichever message differs first, a later one alike or not, a value that returns to what
// it was two runs before, and a run that draws just what the one before it drew after a change.
TEST(IndicatorsEngine, APaneKeepsItsPrimitivesWhileEachMessageDrawsAsTheLastRunsDid) {
    const char* kLines =
        "var newest = candles[candles.length - 1];\n"
        "drawHLine(newest.close, new Paint(0xff000000, 1));\n"
        "drawHLine(newest.volume, new Paint(0xff000000, 1));\n"
        "drawHLine(50, new Paint(0xff000000, 1));";
    EngineHarness h({scriptIndicator("lines", kLines, true)});
    h.initializeAll();
    auto candles = candleFixture(20);
    const QString key = QStringLiteral("lines");
    SubWindowSnapshot own = pane({.key = key});
    auto build = [&] {
        h.engine->executePanes({{&own, key, 0, 19}}, candles.size(), [&candles](size_t i) -> const CandleStick& { return candles[i]; });
    };
    build();
    const double close = candles[0].close, volume = candles[0].volume.value_or(0);
    struct Step {
        const char* what;
        double close, volume, high;  // of the newest candle; the high is not drawn
        bool kept;
    };
    const double high = candles[0].high;
    // Each step sets the newest candle's close, volume and high, then builds. It states whether
    // the revision must stay: only when both drawn values equal those of the build just before.
    const std::vector<Step> steps = {
        {"the first message differs", close + 1, volume, high, false},
        {"the second differs, the first alike", close + 1, volume + 1, high, false},
        {"nothing drawn differs", close + 1, volume + 1, high + 1, true},
        {"the first differs again", close + 2, volume + 1, high + 1, false},
        {"drawn as the run before after a change", close + 2, volume + 1, high + 2, true},
        {"back to the values of the first run", close, volume, high, false},
        {"the second differs, then is back", close, volume + 5, high, false},
        {"back", close, volume, high, false},
        {"still", close, volume, high + 3, true},
    };
    for (const Step& step : steps) {
        const quint64 before = h.engine->primitivesRevision(key);
        candles[0].close = step.close;
        candles[0].volume = step.volume;
        candles[0].high = step.high;
        build();
        // For example, step 3 changes only the high, which no line uses, so the revision stays.
        // Step 6 returns to the first run's values yet differs from step 5, so it is filed anew.
        EXPECT_EQ(h.engine->primitivesRevision(key) == before, step.kept) << step.what;
    }
    // Looked at last: whoever takes the primitives may change them, and they are filed anew.
    EXPECT_EQ(h.commands(key).size(), 3u);
}

// A drawing whose message carries a member nested far deeper than any drawing needs is drawn run
// after run: what tells one run's drawing from the last one's does not recurse that deep.
TEST(IndicatorsEngine, AMessageNestedDeeplyIsDrawnRunAfterRun) {
    // 200000 nested brackets inside an extra member of an otherwise valid line message.
    const char* kDeep =
        "var deep = '['.repeat(200000) + ']'.repeat(200000);\n"
        "sendMessage('drawHLine', '{\"y\": 5, \"paint\": {\"strokeWidth\": 1}, \"extra\": ' + deep + '}');";
    EngineHarness h({scriptIndicator("deep", kDeep)});
    h.initializeAll();
    auto candles = candleFixture(5);
    for (int run = 0; run < 3; ++run) {
        candles[0].close += 1;
        h.run(candles, 0, 4, pane());
        // The line is filed on each of the three runs, whatever the extra member holds.
        ASSERT_EQ(h.commandsOf<IndicatorDrawingCommandHLine>().size(), 1u) << run;
    }
    // Nothing printed: neither reading the message nor comparing it with the last run's raised an
    // error.
    EXPECT_TRUE(h.printed.isEmpty()) << h.printed.join('\n').toStdString();
}

TEST(IndicatorsEngine, AScriptEndingInALineCommentCompilesAndRunsAlike) {
    const QString code = QStringLiteral("drawHLine(5, new Paint(0xff000000, 1));\n// the end, without a line break");
    auto commented = scriptIndicator("commented", code);
    EngineHarness h({commented});
    h.initializeAll();
    // The trailing comment must not swallow anything appended after the script on the chart.
    h.run(candleFixture(5), 0, 4, pane());
    EXPECT_EQ(h.commandsOf<IndicatorDrawingCommandHLine>().size(), 1u);
    EXPECT_TRUE(h.printed.isEmpty()) << h.printed.join('\n').toStdString();
    Indicator scratch;
    // The editor's compile accepts the same code.
    EXPECT_FALSE(h.engine->compile(scratch, code).isError);

    // And what fails on the chart fails in the editor.
    const QString unclosed = QStringLiteral("drawHLine(5, new Paint(0xff000000, 1));\n/* never closed");
    EXPECT_TRUE(h.engine->compile(scratch, unclosed).isError);
}

TEST(IndicatorsEngine, AScriptTooLongToParseIsNotRunAndShowsWhy) {
    // A line comment followed by kMaxScriptLength x's makes the code longer than the parser
    // accepts, while the code itself stays valid.
    QString code = QStringLiteral("drawHLine(5, new Paint(0xff000000, 1));\n//");
    code += QString(PropertiesParser::kMaxScriptLength, QLatin1Char('x'));
    auto huge = scriptIndicator("huge", code);
    auto next = scriptIndicator("next", kHLineAt5);
    EngineHarness h({huge, next});
    h.initializeAll();
    // The length is checked when the engine is set up, so the indicator is stopped before any run.
    EXPECT_TRUE(h.engine->isStopped(*huge));
    h.run(candleFixture(5), 0, 4, pane());
    EXPECT_EQ(h.commandsOf<IndicatorDrawingCommandHLine>().size(), 1u) << "only the next one ran";
    const auto notices = h.commandsOf<IndicatorDrawingCommandNotice>();
    ASSERT_EQ(notices.size(), 1u);
    // The notice is the indicator key followed by the parser's own message for this length.
    EXPECT_EQ(notices[0]->text, QStringLiteral("huge: ") + PropertiesParser::tooLongText(code.size()));
}

}  // namespace
}  // namespace zt
