#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <typeinfo>

#include "IndicatorsEngineTestSupport.h"

namespace zt {
namespace {

using namespace test;

// A number as its exact bits, NaN included.
std::string exact(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// What a primitive holds, every number exactly: two primitives with the same text draw the same.
std::string describe(const IndicatorDrawingCommand& c) {
    std::string out = typeid(c).name();
    auto add = [&out](double v) { out += ' ' + exact(v); };
    if (auto* p = dynamic_cast<const IndicatorDrawingCommandPath*>(&c)) {
        add(p->paintStyle.strokeWidth);
        add(double(p->paintStyle.color));
        for (const QPointF& point : p->points) add(point.x()), add(point.y());
    } else if (auto* h = dynamic_cast<const IndicatorDrawingCommandHistogram*>(&c)) {
        for (size_t i = 0; i < h->points.size(); ++i) add(h->points[i]);
        for (double v : h->highs) add(v);
        for (auto color : h->colors) add(double(color));
    } else if (auto* l = dynamic_cast<const IndicatorDrawingCommandLine*>(&c)) {
        for (double v : {l->x1, l->y1, l->x2, l->y2}) add(v);
    } else if (auto* r = dynamic_cast<const IndicatorDrawingCommandRectangle*>(&c)) {
        for (double v : {r->x1, r->y1, r->x2, r->y2}) add(v);
    } else if (auto* y = dynamic_cast<const IndicatorDrawingCommandHLine*>(&c)) {
        add(y->y);
    } else if (auto* t = dynamic_cast<const IndicatorDrawingCommandTextAt*>(&c)) {
        add(t->x), add(t->y);
        out += ' ' + t->text.toStdString();
    } else if (auto* i = dynamic_cast<const IndicatorDrawingCommandIcon*>(&c)) {
        add(i->x), add(i->y);
    }
    return out;
}

std::vector<std::string> describeAll(const std::vector<IndicatorDrawingCommandPtr>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands) out.push_back(describe(*c));
    return out;
}

// The fourteen built-ins on one chart: the main pane and a pane per indicator with its own.
struct BuiltInChart {
    EngineHarness harness{builtIns()};
    std::vector<std::optional<QString>> panes{std::nullopt};
    std::vector<SubWindowSnapshot> views;
    int reads = 0;

    BuiltInChart() {
        harness.initializeAll();
        for (const IndicatorPtr& i : harness.catalogue)
            if (i->needOwnSpace) panes.push_back(i->key);
        for (const auto& key : panes) views.push_back(pane({.key = key}));
    }

    // A build of every pane over the candles; with a key, as the chart's series names itself.
    void build(const std::vector<CandleStick>& candles, const std::optional<IndicatorsEngine::CandlesKey>& key) {
        std::vector<IndicatorsEngine::PaneRun> runs;
        for (size_t p = 0; p < panes.size(); ++p) runs.push_back({&views[p], panes[p], 0, 60});
        harness.engine->executePanes(runs, candles.size(),
                                     [&](size_t i) -> const CandleStick& {
                                         ++reads;
                                         return candles[i];
                                     },
                                     key);
    }

    std::vector<std::vector<std::string>> drawn() {
        std::vector<std::vector<std::string>> out;
        for (const auto& key : panes) out.push_back(describeAll(harness.commands(key)));
        return out;
    }
};

TEST(IndicatorLiveRuns, ALiveBarDrawsForEveryBuiltInWhatAWholeRunOverTheSameCandlesDraws) {
    auto candles = candleFixture(600);
    BuiltInChart live;
    IndicatorsEngine::CandlesKey key{&candles, {}, candles.size(), candles.front().time, candles.back().time};
    live.build(candles, key);
    ASSERT_FALSE(live.harness.engine->running());

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    CandleStick& newest = candles[0];
    const std::vector<Step> steps = {
        {"the newest close moves up", [&] { newest.close *= 1.004, newest.high = std::max(newest.high, newest.close); }},
        {"the newest bar takes a new low and volume", [&] { newest.low *= 0.99, newest.volume = 4200.0; }},
        {"the newest close crosses its open", [&] { newest.close = newest.open * 0.97, newest.low = newest.close; }},
        {"a new bar opens", [&] {
             CandleStick next = candles.front();
             next.time += 3'600'000;
             next.open = next.close;
             next.close = next.open * 1.02;
             next.high = next.close * 1.001;
             next.low = next.open * 0.999;
             candles.insert(candles.begin(), next);
             ++key.revision.newerBars;
         }},
        {"the new bar falls far", [&] { candles[0].close = candles[0].open * 0.9, candles[0].low = candles[0].close; }},
        {"two bars open at once", [&] {
             for (int i = 0; i < 2; ++i) {
                 CandleStick next = candles.front();
                 next.time += 3'600'000;
                 next.open = next.close;
                 next.close = next.open * (i ? 0.99 : 1.03);
                 next.high = std::max(next.open, next.close) * 1.002;
                 next.low = std::min(next.open, next.close) * 0.998;
                 candles.insert(candles.begin(), next);
                 ++key.revision.newerBars;
             }
         }},
    };
    for (const Step& step : steps) {
        step.change();
        if (key.count == candles.size()) ++key.revision.newestBar;
        key.count = candles.size();
        key.newestTime = candles.front().time;
        const int readsBefore = live.reads;
        live.build(candles, key);
        // Only the bars from the last newest on are read for a live change (that one twice).
        EXPECT_LE(live.reads - readsBefore, 4) << step.what;

        BuiltInChart whole;
        whole.build(candles, std::nullopt);
        const auto expected = whole.drawn(), got = live.drawn();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t p = 0; p < expected.size(); ++p) {
            ASSERT_FALSE(expected[p].empty()) << step.what << ", pane " << p;
            EXPECT_EQ(got[p], expected[p]) << step.what << ", pane " << (live.panes[p] ? live.panes[p]->toStdString() : "main");
        }
    }
    EXPECT_TRUE(live.harness.printed.isEmpty()) << live.harness.printed.join(QLatin1Char('\n')).toStdString();
}

// Candles, newest first, named as a chart's live series names them, built into one main pane.
struct LiveFeed {
    explicit LiveFeed(int count) : candles(candleFixture(count)) {}
    LiveFeed(const LiveFeed&) = delete;

    // A build as a live chart makes it (naming the series) or as a whole run does.
    void build(EngineHarness& h, bool live) {
        std::optional<IndicatorsEngine::CandlesKey> named;
        if (live) named = key;
        h.engine->executePanes({{&view, std::nullopt, 0, 60}}, candles.size(),
                               [this](size_t i) -> const CandleStick& { return candles[i]; }, named);
    }
    void openBar() {
        CandleStick next = candles.front();
        next.time += 3'600'000;
        candles.insert(candles.begin(), next);
        ++key.revision.newerBars;
        key.count = candles.size();
        key.newestTime = next.time;
    }
    void moveNewest(double factor) {
        candles[0].close = candles[0].open * factor;
        ++key.revision.newestBar;
    }
    // Update 0 moves the newest bar, 1 opens a bar and moves it, 2 moves it again; then a live
    // build: what the engine's primitives describe.
    std::vector<std::string> liveStep(EngineHarness& live, int update) {
        if (update == 1) openBar();
        moveNewest(update % 2 ? 0.97 : 1.02);
        build(live, true);
        return describeAll(live.commands());
    }
    // What a whole run over the same candles draws.
    std::vector<std::string> wholeRun(const std::vector<IndicatorPtr>& scripts) {
        EngineHarness whole(scripts);
        whole.initializeAll();
        build(whole, false);
        return describeAll(whole.commands());
    }

    std::vector<CandleStick> candles;
    IndicatorsEngine::CandlesKey key{&candles, {}, candles.size(), candles.front().time, candles.back().time};
    const SubWindowSnapshot view = pane();
};

// A script of its own that keeps state from candle to candle, and one that reverses its candles:
// live runs give what whole runs give, and no run sees what an earlier one did to its array.
TEST(IndicatorLiveRuns, AScriptWithStateOrThatChangesItsCandlesDrawsAsAWholeRunDoes) {
    const QString running = QStringLiteral(
        "var p = new Path(), level = 0;\n"
        "for (var i = 0; i < candles.length; i++) {\n"
        "  level = level * 0.9 + (candles[i].up ? 1 : -1) * candles[i].volume * 0.001;\n"
        "  p.add(candles[i].time, level);\n"
        "}\n"
        "drawPath(p, new Paint(0xff00ff00, 2));");
    const QString reversing = QStringLiteral(
        "candles.reverse();\n"
        "drawHLine(candles[0].close, new Paint(0xffff0000, 1));\n"
        "drawTextAt(candles[0].time, candles[0].close, String(candles.length), {});");
    const std::vector<IndicatorPtr> scripts = {scriptIndicator(QStringLiteral("running"), running),
                                               scriptIndicator(QStringLiteral("reversing"), reversing)};
    LiveFeed feed(300);
    EngineHarness live(scripts);
    live.initializeAll();
    feed.build(live, true);
    for (int update = 0; update < 6; ++update) {
        if (update == 3) feed.openBar();
        feed.candles[0].volume = 900.0 + update * 250;
        feed.moveNewest(update % 2 ? 0.98 : 1.03);
        feed.build(live, true);
        EXPECT_EQ(describeAll(live.commands()), feed.wholeRun(scripts)) << "update " << update;
    }
}

// Whatever a run does to its candles array, the next run's array is as a whole run's would be:
// the same candles in order, nothing added, no attribute or prototype changed.
TEST(IndicatorLiveRuns, NoChangeARunMakesToItsCandlesArrayReachesTheNextRun) {
    const QString looksAtCandles = QStringLiteral(
        "var d = Object.getOwnPropertyDescriptor(candles, 'length');\n"
        "var ordered = true;\n"
        "for (var i = 1; i < candles.length; i++) if (!(candles[i].time > candles[i - 1].time)) ordered = false;\n"
        "drawTextAt(0, 0, [candles.length, candles[0].time, candles[candles.length - 1].time, ordered,\n"
        "  Array.isArray(candles), Object.getPrototypeOf(candles) === Array.prototype, Object.isExtensible(candles),\n"
        "  Object.isFrozen(candles), Object.isSealed(candles), d.writable, Object.getOwnPropertyNames(candles).length,\n"
        "  Object.getOwnPropertySymbols(candles).length, String(candles.foo), 5 in candles].join(), {});\n");
    const char* changes[] = {
        "candles.reverse();",
        "candles[0] = candles[1];",
        "candles.push(candles[0]);",
        "candles.pop();",
        "candles.length = 3;",
        "candles.length = candles.length + 5;",
        "candles[candles.length + 3] = candles[0];",
        "candles.foo = 'kept';",
        "candles[Symbol.iterator] = null;",
        "Object.defineProperty(candles, 'length', {writable: false});",
        "Object.defineProperty(candles, 0, {get: function () { return candles[1]; }});",
        "Object.setPrototypeOf(candles, {});",
        "Object.preventExtensions(candles);",
        "Object.seal(candles);",
        "Object.freeze(candles);",
        "delete candles[5];",
        "candles.sort(function (a, b) { return b.time - a.time; });",
        "candles.splice(2, 1);",
        "candles.shift(); candles.unshift(candles[0]);",
        "globalThis.keptCandles = candles;",
    };
    for (const char* change : changes) {
        const std::vector<IndicatorPtr> scripts = {
            scriptIndicator(QStringLiteral("changing"), looksAtCandles + QString::fromLatin1(change))};
        LiveFeed feed(40);
        EngineHarness live(scripts);
        live.initializeAll();
        feed.build(live, true);
        // A live newest bar, a new bar, then the newest bar again.
        for (int update = 0; update < 3; ++update) {
            const auto got = feed.liveStep(live, update);
            EXPECT_EQ(got.size(), 1u) << change;
            EXPECT_EQ(got, feed.wholeRun(scripts)) << change << ", update " << update;
        }
    }
}

// What carries the changed candles into a runtime is gone before the script runs, live or whole,
// and a script's own globals and its changes to the chart's view do not reach the next run.
TEST(IndicatorLiveRuns, AScriptSeesNoneOfTheRunsSetUpAndAFreshChartView) {
    const QString looks = QStringLiteral(
        "drawTextAt(0, 0, [typeof __candleSeries, typeof __candleFrom, typeof seenBefore, typeof chartView.leftTime,\n"
        "  chartView.mine === undefined, Object.keys(chartView).join('+')].join(), {});\n"
        "globalThis.seenBefore = true;\n"
        "chartView.mine = 1; chartView.leftTime = 'changed';\n");
    const std::vector<IndicatorPtr> scripts = {scriptIndicator(QStringLiteral("looking"), looks)};
    LiveFeed feed(40);
    EngineHarness live(scripts);
    live.initializeAll();
    feed.build(live, true);
    for (int update = 0; update < 3; ++update) {
        const auto got = feed.liveStep(live, update);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0].find(" undefined,undefined,boolean,number,true,"
                              "leftTime+msPerPixel+low+pricePerPixel+height+width+candleWidth"),
                  std::string::npos)
            << got[0];
    }
}

}  // namespace
}  // namespace zt
