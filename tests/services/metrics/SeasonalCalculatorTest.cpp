/*
 * Checks that SeasonalCalculator files each close-to-close change under the local month, weekday,
 * quarter and, for some timeframes, hour of its newer bar, and how it turns each slot's value into
 * a signal. Bars are built at local times under a ScopedLocalZone, so the zone decides which
 * calendar slot each instant falls in. Metric names carry the slot number and follow the language
 * passed in, while ids stay in English.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "MetricFixtures.h"
#include "l10n/AppLocalizations.h"
#include "services/metrics/SeasonalCalculator.h"

namespace zt {
namespace {

// Bars at the given local times, newest first, with the given closes.
std::vector<CandleStick> seasonalBars(const std::vector<std::pair<QDateTime, double>>& newestFirst) {
    // Times go in as milliseconds since the epoch, taken from local QDateTimes, so the zone active
    // at the call fixes the instant. Every price field comes from the close and the last field is
    // fixed at 10, so only the close moves the seasonal figures.
    std::vector<CandleStick> bars;
    for (const auto& [time, close] : newestFirst)
        bars.push_back({time.toMSecsSinceEpoch(), false, close, close, close + 1, close - 1, 10.0});
    return bars;
}

// Builds a calculator for one timeframe string and runs it once, in English unless another
// language is given.
std::vector<SeasonalMetric> seasonalOf(const std::vector<CandleStick>& bars, const char* timeframe,
                                       const AppLocalizations& language = AppLocalizations::english()) {
    return SeasonalCalculator(bars, QString::fromLatin1(timeframe), language).calculate();
}

QStringList seasonalNames(const std::vector<SeasonalMetric>& metrics) {
    QStringList names;
    for (const auto& m : metrics) names << m.name();
    return names;
}

// Two bars give one change, filed under the newer bar's month, weekday, quarter and hour.
TEST(SeasonalCalculatorTest, OneChangeCountsWhereTheNewerBarFalls) {
    test::ScopedLocalZone zone("Asia/Tokyo");
    // Wednesday 2 April 2025, 07:00 in Tokyo (still 1 April in UTC), after Tuesday's bar.
    const auto bars = seasonalBars({{QDateTime(QDate(2025, 4, 2), QTime(7, 0)), 101},
                                    {QDateTime(QDate(2025, 4, 1), QTime(7, 0)), 100}});
    // Daily bars give month 4, weekday 3 and quarter 2 but no hour slot; hourly bars add hour 7.
    EXPECT_EQ(seasonalNames(seasonalOf(bars, "InstrumentTimeframe.d1")),
              (QStringList{"Monthly Seasonality 4", "Day of Week Seasonality 3", "Quarterly Seasonality 2"}));
    const auto hourly = seasonalOf(bars, "InstrumentTimeframe.h1");
    EXPECT_EQ(seasonalNames(hourly), (QStringList{"Monthly Seasonality 4", "Day of Week Seasonality 3",
                                                  "Hour of Day Seasonality 7", "Quarterly Seasonality 2"}));
    // The one change, 100 to 101, is 1 percent, and as the only change it is the value of every
    // slot.
    for (const auto& m : hourly) EXPECT_DOUBLE_EQ(m.value(), 1);
    // Four-hour bars also get an hour slot, while fifteen-minute bars do not.
    EXPECT_EQ(seasonalOf(bars, "InstrumentTimeframe.h4").size(), 4u);
    EXPECT_EQ(seasonalOf(bars, "InstrumentTimeframe.m15").size(), 3u);

    // Fewer than two bars give no change, so no metric at all.
    EXPECT_TRUE(seasonalOf({}, "InstrumentTimeframe.d1").empty());
    EXPECT_TRUE(seasonalOf({bars[0]}, "InstrumentTimeframe.d1").empty()) << "the oldest bar adds no change";
}

// Each case is a single change from 100, so a metric's value is that change. A change at or beyond
// T buys or sells: 101 under T 1 and 100.5 under T 0.5 both buy, so the bound is inclusive.
// Strength is the absolute change capped at 1 whatever T is: 100.99 is neutral at 0.99, 99.6 is
// neutral at 0.4 and 103.5 buys at 1.
TEST(SeasonalCalculatorTest, ThresholdsDecideTheSignalAndStrengthIsTheClampedMean) {
    test::ScopedLocalZone zone("UTC");
    const struct {
        double newer;  // the older close is 100, so this is 100 + the change in percent
        size_t metric;  // 0 monthly (T 1), 1 day of week (T 0.5), 2 quarterly (T 2)
        SignalType type;
        double strength;
    } cases[] = {
        {101, 0, SignalType::buy, 1},       {99, 0, SignalType::sell, 1},
        {100.99, 0, SignalType::neutral, 0.99}, {103.5, 0, SignalType::buy, 1},
        {99.6, 1, SignalType::neutral, 0.4},    {100.5, 1, SignalType::buy, 0.5},
        {101, 2, SignalType::neutral, 1},       {102, 2, SignalType::buy, 1},
        {98, 2, SignalType::sell, 1},           {100, 0, SignalType::neutral, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.newer << " metric " << c.metric);
        const auto metrics = seasonalOf(seasonalBars({{QDateTime(QDate(2025, 3, 4), QTime(0, 0)), c.newer},
                                                      {QDateTime(QDate(2025, 3, 3), QTime(0, 0)), 100}}),
                                        "InstrumentTimeframe.d1");
        // Daily bars in UTC give monthly, weekday and quarterly metrics in that order, which the
        // metric index relies on.
        ASSERT_EQ(metrics.size(), 3u);
        const SeasonalMetric& m = metrics[c.metric];
        ASSERT_TRUE(m.signal());
        EXPECT_EQ(m.signal()->type(), c.type);
        EXPECT_NEAR(m.signal()->strength(), c.strength, 1e-12);
    }
}

// Weekday bars: Monday's change runs from Friday's close; a month reached only by the oldest
// bar gives no monthly metric.
TEST(SeasonalCalculatorTest, WeekendsAndTheOldestBar) {
    test::ScopedLocalZone zone("Europe/Paris");
    const auto bars = seasonalBars({{QDateTime(QDate(2025, 2, 3), QTime(0, 0)), 110},    // Monday
                                    {QDateTime(QDate(2025, 1, 31), QTime(0, 0)), 100},   // Friday
                                    {QDateTime(QDate(2025, 1, 30), QTime(0, 0)), 100}}); // Thursday
    const auto metrics = seasonalOf(bars, "InstrumentTimeframe.d1");
    // Slots appear only where a change falls, ascending within each kind: January holds Friday's
    // 0, February holds Monday's 10, and the Friday-to-Monday gap still counts as one change.
    EXPECT_EQ(seasonalNames(metrics), (QStringList{"Monthly Seasonality 1", "Monthly Seasonality 2",
                                                   "Day of Week Seasonality 1", "Day of Week Seasonality 5",
                                                   "Quarterly Seasonality 1"}));
    EXPECT_DOUBLE_EQ(metrics[2].value(), 10);  // Monday: Friday 100 to Monday 110
    EXPECT_DOUBLE_EQ(metrics[3].value(), 0);
    EXPECT_DOUBLE_EQ(metrics[4].value(), 5);   // both changes of the quarter

    const auto december = seasonalOf(seasonalBars({{QDateTime(QDate(2025, 1, 1), QTime(0, 0)), 100},
                                                   {QDateTime(QDate(2024, 12, 31), QTime(0, 0)), 100}}),
                                     "InstrumentTimeframe.d1");
    EXPECT_EQ(december[0].name(), "Monthly Seasonality 1") << "December holds only the oldest bar";
}

TEST(SeasonalCalculatorTest, HourlyBarsGiveTwentyFourHoursAndNamesFollowTheLanguage) {
    test::ScopedLocalZone zone("UTC");
    std::vector<std::pair<QDateTime, double>> hours;
    const QDateTime start(QDate(2025, 5, 5), QTime(0, 0));
    // Forty-nine hourly bars span two full days after the oldest bar, so every hour 0 to 23
    // receives at least one change; closes cycle through 100 to 104.
    for (int i = 48; i >= 0; --i) hours.push_back({start.addSecs(i * 3600), 100.0 + (i % 5)});
    const auto metrics = seasonalOf(seasonalBars(hours), "InstrumentTimeframe.h1", AppLocalizations::french());
    QStringList hourNames;
    for (const auto& m : metrics)
        if (m.id().startsWith("Hour of Day Seasonality ")) hourNames << m.name();
    ASSERT_EQ(hourNames.size(), 24);
    EXPECT_EQ(hourNames.front(), "Saisonnalité par heure 0");
    EXPECT_EQ(hourNames.back(), "Saisonnalité par heure 23");
    // Monthly metrics come first and quarterly last in every language.
    EXPECT_EQ(metrics.front().name(), "Saisonnalité mensuelle 5");
    EXPECT_EQ(metrics.back().name(), "Saisonnalité trimestrielle 2");
    const auto spanish = seasonalOf(seasonalBars(hours), "InstrumentTimeframe.h1", AppLocalizations::spanish());
    // The Spanish word in the name picks the weekday metrics, and slot 1 is the first of them.
    EXPECT_EQ(seasonalNames(spanish).filter("Semana").front(), "Estacionalidad por Día de la Semana 1");
    EXPECT_EQ(spanish.back().name(), "Estacionalidad Trimestral 2");
}

}  // namespace
}  // namespace zt
