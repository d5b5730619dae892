/*
 * Checks DataAnalysisService against a separate Python computation of the same random account, and
 * checks that the summary's own query paths agree with each other. The oracle tests write the
 * account, ten random periods and a chart span as JSON and run the script once. They then compare
 * the time line, the period aggregates, the per-ticker digests and the day buckets within a
 * relative tolerance. The other two tests need no script: they compare an analysed summary with
 * one fed the same spots, and cumulated chart bars with direct aggregates, both for exact
 * equality.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>

#include "core/formatters/DateTimeHelper.h"
#include "services/data_analysis/ChartTimeSeriesGenerator.h"
#include "services/data_analysis/DataAnalysisService.h"
#include "services/data_analysis/JournalOracleFixture.h"
#include "support/FakeClock.h"
#include "support/ScopedLocalZone.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// Relative tolerance of 1e-9, with an absolute floor of 1e-9 for magnitudes below 1. For example,
// 1000 and 1000.0000005 differ by 5e-7, which is within 1e-6, so they match.
bool oracleClose(double ours, double theirs) {
    return std::abs(ours - theirs) <= 1e-9 * std::max({1.0, std::abs(ours), std::abs(theirs)});
}

#define EXPECT_ORACLE(ours, theirs) EXPECT_PRED2(oracleClose, ours, theirs)

// Writes the fixture to a temporary file that lives until return, runs python3 on it for at most
// two minutes, and parses its standard output as JSON. A failed run shows its standard error
// through the exit-code expectation.
nlohmann::json runJournalOracle(const nlohmann::json& fixture) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    file.write(QByteArray::fromStdString(fixture.dump()));
    // Flushed so the script reads the whole JSON while the file is still open here.
    file.flush();
    QProcess python;
    // Started by program name, so QProcess looks python3 up on the path.
    python.start("python3", {sourcePath("tests/tools/journal_oracle.py"), file.fileName()});
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return nlohmann::json::parse(python.readAllStandardOutput().toStdString());
}

// The enum's name as text, the form the oracle's spot types are compared in.
std::string spotTypeText(AnalysisSpotType type) { return enumName(type); }

// The analysis, ten periods and every day bucket of the span against the reference, in the
// process's local time zone.
void expectJournalMatchesTheOracle() {
    // Default Sizes give 2000 orders over 365 days with seed 59, the same account on each run.
    const JournalOracleData data = JournalOracleData::random({});
    auto clock = std::make_shared<FakeClock>(data.nowMs);
    DataAnalysisService service({std::make_shared<JournalOracleSources>(data), clock});
    auto pending = service.analyse();
    // The test requires the analysis to be done when analyse() returns; the source never suspends
    // and the clock is fake.
    ASSERT_TRUE(pending->isFinished());
    ASSERT_FALSE(pending->error());
    const AnalysisSummary& summary = service.summary();

    // A separate seeded generator for the periods, so they are the same on every run and don't
    // disturb the account's draws.
    std::mt19937_64 random(7);
    const qint64 first = summary.startAt().toMSecsSinceEpoch();
    const qint64 last = summary.endAt().toMSecsSinceEpoch();
    std::vector<std::pair<OptionalTime, QDateTime>> periods;
    nlohmann::json periodList = nlohmann::json::array();
    for (int i = 0; i < 10; ++i) {
        qint64 a = first + static_cast<qint64>(random() % static_cast<quint64>(last - first));
        qint64 b = first + static_cast<qint64>(random() % static_cast<quint64>(last - first));
        if (a > b) std::swap(a, b);
        // Period 0 runs from an open start to the last spot. The others are random [a, b] spans
        // inside the analysis, sent to the oracle with null for the open start.
        if (i == 0) b = last;
        const OptionalTime from = i == 0 ? OptionalTime() : OptionalTime(QDateTime::fromMSecsSinceEpoch(a));
        periods.emplace_back(from, QDateTime::fromMSecsSinceEpoch(b));
        periodList.push_back({i == 0 ? nlohmann::json() : nlohmann::json(a), b});
    }
    nlohmann::json fixture = data.toOracleJson();
    fixture["periods"] = periodList;
    fixture["chart"] = {{"from", first}, {"to", last}};
    const nlohmann::json oracle = runJournalOracle(fixture);

    // The time line.
    std::vector<AnalysisSpot> counted;
    // Only spots with an index of zero or more are compared, and the oracle's list must match them
    // one for one, in order.
    for (const AnalysisSpot& spot : summary.spots())
        if (spot.index >= 0) counted.push_back(spot);
    ASSERT_EQ(counted.size(), oracle["spots"].size());
    // Guards against a thin account: the comparison only counts if more than 500 trades were won
    // or lost.
    ASSERT_GT(summary.wins + summary.losses, 500);
    for (std::size_t i = 0; i < counted.size(); ++i) {
        const auto& expected = oracle["spots"][i];
        SCOPED_TRACE(i);
        ASSERT_EQ(spotTypeText(counted[i].type), expected["type"].get<std::string>());
        ASSERT_EQ(counted[i].time.toMSecsSinceEpoch(), expected["time"].get<qint64>());
        EXPECT_ORACLE(counted[i].PnL, expected["pnl"].get<double>());
        EXPECT_ORACLE(counted[i].equityCumulated, expected["equity"].get<double>());
        EXPECT_ORACLE(counted[i].drawdownAbsolute, expected["ddAbs"].get<double>());
        EXPECT_ORACLE(counted[i].drawdownRelative, expected["ddRel"].get<double>());
        // Only trades carry a win flag to compare.
        if (counted[i].type == AnalysisSpotType::trade) {
            EXPECT_EQ(counted[i].win, expected["win"].get<bool>());
        }
    }

    // Ten periods.
    const AnalysisSpotTypes trades{AnalysisSpotType::trade};
    // Equity at a period's end is read over deposits, withdrawals, fees and trades; dividends and
    // exchanges are not among these types.
    const AnalysisSpotTypes equityTypes{AnalysisSpotType::deposit, AnalysisSpotType::withdraw,
                                        AnalysisSpotType::feeOrCommission, AnalysisSpotType::trade};
    for (std::size_t p = 0; p < periods.size(); ++p) {
        SCOPED_TRACE(p);
        const auto& [from, to] = periods[p];
        const auto& expected = oracle["periods"][p];
        EXPECT_ORACLE(summary.sum(from, to, trades, AnalysisMetrics::realized_pnl), expected["realized"].get<double>());
        EXPECT_ORACLE(summary.sum(from, to, {AnalysisSpotType::feeOrCommission}, AnalysisMetrics::feeOrCommission),
                      expected["fees"].get<double>());
        EXPECT_ORACLE(summary.sum(from, to, {AnalysisSpotType::deposit}, AnalysisMetrics::deposit),
                      expected["deposits"].get<double>());
        EXPECT_EQ(summary.count(from, to, trades), expected["count"].get<int>());
        EXPECT_ORACLE(summary.avg(from, to, trades, AnalysisMetrics::realized_pnl), expected["avg"].get<double>());
        EXPECT_ORACLE(summary.avg(from, to, trades, AnalysisMetrics::win_rate), expected["winRate"].get<double>());
        EXPECT_ORACLE(summary.value(to, equityTypes, AnalysisMetrics::equity), expected["equity"].get<double>());
        // select with std::less is matched against the oracle's "best" and std::greater against
        // its "worst".
        EXPECT_ORACLE(summary.select(from, to, trades, std::less<double>()), expected["best"].get<double>());
        EXPECT_ORACLE(summary.select(from, to, trades, std::greater<double>()), expected["worst"].get<double>());
        EXPECT_ORACLE(summary.getRiskScore(from, to), expected["risk"].get<double>());
        const auto digests = summary.getTickersSummary(from, to);
        // Digests must come in the oracle's order and are compared index by index.
        ASSERT_EQ(digests.size(), expected["digests"].size());
        for (std::size_t d = 0; d < digests.size(); ++d) {
            const auto& digest = expected["digests"][d];
            EXPECT_EQ(digests[d].symbol.toStdString(), digest["symbol"].get<std::string>());
            EXPECT_ORACLE(digests[d].profit, digest["profit"].get<double>());
            EXPECT_ORACLE(digests[d].loss, digest["loss"].get<double>());
            EXPECT_ORACLE(digests[d].dividends, digest["dividends"].get<double>());
            EXPECT_ORACLE(digests[d].share, digest["share"].get<double>());
            EXPECT_EQ(digests[d].wins, digest["wins"].get<int>());
            EXPECT_EQ(digests[d].losses, digest["losses"].get<int>());
        }
        // The most-profitable list holds at most ten tickers, or fewer when the period has fewer
        // digests.
        EXPECT_EQ(summary.getMostProfitableTickers(from, to).size(), std::min<std::size_t>(10, digests.size()));
    }

    // Every day bucket of the whole span.
    const AnalysisDatesRange range{DateTimeUnit::day, {}, {}};
    const auto cumulated = ChartTimeSeriesGenerator::bucketValues(summary, AnalysisMetrics::realized_pnl,
                                                                  AnalysisAggregate::sum, range,
                                                                  ChartTimeseriesCalculationType::cumulated, nullptr);
    const auto fees = ChartTimeSeriesGenerator::bucketValues(summary, AnalysisMetrics::feeOrCommission,
                                                             AnalysisAggregate::sum, range,
                                                             ChartTimeseriesCalculationType::per_period, nullptr);
    // Filled by the equity call with the first bucket's start, which must equal the oracle's
    // start.
    QDateTime start;
    const auto equity = ChartTimeSeriesGenerator::bucketValues(summary, AnalysisMetrics::equity, AnalysisAggregate::value,
                                                               range, ChartTimeseriesCalculationType::per_period, &start);
    const auto& chart = oracle["chart"];
    EXPECT_EQ(start.toMSecsSinceEpoch(), chart["start"].get<qint64>());
    ASSERT_EQ(cumulated.size(), chart["cumulatedPnl"].size());
    // A year of days must give over 300 buckets; the three series are read at the same index.
    ASSERT_GT(cumulated.size(), 300u);
    for (std::size_t k = 0; k < cumulated.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_ORACLE(cumulated[k], chart["cumulatedPnl"][k].get<double>());
        EXPECT_ORACLE(fees[k], chart["fees"][k].get<double>());
        EXPECT_ORACLE(equity[k], chart["equity"][k].get<double>());
    }
}

TEST(JournalOracleTest, AnalysisAndDayChartMatchTheReference) { expectJournalMatchesTheOracle(); }

// A year of day buckets in Paris holds both daylight-saving changes: each bucket is a local
// calendar day (23 or 25 hours on the days of a change), as the reference counts it.
TEST(JournalOracleTest, DayChartMatchesTheReferenceAcrossDaylightSavingChanges) {
    // Sets the process's local zone for this test's lifetime, so the analysis and its day buckets
    // run in Paris time.
    ScopedLocalZone zone("Europe/Paris");
    expectJournalMatchesTheOracle();
}

// An analysis answers from its columns; the same spots given one by one answer from themselves.
// Both give the same answers, and edits through mutableSpots are read from then on.
TEST(JournalOracleTest, AnalysedColumnsAnswerAsTheirSpots) {
    // A smaller account, 600 orders over 12 symbols with 60 transactions per kind, keeps the loop
    // over every metric and aggregate short.
    const JournalOracleData data = JournalOracleData::random({.orders = 600, .symbols = 12, .transactionsPerKind = 60});
    auto clock = std::make_shared<FakeClock>(data.nowMs);
    DataAnalysisService service({std::make_shared<JournalOracleSources>(data), clock});
    ASSERT_FALSE(service.analyse()->error());
    const AnalysisSummary& analysed = service.summary();
    // Built from the same spots with the same clock, without going through the service.
    AnalysisSummary given(clock);
    given.setSpots(analysed.spots());
    ASSERT_EQ(given.spotCount(), analysed.spotCount());

    const qint64 first = analysed.startAt().toMSecsSinceEpoch();
    const qint64 last = analysed.endAt().toMSecsSinceEpoch();
    EXPECT_EQ(given.startAt(), analysed.startAt());
    EXPECT_EQ(given.endAt(), analysed.endAt());
    const AnalysisSpotTypes all{AnalysisSpotType::trade,   AnalysisSpotType::feeOrCommission, AnalysisSpotType::withdraw,
                                AnalysisSpotType::deposit, AnalysisSpotType::dividend,        AnalysisSpotType::exchange};
    // Nine overlapping windows, each 20% of the span and stepping by 10%. With a span from 0 to
    // 1000, p = 3 gives 300 to 500, and p = 0 has an open start up to 200.
    for (int p = 0; p <= 8; ++p) {
        SCOPED_TRACE(p);
        const OptionalTime from = p == 0 ? OptionalTime() : QDateTime::fromMSecsSinceEpoch(first + (last - first) * p / 10);
        const QDateTime to = QDateTime::fromMSecsSinceEpoch(first + (last - first) * (p + 2) / 10);
        for (AnalysisMetrics metric : enumInfoOf<AnalysisMetrics>().values())
            for (AnalysisAggregate aggregate : enumInfoOf<AnalysisAggregate>().values()) {
                SCOPED_TRACE(enumName(metric) + " " + enumName(aggregate));
                // A metric with no types of its own is asked over every type.
                const AnalysisSpotTypes types = ChartTimeSeriesGenerator::typesOf(metric).empty()
                                                    ? all
                                                    : ChartTimeSeriesGenerator::typesOf(metric);
                // Exact equality, not the oracle tolerance: both summaries must reach identical
                // results.
                EXPECT_EQ(analysed.aggregate(from, to, types, metric, aggregate),
                          given.aggregate(from, to, types, metric, aggregate));
            }
        EXPECT_EQ(analysed.getRiskScore(from, to), given.getRiskScore(from, to));
        EXPECT_EQ(analysed.select(from, to, all, std::less<double>()), given.select(from, to, all, std::less<double>()));
        const auto ours = analysed.getTickersSummary(from, to);
        const auto theirs = given.getTickersSummary(from, to);
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t d = 0; d < ours.size(); ++d) {
            EXPECT_EQ(ours[d].symbol, theirs[d].symbol);
            EXPECT_EQ(ours[d].profit, theirs[d].profit);
            EXPECT_EQ(ours[d].dividends, theirs[d].dividends);
            EXPECT_EQ(ours[d].wins, theirs[d].wins);
        }
        const auto found = analysed.findSpotsBetween(from, to, all);
        const auto expected = given.findSpotsBetween(from, to, all);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].toString(), expected[i].toString());
            EXPECT_EQ(found[i].index, expected[i].index);
            EXPECT_EQ(found[i].quantity(), expected[i].quantity());
            EXPECT_EQ(found[i].orders, expected[i].orders);
            EXPECT_EQ(found[i].transaction, expected[i].transaction);
        }
    }

    // A trade's orders and matched quantity come back from the order list.
    const auto trades = analysed.findSpotsBetween({}, {}, {AnalysisSpotType::trade}, [](const AnalysisSpot& spot) {
        return !spot.orders.empty();
    });
    ASSERT_FALSE(trades.empty());
    // The first such trade is made of two orders, and its symbol is its first order's symbol.
    EXPECT_EQ(trades[0].orders.size(), 2u);
    EXPECT_EQ(trades[0].symbol(), trades[0].orders.front()->ticker().symbol);
    EXPECT_GT(trades[0].quantity(), BigFloat::zero());

    // Edits through mutableSpots are what the queries read next; the analysis's copy is untouched.
    AnalysisSummary edited = analysed;
    // With every spot of index zero or more at PnL 1 and the rest at 0, the sum of trade PnL must
    // equal the trade count.
    for (AnalysisSpot& spot : edited.mutableSpots()) spot.PnL = spot.index >= 0 ? 1 : 0;
    EXPECT_EQ(edited.sum({}, {}, {AnalysisSpotType::trade}, AnalysisMetrics::realized_pnl),
              edited.count({}, {}, {AnalysisSpotType::trade}));
    // The original still agrees with the summary built from its spots, so the copy's edits did not
    // reach it.
    EXPECT_EQ(analysed.sum({}, {}, {AnalysisSpotType::trade}, AnalysisMetrics::realized_pnl),
              given.sum({}, {}, {AnalysisSpotType::trade}, AnalysisMetrics::realized_pnl));
}

// A cumulated chart of hours, days or weeks carries each bucket on from the one before; every
// bucket equals the summary's own aggregate from the first bucket's start to its end.
TEST(JournalOracleTest, CumulatedBucketsEqualTheSummarysAggregates) {
    // A 30-day span keeps the hour buckets few enough to aggregate each one directly.
    const JournalOracleData data = JournalOracleData::random({.orders = 400, .symbols = 6, .transactionsPerKind = 40,
                                                              .spanDays = 30});
    auto clock = std::make_shared<FakeClock>(data.nowMs);
    DataAnalysisService service({std::make_shared<JournalOracleSources>(data), clock});
    ASSERT_FALSE(service.analyse()->error());
    const AnalysisSummary& summary = service.summary();
    const AnalysisMetrics metrics[] = {AnalysisMetrics::realized_pnl,      AnalysisMetrics::equity,
                                       AnalysisMetrics::feeOrCommission,   AnalysisMetrics::dividend,
                                       AnalysisMetrics::drawdown_relative, AnalysisMetrics::win_rate};
    // A range from inside the span to past its end: buckets before, among and after the spots.
    const QDateTime start = summary.startAt().addDays(3);
    const QDateTime end = summary.endAt().addDays(2);
    for (DateTimeUnit unit : {DateTimeUnit::hour, DateTimeUnit::day, DateTimeUnit::week})
        for (AnalysisMetrics metric : metrics)
            for (AnalysisAggregate aggregate : {AnalysisAggregate::sum, AnalysisAggregate::avg, AnalysisAggregate::count}) {
                SCOPED_TRACE(enumName(unit) + " " + enumName(metric) + " " + enumName(aggregate));
                const ChartDatas chart = ChartTimeSeriesGenerator().getBars(
                    summary, metric, aggregate, AnalysisDatesRange{unit, start, end},
                    ChartTimeseriesCalculationType::cumulated);
                // The start of the bucket that holds start. Bar x covers from here to x + 1
                // periods on; e.g. bar 0 of day buckets ends one day after first.
                const QDateTime first = DateTimeHelper::begin(start, unit);
                // One bar for each x from 0 to maxX, with none skipped.
                ASSERT_EQ(chart.barsDataSet.size(), static_cast<std::size_t>(chart.maxX) + 1);
                // Exact equality: each cumulated bar must be the summary's aggregate over the
                // whole range so far, not just close to it.
                for (const ChartBarGroup& bar : chart.barsDataSet)
                    ASSERT_EQ(bar.value, summary.aggregate(first, DateTimeHelper::addPeriod(first, unit, bar.x + 1),
                                                           ChartTimeSeriesGenerator::typesOf(metric), metric, aggregate))
                        << bar.x;
            }
}

}  // namespace
