/*
 * Runs the built-in indicator scripts through EngineHarness and checks the drawing commands they
 * emit. One test runs each of the 14 built-ins over 200 synthetic candles. It requires no printed
 * or logged output, some commands, and finite extremes. The others run a single script with chosen
 * property values over a five-candle fixture and compare points, texts and icons with values
 * worked by hand. smallFixture gives candles newest first with times 1000 to 5000, and timeOf
 * turns an oldest-first index into that time, so expected values read in chronological order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "IndicatorsEngineTestSupport.h"
#include "models/addin/dynamic/PropertyValues.h"

namespace zt {
namespace {

using test::builtIn;
using test::builtIns;
using test::EngineHarness;
using test::pane;

// Five candles, newest first, given oldest first as (high, low, close).
std::vector<CandleStick> smallFixture() {
    const double rows[5][3] = {{10, 8, 9}, {12, 9, 11}, {11, 7, 8}, {14, 10, 13.5}, {13, 9, 10}};
    std::vector<CandleStick> out;
    for (int i = 4; i >= 0; --i)
        out.push_back({1000 * qint64(i + 1), false, rows[i][2], rows[i][2], rows[i][0], rows[i][1], 1.0});
    return out;
}

// Index 0 is the oldest bar, at 1000, matching the times smallFixture gives.
qint64 timeOf(int oldestFirstIndex) { return 1000 * qint64(oldestFirstIndex + 1); }

// Runs one built-in over the small fixture with some of its values set on the chart.
EngineHarness runWith(const char* name, const std::vector<PropertyPtr>& values) {
    const IndicatorPtr indicator = builtIn(QString::fromLatin1(name));
    EngineHarness h({indicator});
    IndicatorsContext context = test::contextOf({indicator});
    // The values are put on the context before initialize, so the script is initialized with them.
    context.contexts[0]->properties = values;
    h.engine->initialize(context);
    const auto candles = smallFixture();
    // Runs over fixture indices 0 to 4; an indicator that needs its own space draws into a pane
    // keyed by its key, any other into the pane with no key.
    h.run(candles, 0, 4, pane({.key = indicator->needOwnSpace ? std::optional<QString>(indicator->key) : std::nullopt}));
    return h;
}

PropertyPtr intValue(const char* name, qint64 value) {
    return std::make_shared<Property>(QString::fromLatin1(name), std::make_shared<IntValue>(value), QString(), QString());
}

PropertyPtr doubleValue(const char* name, double value) {
    return std::make_shared<Property>(QString::fromLatin1(name), std::make_shared<DoubleValue>(value), QString(), QString());
}

// Copies the points so whole paths can be compared in one EXPECT_EQ.
std::vector<QPointF> pathOf(const IndicatorDrawingCommandPath& path) { return path.points; }

TEST(BuiltInScripts, EveryBuiltInDeclaresItsPropertiesAndDrawsWithoutError) {
    const auto all = builtIns();
    // The count is pinned, so adding or removing a built-in shows up here.
    ASSERT_EQ(all.size(), 14u);
    // Waves of about sixty candles, so that every oscillator leaves its bands.
    std::vector<CandleStick> candles;
    // i runs from 199 down to 0 so candles are newest first, one minute apart; sin(i / 10) repeats
    // about every 63 candles and i % 3 adds a small ripple.
    for (int i = 199; i >= 0; --i) {
        const double close = 100 + 10 * std::sin(i / 10.0) + (i % 3);
        // Open is half a unit below the close, high one above and low one and a half below; volume
        // grows with i.
        candles.push_back({1'700'000'000'000 + qint64(i) * 60'000, false, close - 0.5, close, close + 1, close - 1.5, 10.0 + i});
    }
    for (const IndicatorPtr& indicator : all) {
        SCOPED_TRACE(indicator->name.toStdString());
        ASSERT_FALSE(indicator->code.isEmpty());
        EngineHarness h({indicator});
        h.initializeAll();
        EXPECT_FALSE(indicator->properties.empty());
        const std::optional<QString> key = indicator->needOwnSpace ? std::optional<QString>(indicator->key) : std::nullopt;
        // Indices 0 to 150 are run, and the extremes are then asked for at candle 150's time.
        h.run(candles, 0, 150, pane({.key = key}));
        EXPECT_TRUE(h.printed.isEmpty()) << h.printed.join('\n').toStdString();
        EXPECT_TRUE(h.logged.isEmpty()) << h.logged.join('\n').toStdString();
        EXPECT_FALSE(h.commands(key).empty());
        // The low starts at +infinity and the high at -infinity, so a finite pair means both seeds
        // were replaced.
        const auto [low, high] = h.engine->getExtremes(candles[150].time, key, std::numeric_limits<double>::infinity(),
                                                       -std::numeric_limits<double>::infinity());
        EXPECT_TRUE(std::isfinite(low) && std::isfinite(high)) << low << " " << high;
    }
}

// Bar 0 has no previous close, so true ranges start at bar 1 and the first sum of two ends at bar
// 2, giving three points at timeOf(2) to timeOf(4).
TEST(BuiltInScripts, ChoppinessOfTwoCandles) {
    EngineHarness h = runWith("Choppiness Index", {intValue("Length", 2)});
    const auto paths = h.commandsOf<IndicatorDrawingCommandPath>(builtIn(QStringLiteral("Choppiness Index"))->key);
    ASSERT_EQ(paths.size(), 1u);
    // True ranges 3, 4, 6, 4.5; sums of two over the highest high less the lowest low of two.
    const std::vector<double> expected = {100 * std::log2(7.0 / 5), 100 * std::log2(10.0 / 7), 100 * std::log2(10.5 / 5)};
    ASSERT_EQ(paths[0]->points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(paths[0]->points[i].y(), expected[i], 1e-9);
        EXPECT_EQ(paths[0]->points[i].x(), timeOf(int(i) + 2));
    }
}

// With ATR length 1 each bar's ATR is its true range. Bar 1's midpoint (12 + 9) / 2 = 10.5 gives
// bands 13.5 and 7.5. The lower bands of bars 2, 3 and 4 (9 - 4 = 5, 12 - 6 = 6, 11 - 4.5 = 6.5)
// all fall below 7.5, and the up path keeps 7.5.
TEST(BuiltInScripts, SuperTrendFlipsWhenACloseCrossesItsBand) {
    EngineHarness h = runWith("Super Trend", {intValue("ATR length", 1), doubleValue("Factor", 1)});
    const auto paths = h.commandsOf<IndicatorDrawingCommandPath>();
    // One path per trend run: the down run first, then the up run.
    ASSERT_EQ(paths.size(), 2u);
    // Down over bars 1 and 2 (bands 13.5 then 13), up from bar 3, whose close 13.5 crossed 13.
    EXPECT_EQ(pathOf(*paths[0]), (std::vector<QPointF>{{1.0 * timeOf(1), 13.5}, {1.0 * timeOf(2), 13}}));
    EXPECT_EQ(paths[0]->paintStyle.color, 0xffef5350u);
    EXPECT_EQ(pathOf(*paths[1]), (std::vector<QPointF>{{1.0 * timeOf(3), 7.5}, {1.0 * timeOf(4), 7.5}}));
    EXPECT_EQ(paths[1]->paintStyle.color, 0xff26a69au);
}

// With one bar each side, a pivot high must top both neighbours: bar 1 (12 over 10 and 11) and bar
// 3 (14 over 11 and 13). The only pivot low is bar 2 (7 under 9 and 10); bars 0 and 4 lack a
// neighbour on one side.
TEST(BuiltInScripts, PivotsMarkHighsAndLowsAboveAndBelowTheirNeighbours) {
    EngineHarness h = runWith("Pivots", {intValue("Left bars", 1), intValue("Right bars", 1)});
    const auto icons = h.commandsOf<IndicatorDrawingCommandIcon>();
    ASSERT_EQ(icons.size(), 3u);
    struct Mark {
        qint64 time;
        double price;
        qint64 codepoint;
    };
    // Highs come before lows in the commands, each kind with its own codepoint.
    const std::vector<Mark> expected = {{timeOf(1), 12, 0xe5c5}, {timeOf(3), 14, 0xe5c5}, {timeOf(2), 7, 0xe5c7}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(icons[i]->x, expected[i].time);
        EXPECT_EQ(icons[i]->y, expected[i].price);
        EXPECT_EQ(icons[i]->codepoint, expected[i].codepoint);
    }
    // One text per mark, giving that mark's price.
    const auto texts = h.commandsOf<IndicatorDrawingCommandTextAt>();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("12"));
    EXPECT_EQ(texts[2]->text, QStringLiteral("7"));
}

// A plain H or L has no earlier swing of its kind to compare with; bar 3's high of 14 tops bar 1's
// 12, hence HH.
TEST(BuiltInScripts, MarketStructureLabelsSwingsAgainstThePreviousOfTheirKind) {
    // With an index of one candle every rise is 100 and every fall 0: swings alternate.
    EngineHarness h = runWith("Market Structure - RSI", {intValue("RSI length", 1)});
    const auto texts = h.commandsOf<IndicatorDrawingCommandTextAt>();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("H"));
    EXPECT_EQ(texts[0]->y, 12);
    EXPECT_EQ(texts[1]->text, QStringLiteral("L"));
    EXPECT_EQ(texts[1]->y, 7);
    EXPECT_EQ(texts[2]->text, QStringLiteral("HH"));
    EXPECT_EQ(texts[2]->y, 14);
    // The second line starts at the low's time (bar 2) and ends at the higher high's price.
    const auto lines = h.commandsOf<IndicatorDrawingCommandLine>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->x1, timeOf(2));
    EXPECT_EQ(lines[1]->y2, 14);
}

}  // namespace
}  // namespace zt
