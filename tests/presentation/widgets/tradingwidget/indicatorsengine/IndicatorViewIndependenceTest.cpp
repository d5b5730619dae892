/*
 * Checks that the value an indicator shows at one bar stays the same at every zoom and scroll, and
 * matches the value computed over the whole candle history. Helpers compute reference values from
 * the closes, oldest first: a simple average, Wilder's index, and exponential averages for the
 * MACD line and its signal. valueAt reads a pane's path point at the bar's time. The test runs one
 * engine through every view in turn and a fresh engine for each view, and compares each shown
 * value within 1e-9.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "IndicatorsEngineTestSupport.h"
#include "models/addin/dynamic/PropertyValues.h"

namespace zt {
namespace {

using test::builtIn;
using test::candleFixture;
using test::EngineHarness;
using test::pane;

// The closes of the candles, oldest first.
std::vector<double> closesOf(const std::vector<CandleStick>& newestFirst) {
    std::vector<double> out;
    // Candles arrive newest first, so reverse iteration yields oldest first, matching the indexing
    // of the reference helpers.
    for (auto c = newestFirst.rbegin(); c != newestFirst.rend(); ++c) out.push_back(c->close);
    return out;
}

// Textbook averages over the whole series, each started from the simple average of its first
// `period` values.
std::vector<double> emaOf(const std::vector<double>& values, int period) {
    // Indices before the first full period stay NaN, so a MACD line built from two averages is NaN
    // until the slower one starts.
    std::vector<double> out(values.size(), std::nan(""));
    size_t start = 0;
    while (start < values.size() && std::isnan(values[start])) ++start;
    // Fewer than `period` non-NaN values leaves the whole result NaN.
    if (start + period > values.size()) return out;
    double sum = 0;
    for (size_t i = start; i < start + period; ++i) sum += values[i];
    double prev = sum / period;
    out[start + period - 1] = prev;
    const double alpha = 2.0 / (period + 1);
    // For period 12, alpha is 2/13; each value moves that fraction of the way from the previous
    // average toward the new close.
    for (size_t i = start + period; i < values.size(); ++i) out[i] = prev = prev + alpha * (values[i] - prev);
    return out;
}

double smaAt(const std::vector<double>& values, size_t at, int period) {
    double sum = 0;
    // Needs at >= period - 1: at 439 with period 200 it sums indices 240 to 439.
    for (size_t i = at + 1 - period; i <= at; ++i) sum += values[i];
    return sum / period;
}

// Wilder's index: the first averages are plain ones over the first `period` changes.
double rsiAt(const std::vector<double>& values, size_t at, int period) {
    double gain = 0, loss = 0;
    for (int i = 1; i <= period; ++i) {
        const double change = values[i] - values[i - 1];
        (change > 0 ? gain : loss) += std::abs(change);
    }
    gain /= period;
    loss /= period;
    // Each later change is folded in with Wilder's smoothing, weighting the old average by (period
    // - 1)/period.
    for (size_t i = period + 1; i <= at; ++i) {
        const double change = values[i] - values[i - 1];
        gain = (gain * (period - 1) + std::max(change, 0.0)) / period;
        loss = (loss * (period - 1) + std::max(-change, 0.0)) / period;
    }
    return 100 - 100 / (1 + gain / loss);
}

// The value a line of the pane shows at the time, if it shows one there.
std::optional<double> valueAt(EngineHarness& h, const std::optional<QString>& key, size_t line, qint64 time) {
    const auto paths = h.commandsOf<IndicatorDrawingCommandPath>(key);
    if (line >= paths.size()) return std::nullopt;
    // The path's x holds the bar time, so the point is matched by truncating x to an integer time.
    for (const QPointF& p : paths[line]->points)
        if (qint64(p.x()) == time) return p.y();
    return std::nullopt;
}

struct View {
    const char* name;
    qint64 from, to;  // newest shown, one past the oldest shown
    double candleWidth;
};

TEST(IndicatorViewIndependence, ValuesAtABarAreTheSameAtEveryZoomAndScrollAndFollowTheWholeHistory) {
    auto sma = builtIn(QStringLiteral("SMA - Simple Moving Average"));
    auto rsi = builtIn(QStringLiteral("RSI - Relative Strength Index"));
    auto macd = builtIn(QStringLiteral("MACD - Moving Average Convergence / Divergence"));
    ASSERT_TRUE(sma && rsi && macd);
    IndicatorsContext context = test::contextOf({sma, rsi, macd});
    // Adds a Length of 200 to the first context, the simple average's, so the bar needs 200
    // earlier closes.
    context.contexts[0]->properties.push_back(
        std::make_shared<Property>(QStringLiteral("Length"), std::make_shared<IntValue>(200), QString(), QString()));
    // An indicator without its own space draws on the main pane, which is keyed by no key at all.
    const std::optional<QString> rsiPane = rsi->needOwnSpace ? std::optional<QString>(rsi->key) : std::nullopt;
    const std::optional<QString> macdPane = macd->needOwnSpace ? std::optional<QString>(macd->key) : std::nullopt;

    const auto candles = candleFixture(600);
    const size_t bar = 160;  // newest first; shown in every view below
    // The same bar in oldest-first order: 600 - 1 - 160 = 439.
    const size_t oldestFirst = candles.size() - 1 - bar;
    const qint64 time = candles[bar].time;

    const std::vector<double> closes = closesOf(candles);
    const std::vector<double> fast = emaOf(closes, 12), slow = emaOf(closes, 26);
    std::vector<double> macdLine(closes.size());
    for (size_t i = 0; i < closes.size(); ++i) macdLine[i] = fast[i] - slow[i];
    // The signal skips the MACD line's leading NaNs: the line starts at index 25, so the first
    // signal lands at 33.
    const std::vector<double> signal = emaOf(macdLine, 9);
    const double expectedSma = smaAt(closes, oldestFirst, 200);
    const double expectedRsi = rsiAt(closes, oldestFirst, 14);

    const View views[] = {
        {"zoomed in", 140, 190, 16},    {"as opened", 110, 210, 8},       {"zoomed out", 0, 300, 2},
        {"scrolled back", 150, 250, 8}, {"scrolled further", 120, 220, 8},
    };
    // One engine that follows the trader's moves, and one fresh engine for each view.
    auto prepare = [&](EngineHarness& h) { h.engine->initialize(context); };
    EngineHarness following({sma, rsi, macd});
    prepare(following);
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        EngineHarness fresh({sma, rsi, macd});
        prepare(fresh);
        // The following engine keeps what earlier views left behind; the fresh one does not; both
        // must show the same values.
        for (EngineHarness* h : {&following, &fresh}) {
            // The left edge is the oldest shown candle: for "as opened", to = 210 gives
            // candles[209].
            const qint64 left = candles[size_t(view.to - 1)].time;
            // Each pane is run separately; an hourly bar spans 3,600,000 ms, so a width of 8 gives
            // 450,000 ms per pixel.
            for (const std::optional<QString>& key : {std::optional<QString>{}, rsiPane, macdPane})
                h->run(candles, view.from, view.to,
                       pane({.leftTime = left, .msPerPixel = 3'600'000 / view.candleWidth, .candleWidth = view.candleWidth,
                             .key = key}));
            const auto shownSma = valueAt(*h, std::nullopt, 0, time);
            const auto shownRsi = valueAt(*h, rsiPane, 0, time);
            const auto shownMacd = valueAt(*h, macdPane, 0, time);
            const auto shownSignal = valueAt(*h, macdPane, 1, time);
            ASSERT_TRUE(shownSma && shownRsi && shownMacd && shownSignal);
            EXPECT_NEAR(*shownSma, expectedSma, 1e-9);
            EXPECT_NEAR(*shownRsi, expectedRsi, 1e-9);
            EXPECT_NEAR(*shownMacd, macdLine[oldestFirst], 1e-9);
            EXPECT_NEAR(*shownSignal, signal[oldestFirst], 1e-9);
        }
    }
}

}  // namespace
}  // namespace zt
