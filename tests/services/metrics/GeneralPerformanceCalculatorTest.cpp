/*
 * Checks two calculators over daily bars given newest first: the general one, which yields average
 * volume, newest volume and price, and the performance one, which yields percent changes over
 * fixed periods and since the start of the year. Local helpers build bars with known closes and
 * volumes, so each expected figure can be worked by hand. The performance figures are read through
 * PerformanceCalculator::assemble, which turns the metric list into a struct of optional fields.
 * The tests pin the local zone to New York so that the start of the year falls on a known instant.
 * Names are checked in three languages while the ids stay English.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "MetricFixtures.h"
#include "l10n/AppLocalizations.h"
#include "services/metrics/GeneralCalculator.h"
#include "services/metrics/PerformanceCalculator.h"

namespace zt {
namespace {

// Timeframe text passed to every calculator here; these tests only need a daily value.
const QString kDaily = QStringLiteral("InstrumentTimeframe.d1");

// Builds one bar per given volume, newest first, each a day older than the one before. Open is 50
// and close is 50 plus the index, so the newest close, the expected Price, is always 50 while the
// volume varies freely, missing volumes included.
std::vector<CandleStick> generalBarsWithVolumes(const std::vector<std::optional<double>>& newestFirst) {
    std::vector<CandleStick> bars;
    for (size_t i = 0; i < newestFirst.size(); ++i)
        bars.push_back({qint64(1'700'000'000'000) - qint64(i) * 86'400'000, false, 50, 50.0 + double(i), 51, 49,
                        newestFirst[i]});
    return bars;
}

TEST(GeneralCalculatorTest, AveragesTheThirtyNewestVolumesAndReadsTheNewestBar) {
    // Twelve bars with only the two newest carrying volume. Missing volumes count as zero and the
    // sum is divided by the bar count because there are fewer than 30: (10 + 20) / 12 = 2.5.
    std::vector<std::optional<double>> twelve(12, std::nullopt);
    twelve[0] = 10;
    twelve[1] = 20;
    // Volumes 1 to 45, newest first, so the newest volume is 1 and the 15 oldest bars fall outside
    // the 30-bar window.
    std::vector<std::optional<double>> fortyFive;
    for (int i = 0; i < 45; ++i) fortyFive.push_back(i + 1);  // the 30 newest average 15.5
    // In the third case a missing newest volume reads as 0 for Volume 24H, while the average still
    // divides by both bars: 4 / 2 = 2.
    const struct {
        const char* name;
        std::vector<std::optional<double>> volumes;
        double average, latest;
    } cases[] = {
        {"12 bars, two with volume", twelve, 2.5, 10},
        {"45 bars", fortyFive, 15.5, 1},
        {"newest without volume", {std::nullopt, 4.0}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto metrics = GeneralCalculator(generalBarsWithVolumes(c.volumes), kDaily, AppLocalizations::english())
                                 .calculate();
        // The three general metrics come in a fixed order: average volume, newest volume, price.
        ASSERT_EQ(metrics.size(), 3u);
        EXPECT_EQ(metrics[0].name(), "Average Volume (30D)");
        EXPECT_DOUBLE_EQ(metrics[0].value(), c.average);
        EXPECT_EQ(metrics[1].name(), "Volume 24H");
        EXPECT_EQ(metrics[1].value(), c.latest);
        EXPECT_EQ(metrics[2].name(), "Price");
        EXPECT_EQ(metrics[2].value(), 50);
        // General metrics never carry a signal.
        for (const auto& m : metrics) EXPECT_FALSE(m.signal());
    }
    // No bars give no metrics at all, rather than zero-valued ones.
    EXPECT_TRUE(GeneralCalculator({}, kDaily, AppLocalizations::english()).calculate().empty());
}

// Shown names follow the localization passed in while id() keeps the English name, so a caller can
// find a metric whatever the language.
TEST(GeneralCalculatorTest, NamesFollowTheLanguageAndIdsStay) {
    const auto bars = generalBarsWithVolumes({1.0});
    const auto french = GeneralCalculator(bars, kDaily, AppLocalizations::french()).calculate();
    const auto spanish = GeneralCalculator(bars, kDaily, AppLocalizations::spanish()).calculate();
    EXPECT_EQ(french[0].name(), "Volume moyen (30J)");
    EXPECT_EQ(french[2].name(), "Prix");
    EXPECT_EQ(french[2].id(), "Price");
    EXPECT_EQ(spanish[0].name(), "Volumen Promedio (30D)");
    EXPECT_EQ(spanish[1].name(), "Volumen 24H");
    EXPECT_EQ(spanish[2].name(), "Precio");
}

// Daily bars at 00:00 in New York (05:00 UTC), newest first, the newest on `newest`.
std::vector<CandleStick> newYorkDailyBars(QDate newest, const std::vector<double>& closesNewestFirst) {
    std::vector<CandleStick> bars;
    for (size_t i = 0; i < closesNewestFirst.size(); ++i) {
        const QDate day = newest.addDays(-qint64(i));
        // Each day is placed at 05:00 UTC, which is local midnight in New York under standard
        // time; the year-to-date test depends on that exact instant.
        const qint64 time = QDateTime(day, QTime(5, 0), QTimeZone::utc()).toMSecsSinceEpoch();
        const double c = closesNewestFirst[i];
        // Open and close both equal c, so the performance figures depend only on the closes.
        bars.push_back({time, false, c, c, c + 1, c - 1, 100.0});
    }
    return bars;
}

PerformanceMetrics performanceOf(const std::vector<CandleStick>& bars, qint64 nowMs,
                                 const AppLocalizations& language = AppLocalizations::english()) {
    // assemble maps the calculated metric list onto the optional fields of PerformanceMetrics.
    return PerformanceCalculator::assemble(PerformanceCalculator(bars, kDaily, language, nowMs).calculate());
}

// Closes newest first: 110 then 100 everywhere else.
std::vector<double> performanceCloses(int n) {
    std::vector<double> closes(size_t(n), 100.0);
    // With only the newest close differing, any period that finds a reference bar gives (110 -
    // 100) / 100 * 100 = 10 percent.
    closes[0] = 110;
    return closes;
}

TEST(PerformanceCalculatorTest, FixedPeriodsNeedMoreBarsThanTheirLength) {
    // Pins the local zone so that the local-time now and the start of the year are the same
    // instants on any machine.
    test::ScopedLocalZone zone("America/New_York");
    const QDate newest(2025, 6, 30);
    const qint64 now = QDateTime(newest, QTime(12, 0)).toMSecsSinceEpoch();
    using F = std::optional<double> PerformanceMetrics::*;
    // For each period, a list of exactly its length has no reference bar and one more bar makes
    // the figure present. A week needs 8 bars because its reference is 7 bars back from the
    // newest.
    const struct {
        int bars;
        F field;
        bool present;
    } cases[] = {
        {7, &PerformanceMetrics::oneWeek, false},     {8, &PerformanceMetrics::oneWeek, true},
        {30, &PerformanceMetrics::oneMonth, false},   {31, &PerformanceMetrics::oneMonth, true},
        {90, &PerformanceMetrics::threeMonths, false}, {91, &PerformanceMetrics::threeMonths, true},
        {180, &PerformanceMetrics::sixMonths, false}, {181, &PerformanceMetrics::sixMonths, true},
        {365, &PerformanceMetrics::oneYear, false},   {366, &PerformanceMetrics::oneYear, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bars);
        const PerformanceMetrics figures = performanceOf(newYorkDailyBars(newest, performanceCloses(c.bars)), now);
        ASSERT_EQ((figures.*c.field).has_value(), c.present);
        if (c.present) {
            EXPECT_DOUBLE_EQ(*(figures.*c.field), 10);
        }
        // Year to date is present for every list length, since it falls back to an older bar
        // instead of needing a bar count.
        EXPECT_TRUE(figures.yearToDate.has_value());
    }
    // With 366 bars every fixed period finds its reference and shows 10.
    const auto all = performanceOf(newYorkDailyBars(newest, performanceCloses(366)), now);
    for (F field : {&PerformanceMetrics::oneWeek, &PerformanceMetrics::oneMonth, &PerformanceMetrics::threeMonths,
                    &PerformanceMetrics::sixMonths, &PerformanceMetrics::oneYear})
        EXPECT_DOUBLE_EQ(*(all.*field), 10);
}

TEST(PerformanceCalculatorTest, YearToDateStartsAfterLocalMidnightOfTheFirstOfJanuary) {
    test::ScopedLocalZone zone("America/New_York");
    // Newest first: 2 Jan 120, 1 Jan (opening exactly at local 00:00) 100, 31 Dec 80.
    const auto bars = newYorkDailyBars(QDate(2025, 1, 2), {120, 100, 80});
    // Noon on 2 January; a QDateTime built without a zone is read in the pinned New York zone.
    const qint64 secondOfJanuary = QDateTime(QDate(2025, 1, 2), QTime(12, 0)).toMSecsSinceEpoch();
    // The 1 January bar is not after the start of the year: the 2 January bar is the reference.
    EXPECT_DOUBLE_EQ(*performanceOf(bars, secondOfJanuary).yearToDate, 0);

    // On 1 January with no later bar, the oldest bar of the list.
    const auto untilFirst = newYorkDailyBars(QDate(2025, 1, 1), {100, 80});
    const qint64 firstOfJanuary = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    // The 1 January bar sits exactly at midnight, so no bar is after the start of the year and the
    // oldest bar, 80, is the reference: (100 - 80) / 80 * 100 = 25.
    EXPECT_DOUBLE_EQ(*performanceOf(untilFirst, firstOfJanuary).yearToDate, 25);

    // A single bar compares with itself; no fixed period.
    const auto single = performanceOf(newYorkDailyBars(QDate(2025, 3, 1), {42}), secondOfJanuary);
    // Year to date is 0 here, not absent.
    EXPECT_EQ(single.yearToDate, 0.0);
    EXPECT_FALSE(single.oneWeek);
    EXPECT_FALSE(single.oneYear);
    // No bars give an empty metric list.
    EXPECT_TRUE(PerformanceCalculator({}, kDaily, AppLocalizations::english(), secondOfJanuary).calculate().empty());
}

TEST(PerformanceCalculatorTest, NamesInThreeLanguagesAndFiguresFoundById) {
    const auto bars = newYorkDailyBars(QDate(2025, 6, 30), performanceCloses(366));
    const qint64 now = QDateTime(QDate(2025, 6, 30), QTime(12, 0)).toMSecsSinceEpoch();
    // The six metrics come in this order: week, month, three months, six months, year to date, one
    // year, with year to date placed before one year.
    const QStringList french{"Performance sur 1 semaine", "Performance sur 1 mois", "Performance sur 3 mois",
                             "Performance sur 6 mois", "Performance depuis le début de l'année",
                             "Performance sur 1 an"};
    const QStringList spanish{"Rendimiento 1 Semana", "Rendimiento 1 Mes",  "Rendimiento 3 Meses",
                              "Rendimiento 6 Meses",  "Rendimiento YTD",   "Rendimiento 1 Año"};
    const QStringList ids{"1 Week Performance",   "1 Month Performance", "3 Months Performance",
                          "6 Months Performance", "YTD Performance",     "1 Year Performance"};
    const auto inFrench = PerformanceCalculator(bars, kDaily, AppLocalizations::french(), now).calculate();
    const auto inSpanish = PerformanceCalculator(bars, kDaily, AppLocalizations::spanish(), now).calculate();
    ASSERT_EQ(inFrench.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(inFrench[size_t(i)].name(), french[i]);
        EXPECT_EQ(inSpanish[size_t(i)].name(), spanish[i]);
        EXPECT_EQ(inFrench[size_t(i)].id(), ids[i]);
        EXPECT_FALSE(inFrench[size_t(i)].signal());
    }
    // Because assemble works by id, the French list gives the same figures as the English one.
    EXPECT_EQ(performanceOf(bars, now, AppLocalizations::french()), performanceOf(bars, now));
}

}  // namespace
}  // namespace zt
