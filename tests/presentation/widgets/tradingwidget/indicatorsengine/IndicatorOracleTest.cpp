/*
 * Checks the built-in indicators against reference values from the npm technicalindicators
 * package. Once per suite, the 300-candle fixture is sent oldest first as JSON to a Node script,
 * and the parsed output is kept in static state shared by every test. Each test runs one indicator
 * through an EngineHarness over all candles. It then takes the y of each drawn path point, or the
 * histogram highs, and compares them one by one with the matching reference array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "IndicatorsEngineTestSupport.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

using test::builtIn;
using test::candleFixture;
using test::EngineHarness;
using test::pane;

// The reference values of the npm package technicalindicators over the candles (oldest first).
const char* kOracleScript = R"JS(
const t = require('technicalindicators');
let text = '';
process.stdin.on('data', (d) => { text += d; });
process.stdin.on('end', () => {
  const c = JSON.parse(text);
  const values = c.close;
  const gains = t.AverageGain.calculate({ period: 14, values });
  const losses = t.AverageLoss.calculate({ period: 14, values });
  const rsi = gains.map((g, i) => { const l = losses[i]; return l === 0 ? 100 : g === 0 ? 0 : 100 - 100 / (1 + g / l); });
  const macd = t.MACD.calculate({ values, fastPeriod: 12, slowPeriod: 26, signalPeriod: 9,
                                  SimpleMAOscillator: false, SimpleMASignal: false });
  const bb = t.BollingerBands.calculate({ period: 20, values, stdDev: 2 });
  const out = {
    sma: t.SMA.calculate({ period: 20, values }),
    ema: t.EMA.calculate({ period: 20, values }),
    wma: t.WMA.calculate({ period: 20, values }),
    rma: t.WEMA.calculate({ period: 14, values }),
    rsi,
    rsiRounded: t.RSI.calculate({ period: 14, values }),
    macd: macd.map((m) => m.MACD),
    signal: macd.filter((m) => m.signal !== undefined).map((m) => m.signal),
    histogram: macd.filter((m) => m.histogram !== undefined).map((m) => m.histogram),
    stdev: t.SD.calculate({ period: 20, values }),
    atr: t.ATR.calculate({ period: 14, high: c.high, low: c.low, close: c.close }),
    bbMiddle: bb.map((b) => b.middle),
    bbUpper: bb.map((b) => b.upper),
    bbLower: bb.map((b) => b.lower),
  };
  process.stdout.write(JSON.stringify(out));
});
)JS";

class IndicatorOracle : public ::testing::Test {
protected:
    // Runs once before any test, so every test reads the same candles_ and reference_.
    static void SetUpTestSuite() {
        candles_ = candleFixture(300);
        Json input{{"close", Json::array()}, {"high", Json::array()}, {"low", Json::array()}};
        // Walks backwards because candles_ holds the newest candle first, while the script expects
        // the oldest first.
        for (auto it = candles_.rbegin(); it != candles_.rend(); ++it) {
            input["close"].push_back(it->close);
            input["high"].push_back(it->high);
            input["low"].push_back(it->low);
        }
        const QByteArray out = test::runNode({QStringLiteral("-e"), QString::fromLatin1(kOracleScript)},
                                             QByteArray::fromStdString(input.dump()));
        // Parsing without exceptions turns bad or empty Node output into a discarded value.
        // expectAgrees then fails on its is_object check instead of the suite crashing here.
        reference_ = Json::parse(out.toStdString(), nullptr, false);
    }

    // What one built-in draws over the 300 candles, shown whole.
    static EngineHarness run(const char* name) {
        const IndicatorPtr indicator = builtIn(QString::fromLatin1(name));
        EngineHarness h({indicator});
        h.initializeAll();
        // Indicators that need their own space draw into a pane keyed by their key; the others get
        // a pane with no key.
        h.run(candles_, 0, qint64(candles_.size()) - 1,
              pane({.key = indicator->needOwnSpace ? std::optional<QString>(indicator->key) : std::nullopt}));
        return h;
    }

    // Keeps only the y values, in point order; the x (time) of each point is dropped.
    static std::vector<double> values(const IndicatorDrawingCommandPath& path) {
        std::vector<double> out;
        for (const QPointF& p : path.points) out.push_back(p.y());
        return out;
    }

    // Sizes must match exactly, so the warm-up length must equal the package's. By default the
    // error is relative, |ours - expected| / max(|expected|, 1e-300), and the floor avoids
    // dividing by zero when expected is 0. For example, expected 50 and ours 50.00000001 gives
    // 2e-10, which passes at 1e-9. With relative false, the tolerance is an absolute difference.
    static void expectAgrees(const std::vector<double>& ours, const char* key, double tolerance = 1e-9,
                             bool relative = true) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(reference_.is_object());
        const Json& theirs = reference_[key];
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_FALSE(ours.empty());
        for (size_t i = 0; i < ours.size(); ++i) {
            const double expected = theirs[i].get<double>();
            const double scale = relative ? std::max(std::abs(expected), 1e-300) : 1.0;
            ASSERT_LE(std::abs(ours[i] - expected) / scale, tolerance) << "at " << i << ": " << ours[i] << " vs " << expected;
        }
    }

    static std::vector<CandleStick> candles_;
    static Json reference_;
};

// Out-of-class definitions of the shared statics, filled in by SetUpTestSuite.
std::vector<CandleStick> IndicatorOracle::candles_;
Json IndicatorOracle::reference_;

TEST_F(IndicatorOracle, MovingAveragesDrawThePackagesValues) {
    // The std::map is keyed by const char*, so it orders by pointer address, not by name; each
    // case is independent, so the order does not matter.
    const std::map<const char*, const char*> cases = {{"SMA - Simple Moving Average", "sma"},
                                                      {"EMA - Exponential Moving Average", "ema"},
                                                      {"WMA - Weighted Moving Average", "wma"},
                                                      {"RMA - Relative Moving Average", "rma"},
                                                      {"Standard Deviation", "stdev"},
                                                      {"Average True Range", "atr"}};
    for (const auto& [name, key] : cases) {
        EngineHarness h = run(name);
        // Looks in the same pane that run chose, by calling builtIn again to read needOwnSpace and
        // key.
        const auto paths = h.commandsOf<IndicatorDrawingCommandPath>(
            builtIn(QString::fromLatin1(name))->needOwnSpace ? builtIn(QString::fromLatin1(name))->key
                                                               : std::optional<QString>{});
        ASSERT_EQ(paths.size(), 1u) << name;
        expectAgrees(values(*paths[0]), key);
        // Each value stands at the time of its candle: the last at the newest candle.
        EXPECT_EQ(paths[0]->points.back().x(), double(candles_.front().time));
    }
}

TEST_F(IndicatorOracle, RsiAgreesWithThePackagesAveragesAndItsRoundedIndex) {
    const IndicatorPtr rsi = builtIn(QStringLiteral("RSI - Relative Strength Index"));
    EngineHarness h({rsi});
    h.initializeAll();
    h.run(candles_, 0, qint64(candles_.size()) - 1, pane({.key = rsi->key}));
    const auto paths = h.commandsOf<IndicatorDrawingCommandPath>(rsi->key);
    ASSERT_EQ(paths.size(), 1u);
    // First compares against an RSI rebuilt from the package's unrounded averages, where zero loss
    // gives 100 and zero gain gives 0. Then it compares with an absolute bound of half a hundredth
    // plus 1e-9; for example, 63.4567 against 63.46 differs by 0.0033 and passes.
    expectAgrees(values(*paths[0]), "rsi");
    // The package's own index is rounded to two decimals.
    expectAgrees(values(*paths[0]), "rsiRounded", 0.005 + 1e-9, false);
}

TEST_F(IndicatorOracle, MacdDrawsItsThreeLines) {
    const IndicatorPtr macd = builtIn(QStringLiteral("MACD - Moving Average Convergence / Divergence"));
    EngineHarness h({macd});
    h.initializeAll();
    h.run(candles_, 0, qint64(candles_.size()) - 1, pane({.key = macd->key}));
    const auto paths = h.commandsOf<IndicatorDrawingCommandPath>(macd->key);
    const auto bars = h.commandsOf<IndicatorDrawingCommandHistogram>(macd->key);
    // The paths are matched by order: the MACD line first, then the signal. The reference signal
    // and histogram drop the package's leading undefined entries, so our series must start at the
    // same candle.
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_EQ(bars.size(), 1u);
    expectAgrees(values(*paths[0]), "macd");
    expectAgrees(values(*paths[1]), "signal");
    expectAgrees(bars[0]->highs, "histogram");
}

TEST_F(IndicatorOracle, BollingerBandsDrawTheBasisAndBothBands) {
    EngineHarness h = run("Bollinger Bands");
    // The paths are matched by order as basis, upper and lower band; a single fill command must
    // also be drawn.
    const auto paths = h.commandsOf<IndicatorDrawingCommandPath>();
    ASSERT_EQ(paths.size(), 3u);
    expectAgrees(values(*paths[0]), "bbMiddle");
    expectAgrees(values(*paths[1]), "bbUpper");
    expectAgrees(values(*paths[2]), "bbLower");
    EXPECT_EQ(h.commandsOf<IndicatorDrawingCommandFill>().size(), 1u);
}

}  // namespace
}  // namespace zt
