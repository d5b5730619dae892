/*
 * Tests AnalysisSummary, which answers range queries over analysis spots: counts, sums, averages,
 * extremes, values at or before a time, per-ticker digests and a risk score. summaryOf builds each
 * summary as an analysis would. It puts an opening spot first, uses a FakeClock a hundred days
 * after summaryT0, and renumbers the other spots from 1. Ranges exclude the from time and include
 * the to time. An absent time leaves that end open, or means now for a value lookup.
 */
#include <gtest/gtest.h>

#include "services/data_analysis/AnalysisSummary.h"
#include "services/data_analysis/JournalRiskCalculator.h"
#include "services/data_analysis/JournalFixtures.h"

using namespace zt;
using namespace zt::test;

namespace {

const QDateTime summaryT0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

QDateTime at(int day) { return summaryT0.addDays(day); }

// A counted trade spot of one symbol, as an analysis leaves it.
AnalysisSpot tradeAt(int day, double pnl, QString symbol = "AAPL") {
    AnalysisSpot spot;
    spot.time = at(day);
    spot.PnL = pnl;
    // Zero PnL counts as a win, which gives win_rate 0.6 over the PnLs 1, 0, -1, 2 and -2.
    spot.win = pnl >= 0;
    // A buy and a sell of one unit give the spot its symbol for the ticker digests.
    spot.orders = {journalOrder({.symbol = symbol, .baseQty = "1", .price = "1"}),
                   journalOrder({.symbol = symbol, .side = OrderSide::sell, .baseQty = "1", .price = "1"})};
    return spot;
}

AnalysisSpot transactionAt(int day, AnalysisSpotType type, double amount, QString symbol = "") {
    AnalysisSpot spot;
    spot.time = at(day);
    spot.type = type;
    spot.transaction = std::make_shared<const Transaction>(Transaction{.symbol = symbol, .amount = BigFloat::num(amount)});
    // Fees and dividends keep the amount in their own fields; every other type stores it as
    // transferAmount.
    if (type == AnalysisSpotType::feeOrCommission) spot.feeOrCommission = amount;
    else if (type == AnalysisSpotType::dividend) spot.dividend = amount;
    else spot.transferAmount = amount;
    return spot;
}

AnalysisSummary summaryOf(std::vector<AnalysisSpot> spots) {
    // The opening spot goes before all others. findSpotsBetween returns it, but count leaves it
    // out, as the first test shows.
    spots.insert(spots.begin(), AnalysisSpot(false));
    // The clock stands a hundred days after summaryT0, so an absent time in a value lookup means
    // day 100.
    AnalysisSummary summary(std::make_shared<FakeClock>(summaryT0.addDays(100).toMSecsSinceEpoch()));
    summary.setSpots(std::move(spots));
    int index = 0;
    // Spots with a negative index keep it; every other spot is numbered from 1 in list order.
    for (AnalysisSpot& spot : summary.mutableSpots())
        if (spot.index >= 0) spot.index = ++index;
    return summary;
}

const AnalysisSpotTypes tradesOnly{AnalysisSpotType::trade};

TEST(AnalysisSummaryTest, RangesExcludeFromIncludeToAndCountOnlyCountedSpots) {
    const AnalysisSummary summary =
        summaryOf({tradeAt(1, 10), tradeAt(2, -4), tradeAt(3, 6), transactionAt(2, AnalysisSpotType::deposit, 50)});
    EXPECT_EQ(summary.findSpotsBetween(at(1), at(3), tradesOnly).size(), 2u);  // days 2 and 3
    EXPECT_EQ(summary.findSpotsBetween({}, {}, tradesOnly).size(), 4u);        // with the opening spot
    EXPECT_EQ(summary.count({}, {}, tradesOnly), 3);
    // The from time excludes day 1, leaving -4 + 6 = 2.
    EXPECT_DOUBLE_EQ(summary.sum(at(1), at(3), tradesOnly, AnalysisMetrics::realized_pnl), 2);
    EXPECT_DOUBLE_EQ(summary.sum({}, at(2), {AnalysisSpotType::deposit}, AnalysisMetrics::deposit), 50);
    // The average of 10, -4 and 6 is 4, and the opening spot does not count. After day 5 there are
    // no trades, so the average is 0.
    EXPECT_DOUBLE_EQ(summary.avg({}, {}, tradesOnly, AnalysisMetrics::realized_pnl), 4);
    EXPECT_DOUBLE_EQ(summary.avg(at(5), {}, tradesOnly, AnalysisMetrics::realized_pnl), 0);
    // select keeps the value the comparator ranks last: less picks 10, the largest, and greater
    // picks -4, the smallest.
    EXPECT_DOUBLE_EQ(summary.select({}, {}, tradesOnly, std::less<double>()), 10);
    EXPECT_DOUBLE_EQ(summary.select({}, {}, tradesOnly, std::greater<double>()), -4);
    EXPECT_DOUBLE_EQ(summary.select(at(2), {}, tradesOnly, std::greater<double>()), 0);  // no loss after day 2
    EXPECT_DOUBLE_EQ(summary.aggregate({}, {}, tradesOnly, AnalysisMetrics::trades_count, AnalysisAggregate::count), 3);
    EXPECT_DOUBLE_EQ(summary.aggregate({}, {}, tradesOnly, AnalysisMetrics::realized_pnl, AnalysisAggregate::max), 0);
    // startAt and endAt follow the counted spots, not the opening spot or the clock's now.
    EXPECT_EQ(summary.startAt(), at(1));
    EXPECT_EQ(summary.endAt(), at(3));
}

TEST(AnalysisSummaryTest, WinRateAverageAndValueAtOrBefore) {
    std::vector<AnalysisSpot> spots = {tradeAt(1, 1), tradeAt(2, 0), tradeAt(3, -1), tradeAt(4, 2), tradeAt(5, -2)};
    for (std::size_t i = 0; i < spots.size(); ++i) spots[i].equityCumulated = static_cast<double>(i + 1) * 10;
    const AnalysisSummary summary = summaryOf(spots);
    EXPECT_DOUBLE_EQ(summary.avg({}, {}, tradesOnly, AnalysisMetrics::win_rate), 0.6);  // PnL 0 is a win
    // value takes the last matching spot at or before the time; day 3 has equity 30.
    EXPECT_DOUBLE_EQ(summary.value(at(3), tradesOnly, AnalysisMetrics::equity), 30);
    EXPECT_DOUBLE_EQ(summary.value(at(0), tradesOnly, AnalysisMetrics::equity), 0);  // the opening spot
    EXPECT_DOUBLE_EQ(summary.value(at(0), {AnalysisSpotType::deposit}, AnalysisMetrics::equity), 0);
    // With no deposit at or before day 0, findSpotAtOrBefore gives a default spot with index 0.
    EXPECT_EQ(summary.findSpotAtOrBefore(at(0), {AnalysisSpotType::deposit}).index, 0);  // fresh default spot
    EXPECT_DOUBLE_EQ(summary.value({}, tradesOnly, AnalysisMetrics::equity), 50);  // absent time is now
}

TEST(AnalysisSummaryTest, EmptySummaryAnswersWithZeros) {
    auto clock = std::make_shared<FakeClock>();
    const AnalysisSummary summary(clock);
    // A summary never given spots is in error status. It answers with zeros, uses the clock's now
    // as both ends, and gives a middle risk score of 3.
    EXPECT_EQ(summary.status, AnalysisSummaryStatus::error);
    EXPECT_DOUBLE_EQ(summary.sum({}, {}, tradesOnly, AnalysisMetrics::realized_pnl), 0);
    EXPECT_DOUBLE_EQ(summary.avg({}, {}, tradesOnly, AnalysisMetrics::realized_pnl), 0);
    EXPECT_EQ(summary.startAt(), clock->now());
    EXPECT_EQ(summary.endAt(), clock->now());
    EXPECT_TRUE(summary.getTickersSummary({}, {}).empty());
    EXPECT_DOUBLE_EQ(summary.getRiskScore({}, {}), 3);
}

TEST(AnalysisSummaryTest, RiskScores) {
    struct Case {
        const char* name;
        std::vector<double> pnls;
        double score;
    };
    const std::vector<Case> cases = {
        {"no trades", {}, 3},
        {"one loss: drawdown unbounded before any peak", {-5}, 7},
        {"one win", {5}, 3},
        // average 0, σ 1000 → 3 + 3; peak 1000 then 0 → drawdown 100 % → 4
        {"full volatility and drawdown", {1000, -1000}, 10},
        // average 50, σ 50 → 0.3 + 1.5; drawdown 0
        {"steady gains", {100, 0, 100, 0}, 0.3 + 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<AnalysisSpot> spots;
        for (std::size_t i = 0; i < c.pnls.size(); ++i) spots.push_back(tradeAt(static_cast<int>(i) + 1, c.pnls[i]));
        EXPECT_NEAR(summaryOf(spots).getRiskScore({}, {}), c.score, 1e-12);
    }
    // The drawdown from the peak 100 down to 50 is 50. Volatility is the population standard
    // deviation around the mean 25, dividing by 3 rather than 2.
    JournalRiskCalculator calculator{{100, -50, 25}};
    EXPECT_DOUBLE_EQ(calculator.calculateMaxDrawdown(), 50);
    EXPECT_NEAR(calculator.calculateVolatility(), std::sqrt((75.0 * 75 + 75.0 * 75 + 0) / 3), 1e-12);
}

TEST(AnalysisSummaryTest, TickerDigests) {
    std::vector<AnalysisSpot> spots;
    for (int i = 0; i < 12; ++i) spots.push_back(tradeAt(i + 1, i * 10.0, QStringLiteral("S%1").arg(i)));
    spots.push_back(tradeAt(20, -15, "S11"));
    spots.push_back(transactionAt(21, AnalysisSpotType::dividend, 3, "KO"));
    const AnalysisSummary summary = summaryOf(spots);
    const auto digests = summary.getTickersSummary({}, {});
    // Twelve trade symbols plus KO's dividend make 13 digests.
    ASSERT_EQ(digests.size(), 13u);
    EXPECT_EQ(digests[0].symbol, "S11");
    EXPECT_EQ(digests[0].wins, 1);
    EXPECT_EQ(digests[0].losses, 1);
    EXPECT_DOUBLE_EQ(digests[0].loss, -15);
    const double total = 10.0 * (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11);
    // S11 nets 110 - 15 = 95. Its share divides that by 660, the sum of the winning PnLs only.
    EXPECT_DOUBLE_EQ(digests[0].share, (110 - 15) / total);
    const auto ko = std::find_if(digests.begin(), digests.end(), [](const auto& d) { return d.symbol == "KO"; });
    ASSERT_NE(ko, digests.end());
    EXPECT_DOUBLE_EQ(ko->dividends, 3);
    EXPECT_EQ(ko->wins + ko->losses, 0);
    const auto top = summary.getMostProfitableTickers({}, {});
    // Ten are kept, ranked by net result: S10 at 100, S11 at 95, then S9 down to S2 at 20.
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[9].symbol, "S2");

    const auto losing = summaryOf({tradeAt(1, -1, "A"), tradeAt(2, -2, "B")}).getTickersSummary({}, {});
    ASSERT_EQ(losing.size(), 2u);
    // When no ticker has a positive PnL, every share is 0 instead of a division by zero.
    EXPECT_EQ(losing[0].share, 0);
    EXPECT_EQ(losing[1].share, 0);
}

TEST(AnalysisSummaryTest, EnumerationsReadBackByName) {
    // text prefixes the enum's type name, while parse takes the bare member name.
    EXPECT_EQ(enumInfoOf<AnalysisMetrics>().text(AnalysisMetrics::win_rate), "AnalysisMetrics.win_rate");
    EXPECT_EQ(enumInfoOf<AnalysisMetrics>().parse("drawdown_relative"), AnalysisMetrics::drawdown_relative);
    EXPECT_EQ(enumInfoOf<AnalysisSpotType>().parse("withdraw"), AnalysisSpotType::withdraw);
    EXPECT_EQ(enumInfoOf<AnalysisAggregate>().parse("rate"), AnalysisAggregate::rate);
}

}  // namespace
