/*
 * Checks how ChartTimeseries picks and names its time buckets and writes its values. Its static
 * helpers are called directly to test unit coarsening for long periods, bucket and axis labels,
 * and calendar-day counting across daylight-saving changes. Charts are also shown in a window over
 * a summary of a few trades, and hovering, tooltips, value-axis titles and screenshots are checked
 * for a percent line and for currency bars. The summary helpers fix the currency and the clock, so
 * label text and "now" are the same on every run.
 */
#include "presentation/gadgets/ChartTimeseries.h"

#include <QTest>
#include <gtest/gtest.h>

#include "presentation/gadgets/GadgetJournalChart.h"
#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/theming/ThemeScope.h"
#include "services/data_analysis/AnalysisSummary.h"
#include "support/ScopedLocalZone.h"

using namespace zt;
using namespace zt::test;

namespace {

// Reference time for trades and ranges: noon, so day offsets never land on midnight.
const QDateTime chartT0 = QDateTime(QDate(2024, 1, 1), QTime(12, 0));

// A trade the given number of days after the reference time; zero profit counts as a win, and the
// absolute drawdown is the relative drawdown times 100.
AnalysisSpot chartTrade(int day, double pnl, double drawdownRelative = 0) {
    AnalysisSpot spot;
    spot.time = chartT0.addDays(day);
    spot.PnL = pnl;
    spot.win = pnl >= 0;
    spot.drawdownRelative = drawdownRelative;
    spot.drawdownAbsolute = drawdownRelative * 100;
    return spot;
}

std::shared_ptr<AnalysisSummary> chartSummary(std::vector<AnalysisSpot> spots) {
    // A spot built with false is put before the trades, and the summary's clock is fixed 100 days
    // after the reference time.
    spots.insert(spots.begin(), AnalysisSpot(false));
    auto summary = std::make_shared<AnalysisSummary>(std::make_shared<FakeClock>(chartT0.addDays(100).toMSecsSinceEpoch()));
    summary->currency.code = QStringLiteral("USD");
    summary->currency.symbol = QStringLiteral("$");
    summary->setSpots(std::move(spots));
    // After setSpots, every spot with a non-negative index is renumbered from 1 in order.
    int index = 0;
    for (AnalysisSpot& spot : summary->mutableSpots())
        if (spot.index >= 0) spot.index = ++index;
    return summary;
}

AnalysisDatesRange chartRange(DateTimeUnit unit, std::optional<QDateTime> start, std::optional<QDateTime> end) {
    return AnalysisDatesRange{unit, std::move(start), std::move(end)};
}

// A chart in a shown window over a summary.
struct ChartWindow {
    ChartWindow(std::shared_ptr<AnalysisSummary> shown, ChartTimeseriesOptions options, bool dark = true)
        : window(dark, AppLocalizations::english()), summary(std::move(shown)) {
        // The chart reads its summary through a lambda that captures this, so a ChartWindow must
        // stay where it was built and outlive the chart.
        chart = new ChartTimeseries(std::move(options), [this] { return summary.get(); });
        window.scope->setContent(chart);
        window.scope->resize(600, 320);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
        QApplication::processEvents();
    }
    ScopedWindow window;
    std::shared_ptr<AnalysisSummary> summary;
    ChartTimeseries* chart = nullptr;
};

}  // namespace

// Each case gives a requested unit and a range and expects either a coarser unit or no correction.
TEST(ChartTimeseries, CoarsensTheUnitThePeriodNeeds) {
    using U = DateTimeUnit;
    const QDateTime start = chartT0;
    struct Case {
        const char* name;
        AnalysisDatesRange range;
        std::optional<U> corrected;
    };
    // The cases mark the limits: minutes are kept for exactly one day but not one second more;
    // exactly 7 days gives hours; 30 days gives days; two years of weeks gives months. Without a
    // start or an end, hours and minutes become days and weeks are kept.
    const Case cases[] = {
        {"30 days of minutes", chartRange(U::minute, start, start.addDays(30)), U::day},
        {"exactly 1 day keeps minutes", chartRange(U::minute, start, start.addDays(1)), std::nullopt},
        {"1 day and 1 s gives hours", chartRange(U::minute, start, start.addDays(1).addSecs(1)), U::hour},
        {"exactly 7 days of minutes gives hours", chartRange(U::minute, start, start.addDays(7)), U::hour},
        {"two years of weeks", chartRange(U::week, start, start.addYears(2)), U::month},
        {"a year of quarters stays", chartRange(U::quarter, start, start.addYears(1)), std::nullopt},
        {"no filter: hours become days", chartRange(U::hour, std::nullopt, std::nullopt), U::day},
        {"no filter: weeks stay", chartRange(U::week, std::nullopt, std::nullopt), std::nullopt},
        {"no end: minutes become days", chartRange(U::minute, start, std::nullopt), U::day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto correction = ChartTimeseries::enforceMinimumUnit(c.range);
        // Compares only the corrected unit, with no correction written as an empty optional.
        EXPECT_EQ(correction ? std::optional<U>(correction->unit) : std::nullopt, c.corrected);
    }
}

TEST(ChartTimeseries, NamesItsBuckets) {
    using U = DateTimeUnit;
    struct Case {
        U unit;
        QDateTime start;
        int k;
        QString text;
    };
    // The bucket number k counts units from the start: year 2023 plus 1 is 2024, Q1 plus 2 is Q3,
    // January 2024 plus 13 months is February 2025, and 23:58 plus 3 minutes is 00:01. The hour
    // bucket after 12:00 is written as 13:59, the last minute of that bucket.
    const Case cases[] = {
        {U::year, QDateTime(QDate(2023, 1, 1), QTime()), 1, "2024"},
        {U::quarter, QDateTime(QDate(2024, 1, 1), QTime()), 2, "Q3 2024"},
        {U::month, QDateTime(QDate(2024, 1, 1), QTime()), 13, "Feb 2025"},
        {U::week, QDateTime(QDate(2024, 3, 11), QTime()), 1, "w12"},
        {U::day, QDateTime(QDate(2024, 1, 1), QTime()), 4, "Jan 5, 2024"},
        {U::hour, QDateTime(QDate(2024, 1, 5), QTime(12, 0)), 1, "Jan 5, 13:59"},
        {U::minute, QDateTime(QDate(2024, 1, 5), QTime(23, 58)), 3, "00:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.unit));
        ChartDatas datas;
        datas.unit = c.unit;
        datas.start = c.start;
        datas.maxX = 20;
        datas.bottomInterval = 2;
        // With bottomInterval 2, the axis titles only even k; bottomTitleText names every k.
        EXPECT_EQ(ChartTimeseries::bottomTitleText(datas, c.k), c.text);
        // Off the multiples of bottomInterval the axis shows nothing; the tooltip still names it.
        EXPECT_EQ(ChartTimeseries::bottomTitle(datas, c.k), c.k % 2 == 0 ? c.text : QString());
    }
}

// In a zone with daylight saving, day and week buckets name each date once across the changes,
// and a period's length is counted in calendar days.
TEST(ChartTimeseries, CalendarDaysAcrossDaylightSavingChanges) {
    using U = DateTimeUnit;
    for (const char* name : {"Europe/Paris", "America/New_York"}) {
        SCOPED_TRACE(name);
        ScopedLocalZone zone(name);
        // Names count consecutive buckets from midnight of the given date in the zone set above,
        // joined with "; ".
        const auto names = [](U unit, QDate start, int count) {
            ChartDatas datas;
            datas.unit = unit;
            datas.start = QDateTime(start, QTime(0, 0));
            QStringList texts;
            for (int k = 0; k < count; ++k) texts << ChartTimeseries::bottomTitleText(datas, k);
            return texts.join(QStringLiteral("; "));
        };
        // Each date appears exactly once across each zone's spring and autumn changes, with none
        // skipped or repeated.
        EXPECT_EQ(names(U::day, QDate(2024, 3, 8), 4), "Mar 8, 2024; Mar 9, 2024; Mar 10, 2024; Mar 11, 2024");
        EXPECT_EQ(names(U::day, QDate(2024, 3, 30), 3), "Mar 30, 2024; Mar 31, 2024; Apr 1, 2024");
        EXPECT_EQ(names(U::day, QDate(2024, 10, 26), 3), "Oct 26, 2024; Oct 27, 2024; Oct 28, 2024");
        EXPECT_EQ(names(U::day, QDate(2024, 11, 2), 3), "Nov 2, 2024; Nov 3, 2024; Nov 4, 2024");
        EXPECT_EQ(names(U::week, QDate(2024, 10, 21), 3), "w43; w44; w45");

        // The day on which clocks go back in each zone: the first character tells the two zone
        // names apart.
        const QDateTime autumn(QDate(2024, name[0] == 'E' ? 10 : 11, name[0] == 'E' ? 27 : 3), QTime(0, 0));
        const QDateTime september(QDate(2024, 9, 1), QTime(0, 0));
        struct Case {
            const char* name;
            AnalysisDatesRange range;
            std::optional<U> corrected;
        };
        // The same limits as in the first test, counted in calendar days: a 25-hour day still
        // counts as one day for minutes, and 90 days still allow days while 91 give weeks.
        const Case cases[] = {
            {"the 25-hour day keeps minutes", chartRange(U::minute, autumn, autumn.addDays(1)), std::nullopt},
            {"a second more gives hours", chartRange(U::minute, autumn, autumn.addDays(1).addSecs(1)), U::hour},
            {"7 days over the change give hours", chartRange(U::minute, autumn.addDays(-3), autumn.addDays(4)), U::hour},
            {"90 days over the change keep days", chartRange(U::day, september, september.addDays(90)), std::nullopt},
            {"91 days give weeks", chartRange(U::day, september, september.addDays(91)), U::week},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Guards that each range really has different UTC offsets at its two ends; otherwise
            // it would not test the change.
            ASSERT_NE(c.range.start->offsetFromUtc(), c.range.end->offsetFromUtc()) << "the range crosses a change";
            const auto correction = ChartTimeseries::enforceMinimumUnit(c.range);
            EXPECT_EQ(correction ? std::optional<U>(correction->unit) : std::nullopt, c.corrected);
        }
    }
}

// With no trades, the value axis still spans 0 to 100 with an interval of 16.
TEST(ChartTimeseries, ValueAxisTitlesEveryMultipleOfTheIntervalAndNoneAt100) {
    ChartTimeseriesOptions options;
    options.metric = AnalysisMetrics::realized_pnl;
    options.datesRange = std::make_shared<AnalysisDatesRange>(chartRange(DateTimeUnit::month, chartT0, chartT0.addDays(40)));
    ChartWindow window(chartSummary({}), options);
    EXPECT_EQ(window.chart->datas().maxY, 100);
    // Titles fall on multiples of 16 up to 96; 100 is the top of the axis but not a multiple, and
    // 50 is not a multiple either, so both are untitled.
    EXPECT_EQ(window.chart->datas().leftInterval, 16);
    std::vector<double> at;
    for (const auto& [value, text] : window.chart->leftTitles()) {
        at.push_back(value);
        // Each title is the value in dollars with two decimals, for example "$ 16.00".
        EXPECT_EQ(text, QStringLiteral("$ ") + QString::number(value) + QStringLiteral(".00"));
    }
    EXPECT_EQ(at, (std::vector<double>{0, 16, 32, 48, 64, 80, 96}));
    EXPECT_EQ(window.chart->leftTitle(100), QString());
    EXPECT_EQ(window.chart->leftTitle(50), QString());
}

TEST(ChartTimeseries, TooltipsAndAxesWritePercentOrCurrency) {
    // Trades on days 3, 35 and 64 fall in three monthly buckets (January, February, March) of a
    // range from day 1 to day 70. Day 35 lands in February, bucket 1, with a loss of 5 and a
    // relative drawdown of 0.25.
    auto summary = chartSummary({chartTrade(3, 10, 0.0), chartTrade(35, -5, 0.25), chartTrade(64, 20, 0.124)});
    const auto range = [] {
        return std::make_shared<AnalysisDatesRange>(chartRange(DateTimeUnit::month, chartT0.addDays(1), chartT0.addDays(70)));
    };
    // Relative drawdown: a line in percent.
    ChartTimeseriesOptions percent;
    percent.metric = AnalysisMetrics::drawdown_relative;
    percent.aggregate = AnalysisAggregate::value;
    percent.datesRange = range();
    percent.style = GadgetJournalChart::redStyle(AnalysisMetrics::drawdown_relative);
    ChartWindow drawdown(summary, percent);
    EXPECT_EQ(drawdown.chart->datas().unit, DateTimeUnit::month);
    // Percent values are written rounded to whole numbers: 12.4 becomes "12%".
    EXPECT_EQ(drawdown.chart->valueText(12.4), QStringLiteral("12%"));
    EXPECT_TRUE(drawdown.chart->leftTitles().front().second.endsWith(QLatin1Char('%')));
    // Hovering the point of bucket 1 at value 25 picks that bucket, and the tooltip pairs the
    // bucket's name with its value.
    drawdown.chart->hoverAt(drawdown.chart->positionOf(1, 25));
    ASSERT_EQ(drawdown.chart->hoveredIndex(), 1);
    EXPECT_EQ(drawdown.chart->tooltipText(), QStringLiteral("Feb 2024 - 25%"));
    // 11 pixels off along the time axis is too far; off the line vertically is not.
    drawdown.chart->hoverAt(drawdown.chart->positionOf(1, 25) + QPointF(11, 0));
    // Moving 11 pixels along the time axis leaves the hover range. A point 9 pixels off at value
    // 0, far from the line's height, still picks bucket 1, so only horizontal distance decides.
    EXPECT_FALSE(drawdown.chart->hoveredIndex());
    drawdown.chart->hoverAt(drawdown.chart->positionOf(1, 0) + QPointF(9, 0));
    EXPECT_EQ(drawdown.chart->hoveredIndex(), 1);
    EXPECT_TRUE(drawdown.window.scope->grab().save(screenshotFolder() + "/chart_timeseries_drawdown.png"));

    // Profit and loss per month: bars in dollars.
    ChartTimeseriesOptions price;
    price.type = ChartTimeseriesType::bars;
    price.calculationType = ChartTimeseriesCalculationType::per_period;
    price.metric = AnalysisMetrics::realized_pnl;
    price.datesRange = range();
    price.style = GadgetJournalChart::purpleStyle(AnalysisMetrics::realized_pnl);
    ChartWindow bars(summary, price, false);
    // Per-period bars give one bar per monthly bucket, so three.
    ASSERT_EQ(bars.chart->datas().barsDataSet.size(), 3u);
    EXPECT_TRUE(bars.chart->leftTitles().front().second.startsWith(QStringLiteral("$ ")));
    // Value -2.5 is halfway down February's bar of -5, inside the bar.
    bars.chart->hoverAt(bars.chart->positionOf(1, -2.5));
    ASSERT_EQ(bars.chart->hoveredIndex(), 1);
    EXPECT_EQ(bars.chart->tooltipText(), QStringLiteral("Feb 2024 - $ -5.00"));
    // Beside the bar, past the 4-pixel margin, nothing.
    bars.chart->hoverAt(bars.chart->positionOf(1.5, -2.5));
    // Half a bucket to the side is past the bar's 4-pixel margin, so nothing is hovered.
    EXPECT_FALSE(bars.chart->hoveredIndex());
    bars.chart->hoverAt(bars.chart->positionOf(2, 10));
    EXPECT_TRUE(bars.window.scope->grab().save(screenshotFolder() + "/chart_timeseries_bars_light.png"));
}
