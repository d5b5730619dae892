/*
 * Tests ChartTimeSeriesGenerator by building summaries from hand-made spots and reading back the
 * bars or lines it produces for a date range, metric and calculation type. The checks cover bucket
 * counts and axis bounds, left and bottom axis intervals, how values are changed before they are
 * drawn, running totals, where a range starts, skipped non-finite buckets, and buckets that follow
 * local calendar days across daylight-saving changes. chartSpot, chartSummary and lineValues turn
 * a few numbers into the input and output shapes the generator uses. Every test shares the single
 * const generator and style below.
 */
#include <gtest/gtest.h>

#include "core/formatters/DateTimeHelper.h"
#include "services/data_analysis/ChartTimeSeriesGenerator.h"
#include "services/data_analysis/JournalFixtures.h"
#include "support/ScopedLocalZone.h"

using namespace zt;
using namespace zt::test;

namespace {

// Builds a local-time date on the whole hour. The default of noon keeps a value well inside its
// calendar day, and expected bucket starts pass hour 0.
QDateTime local(int year, int month, int day, int hour = 12) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

// Puts the amount into the field that the spot's type feeds. A trade sets PnL and drawdownRelative
// to the same number, so one spot can serve both the realized_pnl and the drawdown_relative
// metrics. Every type other than trade and fee goes to transferAmount.
AnalysisSpot chartSpot(const QDateTime& time, AnalysisSpotType type, double amount) {
    AnalysisSpot spot;
    spot.time = time;
    spot.type = type;
    switch (type) {
        case AnalysisSpotType::trade:
            spot.PnL = amount;
            spot.drawdownRelative = amount;
            break;
        case AnalysisSpotType::feeOrCommission: spot.feeOrCommission = amount; break;
        default: spot.transferAmount = amount;
    }
    return spot;
}

// Puts an AnalysisSpot(false) in front of the given spots, as the service's summaries start with
// an opening spot. It then numbers the spots whose index is not negative 1, 2, 3… in order and
// leaves negative indexes as they are. Taking the vector by value lets the caller's cases stay
// const.
AnalysisSummary chartSummary(std::vector<AnalysisSpot> spots) {
    spots.insert(spots.begin(), AnalysisSpot(false));
    AnalysisSummary summary(std::make_shared<FakeClock>());
    summary.setSpots(std::move(spots));
    int index = 0;
    for (AnalysisSpot& spot : summary.mutableSpots())
        if (spot.index >= 0) spot.index = ++index;
    return summary;
}

// Reads the y of each point of the first line only. at(0) throws when there is no line, so a test
// that passes a bars result fails loudly rather than reading nothing.
std::vector<double> lineValues(const ChartDatas& datas) {
    std::vector<double> values;
    for (const auto& point : datas.linesDataSet.at(0).points) values.push_back(point.y);
    return values;
}

const ChartTimeSeriesGenerator generator;
// Only the line colour is set. The other line fields keep their defaults, which the fee test
// checks as width 2 and not curved.
const ChartTimeSeriesStyle style{.lineColor = Qt::green};

// With no spots, the Y bounds fall back to 0…100 with a left interval of 16. With spots, the
// bounds reach 0 on one side and the extreme value on the other, for example 60 gives 0…60 stepped
// by 10 and −30 gives −30…0 stepped by 5. A metric that is not charted, such as win_rate, gives
// the empty result. A day range from March 1 to 15 makes 15 buckets, so maxX is 14 and the bottom
// axis steps by 2.
TEST(ChartTimeSeriesGeneratorTest, BucketsBoundsAndIntervals) {
    struct Case {
        const char* name;
        AnalysisDatesRange range;
        std::vector<AnalysisSpot> spots;
        AnalysisMetrics metric;
        double maxX, minY, maxY;
        int leftInterval, bottomInterval;
    };
    const auto trade = AnalysisSpotType::trade;
    const std::vector<Case> cases = {
        {"one bucket", {DateTimeUnit::month, local(2024, 3, 2), local(2024, 3, 30)}, {}, AnalysisMetrics::realized_pnl,
         0, 0, 100, 16, 1},
        {"eight buckets", {DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 8)}, {}, AnalysisMetrics::realized_pnl,
         7, 0, 100, 16, 1},
        {"fifteen buckets", {DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 15)}, {}, AnalysisMetrics::realized_pnl,
         14, 0, 100, 16, 2},
        {"positive only", {DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 2)},
         {chartSpot(local(2024, 3, 1), trade, 60)}, AnalysisMetrics::realized_pnl, 1, 0, 60, 10, 1},
        {"negative only", {DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 2)},
         {chartSpot(local(2024, 3, 2), trade, -30)}, AnalysisMetrics::realized_pnl, 1, -30, 0, 5, 1},
        {"win_rate is not charted", {DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 2)},
         {chartSpot(local(2024, 3, 2), trade, -30)}, AnalysisMetrics::win_rate, 1, 0, 100, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnalysisSummary summary = chartSummary(c.spots);
        const ChartDatas bars = generator.getBars(summary, c.metric, AnalysisAggregate::sum, c.range,
                                                  ChartTimeseriesCalculationType::per_period);
        EXPECT_EQ(bars.maxX, c.maxX);
        EXPECT_EQ(bars.minX, 0);
        EXPECT_EQ(bars.minY, c.minY);
        EXPECT_EQ(bars.maxY, c.maxY);
        EXPECT_EQ(bars.leftInterval, c.leftInterval);
        EXPECT_EQ(bars.bottomInterval, c.bottomInterval);
        // There is one bar per bucket, including empty buckets, so the count is maxX + 1.
        EXPECT_EQ(bars.barsDataSet.size(), static_cast<std::size_t>(c.maxX) + 1);
        EXPECT_TRUE(bars.linesDataSet.empty());
        // The first bucket starts at the beginning of the unit that holds the range start, so the
        // month range from March 2 starts at midnight on March 1.
        EXPECT_EQ(bars.start, DateTimeHelper::begin(*c.range.start, c.range.unit));
    }
}

// Fees are stored as negative amounts. Lines show them negated (−12 becomes 12) while bars keep
// the sign, so the bar bounds are −12…0 with a left interval of 2.
TEST(ChartTimeSeriesGeneratorTest, FeesAndRelativeDrawdownAreTransformedOnLinesOnly) {
    const AnalysisDatesRange range{DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 2)};
    const AnalysisSummary fees = chartSummary({chartSpot(local(2024, 3, 1), AnalysisSpotType::feeOrCommission, -12),
                                               chartSpot(local(2024, 3, 2), AnalysisSpotType::feeOrCommission, -3.5)});
    const ChartDatas line = generator.getLines(fees, AnalysisMetrics::feeOrCommission, AnalysisAggregate::sum, range,
                                               ChartTimeseriesCalculationType::per_period, style);
    // Each point of the two-day range is one fee negated: −12 gives 12 and −3.5 gives 3.5.
    EXPECT_EQ(lineValues(line), (std::vector<double>{12, 3.5}));
    EXPECT_EQ(line.linesDataSet[0].color, QColor(Qt::green));
    EXPECT_EQ(line.linesDataSet[0].width, 2);
    EXPECT_FALSE(line.linesDataSet[0].curved);
    const ChartDatas bars = generator.getBars(fees, AnalysisMetrics::feeOrCommission, AnalysisAggregate::sum, range,
                                              ChartTimeseriesCalculationType::per_period);
    ASSERT_EQ(bars.barsDataSet.size(), 2u);
    EXPECT_EQ(bars.barsDataSet[0].value, -12);
    EXPECT_FALSE(bars.barsDataSet[0].up);
    EXPECT_EQ(bars.minY, -12);
    EXPECT_EQ(bars.maxY, 0);
    EXPECT_EQ(bars.leftInterval, 2);

    // −3.5 to 0: a span below 6 steps by 1 in both modes.
    const AnalysisSummary small = chartSummary({chartSpot(local(2024, 3, 1), AnalysisSpotType::feeOrCommission, -3.5)});
    const AnalysisDatesRange oneDay{DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 1)};
    EXPECT_EQ(generator.getBars(small, AnalysisMetrics::feeOrCommission, AnalysisAggregate::sum, oneDay,
                                ChartTimeseriesCalculationType::per_period).leftInterval, 1);
    EXPECT_EQ(generator.getLines(small, AnalysisMetrics::feeOrCommission, AnalysisAggregate::sum, oneDay,
                                 ChartTimeseriesCalculationType::per_period, style).leftInterval, 1);

    // The trade helper also sets drawdownRelative to 0.25. With the value aggregate, the line
    // shows it as a percentage, 25.
    const AnalysisSummary drawdown = chartSummary({chartSpot(local(2024, 3, 1), AnalysisSpotType::trade, 0.25)});
    const ChartDatas percent = generator.getLines(drawdown, AnalysisMetrics::drawdown_relative, AnalysisAggregate::value,
                                                  oneDay, ChartTimeseriesCalculationType::per_period, style);
    EXPECT_EQ(lineValues(percent), (std::vector<double>{25}));
}

// The per-period values are 10, −4, an empty March at 0, and 7. The cumulated line adds them up as
// 10, 6, 6 and 13.
TEST(ChartTimeSeriesGeneratorTest, CumulatedSumIsARunningTotal) {
    const AnalysisSummary summary = chartSummary({chartSpot(local(2024, 1, 5), AnalysisSpotType::trade, 10),
                                                  chartSpot(local(2024, 2, 5), AnalysisSpotType::trade, -4),
                                                  chartSpot(local(2024, 4, 5), AnalysisSpotType::trade, 7)});
    // A range with no start and no end takes the span of the summary's spots, here January to
    // April in months.
    const AnalysisDatesRange range{DateTimeUnit::month, {}, {}};  // the summary's own span
    const ChartDatas perPeriod = generator.getLines(summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum,
                                                    range, ChartTimeseriesCalculationType::per_period, style);
    const ChartDatas cumulated = generator.getLines(summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum,
                                                    range, ChartTimeseriesCalculationType::cumulated, style);
    EXPECT_EQ(lineValues(perPeriod), (std::vector<double>{10, -4, 0, 7}));
    EXPECT_EQ(lineValues(cumulated), (std::vector<double>{10, 6, 6, 13}));
    EXPECT_EQ(cumulated.start, local(2024, 1, 1, 0));
}

// The quarter range from August 15 2024 to February 1 2025 is aligned to quarter starts, so it
// begins on July 1.
TEST(ChartTimeSeriesGeneratorTest, QuartersStartInJulyAndEmptySummaryGivesOneBucket) {
    const AnalysisDatesRange range{DateTimeUnit::quarter, local(2024, 8, 15), local(2025, 2, 1)};
    const ChartDatas datas = generator.getBars(chartSummary({}), AnalysisMetrics::equity, AnalysisAggregate::value, range,
                                               ChartTimeseriesCalculationType::cumulated);
    EXPECT_EQ(datas.start, local(2024, 7, 1, 0));
    EXPECT_EQ(datas.maxX, 2);  // Jul, Oct, Jan

    // This summary has no opening spot and the range is default-built. The generator still returns
    // one bucket with one point rather than nothing.
    AnalysisSummary empty(std::make_shared<FakeClock>());
    const ChartDatas one = generator.getLines(empty, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum,
                                              AnalysisDatesRange{}, ChartTimeseriesCalculationType::per_period, style);
    EXPECT_EQ(one.maxX, 0);
    EXPECT_EQ(one.linesDataSet[0].points.size(), 1u);
}

// The NaN trade's bucket still counts toward maxX, so there are 2 day buckets and maxX is 1. It
// gives no point and no bar, and it does not push maxY past the 5 of the other bucket.
TEST(ChartTimeSeriesGeneratorTest, NonFiniteBucketIsNoPointAndStaysOutOfBounds) {
    AnalysisSpot broken = chartSpot(local(2024, 3, 2), AnalysisSpotType::trade, std::nan(""));
    const AnalysisSummary summary =
        chartSummary({chartSpot(local(2024, 3, 1), AnalysisSpotType::trade, 5), broken});
    const AnalysisDatesRange range{DateTimeUnit::day, local(2024, 3, 1), local(2024, 3, 2)};
    const ChartDatas line = generator.getLines(summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum, range,
                                               ChartTimeseriesCalculationType::per_period, style);
    ASSERT_EQ(line.linesDataSet[0].points.size(), 1u);
    EXPECT_EQ(line.maxY, 5);
    EXPECT_EQ(line.maxX, 1);
    const ChartDatas bars = generator.getBars(summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum, range,
                                              ChartTimeseriesCalculationType::per_period);
    EXPECT_EQ(bars.barsDataSet.size(), 1u);
}

// Day and week buckets are local calendar days across daylight-saving changes: a trade at 23:30
// on the day before a change counts in that day, and the buckets after it start at midnight
// again (also after a day whose midnight the change skips). Hours stay fixed 3,600 s steps.
TEST(ChartTimeSeriesGeneratorTest, CalendarBucketsFollowLocalDaysAcrossDaylightSavingChanges) {
    // A trade time without a zone suffix is read in the case's zone. A "Z" suffix pins it to UTC,
    // which is needed for a local time that occurs twice.
    struct Trade {
        const char* time;  // local, or UTC with a "Z"
        double pnl;
    };
    // start is the expected first bucket start and perPeriod the expected per-bucket sums. The
    // cumulated run checks the running total of perPeriod.
    struct Case {
        const char* zone;
        DateTimeUnit unit;
        const char* from;
        const char* to;
        const char* start;
        std::vector<Trade> trades;
        std::vector<double> perPeriod;
    };
    const auto day = DateTimeUnit::day;
    const auto week = DateTimeUnit::week;
    const auto hour = DateTimeUnit::hour;
    // For the hour cases the buckets are fixed UTC steps. Paris in spring starts at 00:00 CET
    // (23:00 UTC), so 01:30 CET falls in bucket 1, 03:30 CEST (01:30 UTC) in bucket 2 and 04:30
    // CEST (02:30 UTC) in bucket 3. In São Paulo, November 3 has no trade (0), then 1 + 2 = 3, 4 +
    // 8 = 12 and 16.
    const Case cases[] = {
        {"Europe/Paris", day, "2024-03-30T12:00:00", "2024-04-01T12:00:00", "2024-03-30T00:00:00",
         {{"2024-03-30T23:30:00", 1}, {"2024-03-31T00:30:00", 2}, {"2024-03-31T23:30:00", 4}, {"2024-04-01T00:30:00", 8}},
         {1, 6, 8}},
        {"Europe/Paris", day, "2024-10-26T12:00:00", "2024-10-28T12:00:00", "2024-10-26T00:00:00",
         {{"2024-10-26T23:30:00", 1}, {"2024-10-27T00:30:00", 2}, {"2024-10-27T23:30:00", 4}, {"2024-10-28T00:30:00", 8}},
         {1, 6, 8}},
        {"America/New_York", week, "2024-03-06T12:00:00", "2024-03-13T12:00:00", "2024-03-04T00:00:00",
         {{"2024-03-10T23:30:00", 1}, {"2024-03-11T00:30:00", 2}, {"2024-03-17T23:30:00", 4}},
         {1, 6}},
        {"America/New_York", week, "2024-10-30T12:00:00", "2024-11-06T12:00:00", "2024-10-28T00:00:00",
         {{"2024-11-03T23:30:00", 1}, {"2024-11-04T00:30:00", 2}},
         {1, 2}},
        // Midnight of 4 November 2018 does not exist there: that day starts at 01:00.
        {"America/Sao_Paulo", day, "2018-11-03T12:00:00", "2018-11-06T12:00:00", "2018-11-03T00:00:00",
         {{"2018-11-04T01:30:00", 1}, {"2018-11-04T23:30:00", 2}, {"2018-11-05T00:30:00", 4},
          {"2018-11-05T23:30:00", 8}, {"2018-11-06T00:30:00", 16}},
         {0, 3, 12, 16}},
        {"Europe/Paris", hour, "2024-03-31T00:10:00", "2024-03-31T04:10:00", "2024-03-31T00:00:00",
         {{"2024-03-31T01:30:00", 1}, {"2024-03-31T03:30:00", 2}, {"2024-03-31T04:30:00", 4}},
         {0, 1, 2, 4}},
        // 02:30 comes twice on 27 October: in summer time, then in winter time.
        {"Europe/Paris", hour, "2024-10-27T01:10:00", "2024-10-27T03:10:00", "2024-10-27T01:00:00",
         {{"2024-10-27T00:30:00Z", 1}, {"2024-10-27T01:30:00Z", 2}},
         {0, 1, 2, 0}},
    };
    // Converts the parsed time to local time in whatever zone is set at the call. It must
    // therefore run after the ScopedLocalZone for the case exists.
    const auto localTime = [](const char* text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toLocalTime();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + enumName(c.unit) + " from " + c.from);
        // Sets the local zone for one case. localTime and the generator both read it, so the spots
        // and range are built inside this scope.
        test::ScopedLocalZone zone(c.zone);
        std::vector<AnalysisSpot> spots;
        for (const Trade& trade : c.trades) spots.push_back(chartSpot(localTime(trade.time), AnalysisSpotType::trade, trade.pnl));
        const AnalysisSummary summary = chartSummary(spots);
        const AnalysisDatesRange range{c.unit, localTime(c.from), localTime(c.to)};
        const ChartDatas perPeriod = generator.getLines(summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum,
                                                        range, ChartTimeseriesCalculationType::per_period, style);
        EXPECT_EQ(perPeriod.start, localTime(c.start));
        EXPECT_EQ(lineValues(perPeriod), c.perPeriod);
        // The running total steps through the same buckets.
        std::vector<double> running;
        double total = 0;
        // Builds the expected cumulated line by adding up the expected per-period values, for
        // example {1, 6, 8} becomes {1, 7, 15}.
        for (double value : c.perPeriod) running.push_back(total += value);
        EXPECT_EQ(lineValues(generator.getLines(summary, AnalysisMetrics::realized_pnl, AnalysisAggregate::sum, range,
                                                ChartTimeseriesCalculationType::cumulated, style)),
                  running);
    }
}

}  // namespace
