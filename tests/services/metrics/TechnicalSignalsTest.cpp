/*
 * Pins the figures and signals of single TechnicalCalculator operations on small hand-built
 * series, with a daily timeframe and English texts, together with the fewest bars each needs. Bar
 * lists are written oldest first and handed to newestFirst or barsOfCloses, which give the
 * newest-first order the calculator reads. Because of this, bars.back() is the newest bar and
 * erasing bars.begin() drops the oldest. Expected numbers are traced by hand in the comments.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MetricFixtures.h"
#include "l10n/AppLocalizations.h"
#include "services/metrics/TechnicalCalculator.h"

namespace zt {
namespace {

using test::Bar;
using test::barsOfCloses;
using test::newestFirst;

// Takes the bars by value and moves them into the calculator.
TechnicalCalculator technicalCalculatorOf(std::vector<CandleStick> bars) {
    return TechnicalCalculator(std::move(bars), QStringLiteral("InstrumentTimeframe.d1"), AppLocalizations::english());
}

const TechnicalMetric& technicalMetricNamed(const std::vector<TechnicalMetric>& metrics, const char* id) {
    // Returned with a NaN value after a failure is recorded, so a missing id fails the test while
    // the caller still gets a valid reference.
    static const TechnicalMetric missing(QString(), QString(), NAN, std::nullopt, TechnicalCategory::trend, {});
    for (const auto& m : metrics)
        if (m.id() == id) return m;
    ADD_FAILURE() << "no metric " << id;
    return missing;
}

void expectSignal(const TechnicalMetric& metric, SignalType type, double strength) {
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(metric.signal().has_value()) << metric.id().toStdString();
    EXPECT_EQ(metric.signal()->type(), type) << metric.id().toStdString();
    EXPECT_NEAR(metric.signal()->strength(), strength, 1e-9) << metric.id().toStdString();
}

// Ten closes with mean 100, the newest c0.
std::vector<CandleStick> smaBars(double c0) {
    // Eight closes of 100 between 200 − c0 (oldest) and c0 (newest): (200 − c0) + 800 + c0 = 1000,
    // so the mean is 100 for any c0.
    std::vector<double> closes(8, 100.0);
    closes.insert(closes.begin(), 200 - c0);
    closes.push_back(c0);
    return barsOfCloses(closes);
}

// The expected strengths fit |d| / 2 for a distance d of up to 2 % and (|d| − 2) / 4 beyond it,
// capped at 1. For example, 101 gives 0.5, 97 gives (3 − 2) / 4 = 0.25, and 90 gives 2, capped to
// 1. A close exactly at the mean sells.
TEST(TechnicalSignalsTest, MovingAverageSignalFollowsTheDistanceFromTheMean) {
    const struct {
        double close;
        SignalType type;
        double strength;
    } cases[] = {
        {102, SignalType::buy, 1},            // 2 % above: the gentle rule at its top
        {102.01, SignalType::buy, 0.0025},    // past 2 %: the steep rule from 0
        {100, SignalType::sell, 0},           // at the mean
        {101, SignalType::buy, 0.5},
        {97, SignalType::sell, 0.25},
        {90, SignalType::sell, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        const auto metrics = technicalCalculatorOf(smaBars(c.close)).calculateMovingAverages();
        ASSERT_EQ(metrics.size(), 1u);
        EXPECT_EQ(metrics[0].id(), "SMA10");
        // SMA10 over exactly ten closes is their mean, 100, whatever the newest close.
        EXPECT_NEAR(metrics[0].value(), 100, 1e-12);
        expectSignal(metrics[0], c.type, c.strength);
    }
}

// Fifteen closes from 14 changes: `ups` rises of `up` then falls of `down`.
std::vector<CandleStick> rsiBars(int ups, double up, double down) {
    // Oldest close 100, then 14 steps: the first `ups` rise, the rest fall.
    std::vector<double> closes{100};
    for (int i = 0; i < 14; ++i) closes.push_back(closes.back() + (i < ups ? up : -down));
    return barsOfCloses(closes);
}

// For RS 3, seven rises of 3 and seven falls of 1 give a mean gain of 21 / 14 = 1.5 and a mean
// loss of 0.5, so RSI = 100 − 100 / (1 + 3) = 75.
TEST(TechnicalSignalsTest, RsiFromPlainMeansOfGainsAndLosses) {
    const struct {
        const char* name;
        std::vector<CandleStick> bars;
        double rsi;
        SignalType type;
        double strength;
    } cases[] = {
        {"only gains", rsiBars(14, 1, 0), 100, SignalType::sell, 1},
        {"no change", rsiBars(0, 0, 0), 50, SignalType::neutral, 0},
        {"balanced", rsiBars(7, 1, 1), 50, SignalType::buy, 0},
        {"RS 3", rsiBars(7, 3, 1), 75, SignalType::sell, 5.0 / 30},
        {"RS 1.5", rsiBars(7, 3, 2), 60, SignalType::sell, 0.25},
        {"RS 2/3", rsiBars(7, 2, 3), 40, SignalType::buy, 0.25},
        {"RS 1/3", rsiBars(7, 1, 3), 25, SignalType::buy, 5.0 / 30},
        {"only losses", rsiBars(0, 0, 1), 0, SignalType::buy, 1},
    };
    // No change and balanced gains and losses both give 50, but only the flat series is neutral;
    // balanced buys at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto metrics = technicalCalculatorOf(c.bars).calculateRSI();
        ASSERT_EQ(metrics.size(), 1u);
        EXPECT_NEAR(metrics[0].value(), c.rsi, 1e-9);
        expectSignal(metrics[0], c.type, c.strength);
    }
    // Fourteen bars give 13 changes, one too few.
    EXPECT_TRUE(technicalCalculatorOf(test::randomWalk(14, 3)).calculateRSI().empty());
}

TEST(TechnicalSignalsTest, StochasticAndWilliamsReadTheSameZoneInOppositeSenses) {
    // The oldest bar spans 0 to 100 and the newest closes at 85. Over 14 bars, %K = (85 − 0) /
    // (100 − 0) × 100 = 85 and %R = −(100 − 85) / 100 × 100 = −15.
    std::vector<Bar> bars{{100, 0, 50}};
    for (int i = 0; i < 12; ++i) bars.push_back({90, 10, 50});
    bars.push_back({90, 10, 85});
    const auto calculator = technicalCalculatorOf(newestFirst(bars));
    const auto k = calculator.calculateStochastics();
    const auto r = calculator.calculateWilliamsR();
    ASSERT_EQ(k.size(), 1u);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(k[0].value(), 85, 1e-12);
    // At the same position Stochastic buys and Williams %R sells, each at strength 0.85.
    expectSignal(k[0], SignalType::buy, 0.85);
    EXPECT_NEAR(r[0].value(), -15, 1e-12);
    expectSignal(r[0], SignalType::sell, 0.85);
    // Thirteen bars are too few.
    bars.erase(bars.begin());
    EXPECT_TRUE(technicalCalculatorOf(newestFirst(bars)).calculateStochastics().empty());
}

TEST(TechnicalSignalsTest, MomentumComparesTheNewestBarWithTheFourteenthBefore) {
    const struct {
        double close;
        SignalType type;
        double strength;
    } cases[] = {{110, SignalType::buy, 1}, {102, SignalType::buy, 0.2}, {101, SignalType::neutral, 0.1},
                 {98, SignalType::sell, 0.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        // Fifteen closes: oldest 100, then 50 to 62, then the case's close, so the value is the
        // newest close minus the oldest.
        std::vector<double> closes{100};
        for (int i = 0; i < 13; ++i) closes.push_back(50 + i);
        closes.push_back(c.close);
        const auto metrics = technicalCalculatorOf(barsOfCloses(closes)).calculateMomentum();
        ASSERT_EQ(metrics.size(), 1u);
        EXPECT_NEAR(metrics[0].value(), c.close - 100, 1e-9);
        // Expected strengths are |change| / 10 capped at 1; a change of 1 stays neutral while 2
        // already signals.
        expectSignal(metrics[0], c.type, c.strength);
        // Dropping the oldest leaves 14 closes, one short.
        closes.erase(closes.begin());
        EXPECT_TRUE(technicalCalculatorOf(barsOfCloses(closes)).calculateMomentum().empty());
    }
}

TEST(TechnicalSignalsTest, IchimokuKijunNeutralWhereTheBaseLineBuys) {
    // Bars 0 to 25 span 90..110, the older ones 90..130: T = K = 100, A = 100, B = 110.
    std::vector<Bar> bars(26, Bar{130, 90, 100});
    for (int i = 0; i < 26; ++i) bars.push_back({110, 90, 100});
    const auto atBase = technicalCalculatorOf(newestFirst(bars)).calculate();
    expectSignal(technicalMetricNamed(atBase, "Ichimoku Kijun-sen"), SignalType::neutral, 0);
    // Kijun-sen and the base line share K = 100 but read a close equal to it differently: neutral
    // against buy at 0.
    expectSignal(technicalMetricNamed(atBase, "Ichimoku Base Line"), SignalType::buy, 0);
    expectSignal(technicalMetricNamed(atBase, "Ichimoku Tenkan-Kijun Signal"), SignalType::neutral, 0);
    EXPECT_EQ(technicalMetricNamed(atBase, "Ichimoku Senkou Span B").value(), 110);
    // A close at the bottom of the cloud is neutral, its strength measured from the top (10 / 3, clamped).
    expectSignal(technicalMetricNamed(atBase, "Ichimoku Price-Cloud Signal"), SignalType::neutral, 1);
    // The newest close moves to 109, inside the cloud between A = 100 and B = 110.
    bars.back().close = 109;
    const auto inCloud = technicalCalculatorOf(newestFirst(bars)).calculate();
    EXPECT_EQ(technicalMetricNamed(inCloud, "Ichimoku Price-Cloud Signal").value(), -1);
    // The strength is 1 / (109 × 0.03): the distance of 1 from the close to the cloud's top over 3
    // % of the close.
    expectSignal(technicalMetricNamed(inCloud, "Ichimoku Price-Cloud Signal"), SignalType::neutral, 1 / (109 * 0.03));
    // Kijun-sen, still 100, now buys at full strength below the close of 109.
    expectSignal(technicalMetricNamed(inCloud, "Ichimoku Kijun-sen"), SignalType::buy, 1);
}

// Forward from the oldest of the ten newest bars; a low under the level turns it, and the level
// stays out of the two previous bars' range.
TEST(TechnicalSignalsTest, ParabolicSarRunsForwardAndTurns) {
    // Three rising bars, then three with falling lows, oldest first; each case keeps the oldest
    // count bars.
    const std::vector<Bar> bars{{10, 9, 9.5}, {11, 10, 10.5}, {12, 11, 11.5}, {9, 5, 6}, {8, 4, 5}, {7, 3, 4}};
    const struct {
        int count;
        double sar;
    } cases[] = {{2, 9}, {3, 9}, {4, 12}, {5, 12}, {6, 11.68}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const auto metrics =
            technicalCalculatorOf(newestFirst({bars.begin(), bars.begin() + c.count})).calculateParabolicSAR();
        ASSERT_EQ(metrics.size(), 1u);
        EXPECT_NEAR(metrics[0].value(), c.sar, 1e-12);
        // The SAR comes as a figure only, never with a signal.
        EXPECT_FALSE(metrics[0].signal().has_value());
    }
    // One bar is too few for any SAR.
    EXPECT_TRUE(technicalCalculatorOf(newestFirst({bars[0]})).calculateParabolicSAR().empty());
    // Bars older than the ten newest are not read.
    auto longer = test::randomWalk(30, 4);
    const double sar = technicalCalculatorOf(longer).calculateParabolicSAR()[0].value();
    // Indexes 10 and 15 lie past the ten newest bars, so these extreme values must leave the
    // result unchanged.
    longer[10].low = 1;
    longer[15].high = 1000;
    EXPECT_EQ(technicalCalculatorOf(longer).calculateParabolicSAR()[0].value(), sar);
}

// Each bar rises by 1 within a range of 10: S+ / STR = 14 / 140.
TEST(TechnicalSignalsTest, DirectionalIndicatorsArePercentagesOfTheTrueRange) {
    std::vector<Bar> bars;
    // Highs and lows both rise by 1 each step, so every step gives +DM 1, −DM 0 and a true range
    // of 10.
    for (int i = 0; i < 15; ++i) bars.push_back({110.0 + i, 100.0 + i, 105.0 + i});
    const auto calculator = technicalCalculatorOf(newestFirst(bars));
    const auto di = calculator.directionalIndicators();
    EXPECT_NEAR(di.plus, 10, 1e-12);
    EXPECT_EQ(di.minus, 0);
    const auto dmi = calculator.calculateDMI();
    ASSERT_EQ(dmi.size(), 1u);
    // DMI reads +DI − −DI = 10 and buys at 10 / 40 = 0.25. With −DI at 0, DX and so ADX is 100.
    EXPECT_NEAR(dmi[0].value(), 10, 1e-12);
    expectSignal(dmi[0], SignalType::buy, 0.25);
    const auto adx = calculator.calculateADX();
    ASSERT_EQ(adx.size(), 1u);
    EXPECT_NEAR(adx[0].value(), 100, 1e-12);
    expectSignal(adx[0], SignalType::buy, 1);
}

// Half-ranges of 14 (16 for two bars) around a centre that moves 5 bars up and 3 down:
// S+ = 5, S- = 3, STR = 400, so DX is 25 exactly.
TEST(TechnicalSignalsTest, AdxOfTwentyFiveIsNeutral) {
    std::vector<Bar> bars;
    double centre = 100;
    auto push = [&](double move, double halfRange) {
        centre += move;
        bars.push_back({centre + halfRange, centre - halfRange, centre});
    };
    push(0, 14);
    for (int i = 0; i < 5; ++i) push(1, 14);
    for (int i = 0; i < 3; ++i) push(-1, 14);
    // The two wider bars move the high up and the low down by 2 at once, and the next bar narrows
    // both back. Neither move counts, which keeps S+ at 5 and S− at 3.
    push(0, 16);
    push(0, 16);
    for (int i = 0; i < 4; ++i) push(0, 14);
    ASSERT_EQ(bars.size(), 15u);
    // True ranges are 12 × 28 + 2 × 32 = 400, so +DI is 1.25, −DI is 0.75 and DX = 0.5 / 2 × 100 =
    // 25.
    const auto calculator = technicalCalculatorOf(newestFirst(bars));
    const auto adx = calculator.calculateADX();
    ASSERT_EQ(adx.size(), 1u);
    EXPECT_EQ(adx[0].value(), 25);
    // An ADX of exactly 25 is neutral. DMI's gap of 0.5 gives 0.5 / 40, the same scale as the 10 /
    // 40 above.
    expectSignal(adx[0], SignalType::neutral, 0);
    expectSignal(calculator.calculateDMI()[0], SignalType::neutral, 0.5 / 40);
    bars.erase(bars.begin());
    EXPECT_TRUE(technicalCalculatorOf(newestFirst(bars)).calculateADX().empty());
}

TEST(TechnicalSignalsTest, AtrIsTheMeanTrueRangeOfFourteenBars) {
    std::vector<Bar> bars(15, Bar{101, 99, 100});
    bars[0] = {150, 50, 100};  // the fifteenth bar only gives its close
    const auto atr = technicalCalculatorOf(newestFirst(bars)).calculateATR();
    ASSERT_EQ(atr.size(), 1u);
    // Fourteen true ranges of 2: the wide oldest bar counts only through its close of 100, which
    // the next bar's range already covers.
    EXPECT_EQ(atr[0].value(), 2);
    expectSignal(atr[0], SignalType::neutral, 0.2);
    bars.erase(bars.begin());
    // Fourteen bars are one short.
    EXPECT_TRUE(technicalCalculatorOf(newestFirst(bars)).calculateATR().empty());
}

TEST(TechnicalSignalsTest, VolumeMetricsNeedTwentyBarsWithVolume) {
    // The expected CMF takes 1000 as the volume of a bar given none.
    std::vector<Bar> bars(20, Bar{101, 99, 100});
    bars[3] = {100, 100, 100, 0.0};     // no range and no volume: counts for nothing
    bars[4] = {100, 100, 100, 5000.0};  // no range: multiplier 0, volume counted
    // The newest bar closes at 100.5 in 99..101, a multiplier of (1.5 − 0.5) / 2 = 0.5. The others
    // close mid-range at 0, so the flow is 0.5 × 1000 over 18 × 1000 + 5000.
    bars.back() = {101, 99, 100.5};
    const auto calculator = technicalCalculatorOf(newestFirst(bars));
    const auto cmf = calculator.calculateCMF();
    ASSERT_EQ(cmf.size(), 1u);
    EXPECT_NEAR(cmf[0].value(), 0.5 * 1000 / (18 * 1000 + 5000), 1e-12);
    EXPECT_EQ(cmf[0].signal()->type(), SignalType::neutral);
    ASSERT_EQ(calculator.calculateVWAP().size(), 1u);

    // With no volume at all, both volume metrics are left out rather than computed.
    for (auto& b : bars) b.volume = std::nullopt;
    const auto noVolume = technicalCalculatorOf(newestFirst(bars));
    EXPECT_TRUE(noVolume.calculateCMF().empty());
    EXPECT_TRUE(noVolume.calculateVWAP().empty());
    // Nineteen bars are one short for either volume metric.
    const std::vector<Bar> nineteen(19, Bar{101, 99, 100});
    EXPECT_TRUE(technicalCalculatorOf(newestFirst(nineteen)).calculateCMF().empty());
    EXPECT_TRUE(technicalCalculatorOf(newestFirst(nineteen)).calculateVWAP().empty());
}

// Levels follow P = (H + L + C) / 3, R1 = 2P − L and S1 = 2P − H: (110 + 90 + 106) / 3 = 102, 204
// − 90 = 114 and 204 − 110 = 94.
TEST(TechnicalSignalsTest, PivotPointsFromTheNewestBar) {
    const struct {
        Bar bar;
        double p, r1, s1;
        SignalType type;
        double strength;
    } cases[] = {
        {{110, 90, 106}, 102, 114, 94, SignalType::neutral, 0},
        {{100, 99.5, 100}, 299.5 / 3, 2 * 299.5 / 3 - 99.5, 2 * 299.5 / 3 - 100, SignalType::sell, 2.0 / 3},
        {{101, 100, 100}, 301.0 / 3, 2 * 301.0 / 3 - 100, 2 * 301.0 / 3 - 101, SignalType::buy, 1.0 / 3},
        {{50, 50, 50}, 50, 50, 50, SignalType::neutral, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        // The older {1, 1, 1} bar is ignored; only the newest bar sets the levels, and a bar with
        // no range puts all three at 50, neutral.
        const auto metrics = technicalCalculatorOf(newestFirst({{1, 1, 1}, c.bar})).calculatePivotPoints();
        ASSERT_EQ(metrics.size(), 3u);
        EXPECT_NEAR(metrics[0].value(), c.p, 1e-12);
        EXPECT_NEAR(metrics[1].value(), c.r1, 1e-12);
        EXPECT_NEAR(metrics[2].value(), c.s1, 1e-12);
        expectSignal(metrics[0], c.type, c.strength);
        // Resistance and support come as figures only.
        EXPECT_FALSE(metrics[1].signal().has_value());
        EXPECT_FALSE(metrics[2].signal().has_value());
    }
}

TEST(TechnicalSignalsTest, UltimateOscillatorNeedsFullWindowsAndSkipsRangelessOnes) {
    // The 7 newest bars have no range: their window adds 0; the others read 0.5 each.
    std::vector<Bar> bars(22, Bar{101, 99, 100});
    for (int i = 0; i < 7; ++i) bars.push_back({100, 100, 100});
    const auto uo = technicalCalculatorOf(newestFirst(bars)).calculateUltimateOscillator();
    ASSERT_EQ(uo.size(), 1u);
    // avg(7) = 0; avg(14) = 7 / 14; avg(28) = 21 / 42.
    EXPECT_NEAR(uo[0].value(), (2 * 0.5 + 0.5) / 7 * 100, 1e-9);
    expectSignal(uo[0], SignalType::buy, (2 * 0.5 + 0.5) / 7);
    bars.erase(bars.begin());
    // Twenty-eight bars are too few.
    EXPECT_TRUE(technicalCalculatorOf(newestFirst(bars)).calculateUltimateOscillator().empty());
}

TEST(TechnicalSignalsTest, MacdNeedsSixtySevenBarsAndAFlatHistogramSells) {
    const std::vector<double> flat(67, 100.0);
    // Flat closes give a histogram of 0. The first metric sells at strength 0, and the second
    // carries no signal.
    const auto macd = technicalCalculatorOf(barsOfCloses(flat)).calculateMACD();
    ASSERT_EQ(macd.size(), 3u);
    EXPECT_EQ(macd[2].value(), 0);
    expectSignal(macd[0], SignalType::sell, 0);
    EXPECT_FALSE(macd[1].signal().has_value());
    // Sixty-six bars are one short.
    EXPECT_TRUE(technicalCalculatorOf(barsOfCloses({flat.begin(), flat.end() - 1})).calculateMACD().empty());
    // A histogram inside the band of 0.5 buys with its own size, in price units.
    std::vector<double> rising;
    // A slowly accelerating rise keeps the histogram positive but under 0.5, so the first metric's
    // strength equals the histogram.
    for (int i = 0; i < 67; ++i) rising.push_back(100 + 0.001 * i * i);
    const auto up = technicalCalculatorOf(barsOfCloses(rising)).calculateMACD();
    ASSERT_EQ(up.size(), 3u);
    ASSERT_GT(up[2].value(), 0);
    ASSERT_LT(up[2].value(), 0.5);
    expectSignal(up[0], SignalType::buy, up[2].value());
}

TEST(TechnicalSignalsTest, BullBearPowerNeedsThirteenBars) {
    std::vector<double> closes(13, 100.0);
    const auto metrics = technicalCalculatorOf(barsOfCloses(closes)).calculateBullBearPower();
    ASSERT_EQ(metrics.size(), 1u);
    EXPECT_EQ(metrics[0].value(), 0);  // (101 - 100) + (99 - 100)
    // A power of exactly 0 still buys, at strength 0.
    expectSignal(metrics[0], SignalType::buy, 0);
    closes.pop_back();
    // Twelve bars are one short.
    EXPECT_TRUE(technicalCalculatorOf(barsOfCloses(closes)).calculateBullBearPower().empty());
}

}  // namespace
}  // namespace zt
