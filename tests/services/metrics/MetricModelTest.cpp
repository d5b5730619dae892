/*
 * Checks the metric model: the text form of its enums, how a signal's strength is bounded, which
 * metric kinds carry a signal, the split between a fixed id and a shown name, and what
 * BaseMetricCalculator keeps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/metrics/BaseMetricCalculator.h"
#include "services/metrics/MetricModel.h"

namespace zt {
namespace {

// Each enum value reads as its type name, a dot and the value name.
TEST(MetricModelTest, EnumerationsReadAsTypeDotName) {
    EXPECT_EQ(toText(MetricType::technical), "MetricType.technical");
    EXPECT_EQ(toText(MetricType::general), "MetricType.general");
    EXPECT_EQ(toText(SignalType::neutral), "SignalType.neutral");
    EXPECT_EQ(toText(CandleValueUnit::percentChange), "CandleValueUnit.percentChange");
}

TEST(MetricModelTest, SignalStrengthIsClampedAndNotANumberCountsAsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double given;
        double strength;
    } cases[] = {{1.7, 1}, {-0.2, 0}, {0.35, 0.35}, {0, 0}, {1, 1}, {nan, 0}, {inf, 1}, {-inf, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(MetricSignal(SignalType::buy, c.given).strength(), c.strength);
        // createSignal applies the same bounds and keeps the type it is given.
        const MetricSignal made = BaseMetricCalculator::createSignal(SignalType::sell, c.given);
        EXPECT_EQ(made.type(), SignalType::sell);
        EXPECT_EQ(made.strength(), c.strength);
    }
}

TEST(MetricModelTest, GeneralAndPerformanceMetricsCarryNoSignal) {
    const GeneralMetric price(QStringLiteral("Price"), QStringLiteral("Prix"), 101.5);
    const PerformanceMetric week(QStringLiteral("1 Week Performance"), QStringLiteral("1 Week Performance"), -2.5);
    // General and performance metrics have no signal, while a seasonal metric keeps the one it was
    // given.
    EXPECT_FALSE(price.signal().has_value());
    EXPECT_FALSE(week.signal().has_value());
    const SeasonalMetric january(QStringLiteral("January"), QStringLiteral("Janvier"), 1.2,
                                 MetricSignal(SignalType::buy, 0.4));
    ASSERT_TRUE(january.signal().has_value());
    EXPECT_EQ(january.signal()->strength(), 0.4);
}

// A metric computed in French is still found by its id; its shown name stays French.
TEST(MetricModelTest, MetricsAreFoundByIdWhateverTheirShownName) {
    const GeneralMetric price(QStringLiteral("Price"), QStringLiteral("Prix"), 101.5);
    EXPECT_EQ(price.id(), "Price");
    EXPECT_EQ(price.name(), "Prix");
    const GlobalSignal overall(QStringLiteral("General Signal"), QStringLiteral("Signal général"),
                               MetricSignal(SignalType::neutral, 0));
    EXPECT_EQ(overall.id(), "General Signal");
    // Id and name are stored apart, so a localized name never replaces the id.
    EXPECT_NE(overall.name(), overall.id());
}

TEST(MetricModelTest, CalculatorKeepsCandlesAndTimeframe) {
    const BaseMetricCalculator calculator({CandleStick{1, false, 1, 2, 3, 0.5, std::nullopt}},
                                          QStringLiteral("InstrumentTimeframe.d1"));
    // The calculator hands back the candles and the timeframe text it was built with.
    ASSERT_EQ(calculator.candles().size(), 1u);
    EXPECT_EQ(calculator.candles()[0].close, 2);
    EXPECT_EQ(calculator.timeframe(), "InstrumentTimeframe.d1");
}

}  // namespace
}  // namespace zt
