/*
 * Tests DataAnalysisService against FakeAnalysisSources and a FakeClock that they share. The
 * fixture lays out orders at times counted back from the fake clock, runs one analysis, waits for
 * it through startTask, and reads back the counted trade spots. The tests check first-in-first-out
 * pairing of fills, the contents of trade spots, currency conversion, how transactions map to
 * spots, directions compared with 24 hours earlier, dividends, failure and not-connected statuses,
 * skipped unreadable fills and their log lines. They also cover an analysis cut off by a closed
 * connection and two analyses that overlap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "services/data_analysis/DataAnalysisService.h"
#include "support/AsyncTestSupport.h"
#include "support/TestSupport.h"
#include "services/data_analysis/JournalFixtures.h"

using namespace zt;
using namespace zt::test;

namespace {

constexpr qint64 hourMs = 3600 * 1000;

// The clock is shared by the sources and the service, so advancing it releases delayed fake
// requests. The sources pointer is handed to the service when the fixture is built, so reassigning
// it later does not reach this service.
class DataAnalysisServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeAnalysisSources> sources = std::make_shared<FakeAnalysisSources>(clock);
    DataAnalysisService service{{sources, clock}};

    // Closes the fake broker session at the end of every test, the same call that the
    // connection-close test makes while an analysis waits.
    ~DataAnalysisServiceTest() override { sources->closeSession(); }

    // Takes fractional hours, so 49.5 hours back is nowMs − 178,200,000 ms. This lets a test place
    // a fill between two whole-hour fills.
    qint64 hoursAgo(double hours) const { return clock->nowMs() - static_cast<qint64>(hours * hourMs); }

    void addOrder(QString symbol, OrderSide side, QString qty, QString price, double hoursBack,
                  OrderStatus status = OrderStatus::filled) {
        sources->orderList.push_back(journalOrder({.symbol = symbol, .side = side, .baseQty = qty, .price = price,
                                                   .updatedMs = hoursAgo(hoursBack), .status = status}));
    }

    // The analysis's trades (counted ones), in time order.
    std::vector<AnalysisSpot> trades() const {
        // Empty bounds cover the whole summary. The filter drops any trade spot with a negative
        // index, which is the index the opening spot carries.
        return service.summary().findSpotsBetween({}, {}, {AnalysisSpotType::trade},
                                                  [](const AnalysisSpot& s) { return s.index >= 0; });
    }

    // Only suitable when no fake request is delayed, because the result is read at once. get()
    // rethrows the analysis error, so failure tests use startTask directly.
    AnalysisSummaryPtr analyseNow() {
        auto outcome = startTask(PendingAnalysis::wait(service.analyse()));
        EXPECT_TRUE(outcome->done);
        return outcome->get();
    }
};

// Each tuple holds side, quantity, price and status. pnls and quantities list the expected closed
// trades in order.
struct PairingCase {
    const char* name;
    std::vector<std::tuple<OrderSide, const char*, const char*, OrderStatus>> orders;  // side, qty, price, status
    std::vector<double> pnls;
    std::vector<QString> quantities;
};

TEST_F(DataAnalysisServiceTest, PairsFilledOrdersFirstInFirstOutBySide) {
    const auto buy = OrderSide::buy, sell = OrderSide::sell;
    const auto filled = OrderStatus::filled;
    // Worked cases: selling 1.5 at 120 closes the lot of 1 bought at 100 (+20) and then half of
    // the lot bought at 90 (+15). Selling 3 at 110 closes 1 (+10) and leaves a short of 2 that the
    // later buy at 105 closes (+10). Selling 4e39 closes the lot of 1 (+10) and then 4e39 − 1 of
    // the big lot, for 4e40 − 10.
    const std::vector<PairingCase> cases = {
        {"long win", {{buy, "1", "100", filled}, {sell, "1", "110", filled}}, {10}, {"1"}},
        {"profitable short", {{sell, "1", "110", filled}, {buy, "1", "100", filled}}, {10}, {"1"}},
        {"losing short", {{sell, "1", "100", filled}, {buy, "1", "110", filled}}, {-10}, {"1"}},
        {"partial exit drops open rest", {{buy, "2", "100", filled}, {sell, "1", "101", filled}}, {1}, {"1"}},
        {"two buys, no trade", {{buy, "1", "100", filled}, {buy, "1", "90", filled}}, {}, {}},
        {"exit closes oldest lots first",
         {{buy, "1", "100", filled}, {buy, "1", "90", filled}, {sell, "1.5", "120", filled}},
         {20, 15},
         {"1", "0.5"}},
        {"excess opens the other way",
         {{buy, "1", "100", filled}, {sell, "3", "110", filled}, {buy, "2", "105", filled}},
         {10, 10},
         {"1", "2"}},
        {"cancelled and partly filled ignored",
         {{buy, "1", "100", OrderStatus::canceled},
          {buy, "1", "100", filled},
          {sell, "1", "120", OrderStatus::partially_filled},
          {sell, "1", "105", filled}},
         {5},
         {"1"}},
        {"breakeven is a win", {{buy, "1", "100", filled}, {sell, "1", "100", filled}}, {0}, {"1"}},
        {"third order stays open", {{buy, "1", "1", filled}, {sell, "1", "2", filled}, {buy, "1", "3", filled}}, {1}, {"1"}},
        // Values beyond 128 bits: the pairing in BigFloat, with the same rules.
        {"quantities beyond 128 bits",
         {{buy, "1", "100", filled}, {buy, "1e40", "100", filled}, {sell, "4e39", "110", filled}},
         {10, 4e40 - 10},
         {"1", "3999999999999999999999999999999999999999"}},
        {"decimals beyond 128 bits", {{sell, "0.5", "100", filled}, {buy, "1e-40", "90", filled}}, {1e-39}, {"1e-40"}},
    };
    for (const PairingCase& c : cases) {
        SCOPED_TRACE(c.name);
        sources->orderList.clear();
        // Each order is placed one hour after the one before, counting down from 100 hours back,
        // so the list order is the time order.
        double hours = 100;
        for (const auto& [side, qty, price, status] : c.orders)
            addOrder(QStringLiteral("AAPL"), side, QString::fromLatin1(qty), QString::fromLatin1(price), hours--, status);
        analyseNow();
        const auto found = trades();
        ASSERT_EQ(found.size(), c.pnls.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_DOUBLE_EQ(found[i].PnL, c.pnls[i]);
            // A trade counts as a win when its PnL is at least 0, so breakeven counts as a win.
            EXPECT_EQ(found[i].win, c.pnls[i] >= 0);
            EXPECT_EQ(found[i].quantity(), BigFloat::parse(c.quantities[i].toStdString()));
            // Every trade holds exactly its opening and closing order, even when one order is
            // split across several trades.
            EXPECT_EQ(found[i].orders.size(), 2u);
        }
        EXPECT_EQ(service.summary().wins + service.summary().losses, static_cast<int>(c.pnls.size()));
    }
}

// The spots come out as the opening spot, then trades in exit-time order, each carrying its
// symbol. The MSFT trade loses 2 × (9 − 10) = −2.
TEST_F(DataAnalysisServiceTest, TradeSpotCarriesExitTimeOrdersAndOpeningSpot) {
    addOrder("AAPL", OrderSide::buy, "1", "100", 50);
    addOrder("MSFT", OrderSide::buy, "2", "10", 49);
    addOrder("AAPL", OrderSide::sell, "1", "110", 48);
    addOrder("MSFT", OrderSide::sell, "2", "9", 47);
    analyseNow();
    const auto& spots = service.summary().spots();
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_EQ(spots[0].index, -1);
    // The opening spot sits at the smallest date and has index −1, so it sorts before every real
    // spot.
    EXPECT_EQ(spots[0].time, JsonRead::smallestDateTime());
    EXPECT_EQ(spots[1].index, 1);
    EXPECT_EQ(spots[1].symbol(), "AAPL");
    EXPECT_EQ(spots[1].time.toMSecsSinceEpoch(), hoursAgo(48));
    EXPECT_EQ(spots[1].orders[0]->side(), OrderSide::buy);
    EXPECT_EQ(spots[1].entryPrice(), BigFloat::num(100));
    EXPECT_EQ(spots[1].exitPriceTotal(), BigFloat::num(110));
    EXPECT_EQ(spots[2].symbol(), "MSFT");
    EXPECT_DOUBLE_EQ(spots[2].PnL, -2);
    EXPECT_EQ(service.summary().status, AnalysisSummaryStatus::completed);
}

// Everything is converted into the user's currency, EUR, at 0.5 per USD.
TEST_F(DataAnalysisServiceTest, QuoteOnlyExitAndConversionRates) {
    sources->currency = "EUR";
    sources->rates["USD_EUR"] = 0.5;
    addOrder("AAPL", OrderSide::buy, "2", "100", 10);
    // This sell has no base quantity but a quote amount of 220 at price 110. Its quantity is read
    // as 220 / 110 = 2, which closes the buy of 2.
    sources->orderList.push_back(journalOrder({.symbol = "AAPL", .side = OrderSide::sell, .baseQty = "0",
                                               .price = "110", .updatedMs = hoursAgo(9), .quoteQty = "220"}));
    auto position = std::make_shared<Position>();
    position->ticker.quoteAsset = "USD";
    position->qty = BigFloat::num(-2);  // short
    position->avgEntryPrice = BigFloat::num(50);
    position->currentPrice = BigFloat::num(40);
    sources->positionList.push_back(position);
    sources->transactionList.push_back(
        {.type = TransactionType::deposit, .datetime = QDateTime::fromMSecsSinceEpoch(hoursAgo(30)),
         .amount = BigFloat::num(1000), .amountCurrency = "USD", .notes = "wire"});
    auto summary = analyseNow();
    EXPECT_EQ(summary->currency.code, "EUR");
    ASSERT_EQ(trades().size(), 1u);
    EXPECT_DOUBLE_EQ(trades()[0].PnL, 10);  // 2 × 10 × 0.5
    EXPECT_DOUBLE_EQ(summary->unrealizedPnl, 10);  // -2 × (40 − 50) × 0.5
    const auto deposits = summary->findSpotsBetween({}, {}, {AnalysisSpotType::deposit});
    ASSERT_EQ(deposits.size(), 1u);
    EXPECT_DOUBLE_EQ(deposits[0].transferAmount, 500);
    EXPECT_EQ(deposits[0].notes, "wire");
    // The equity over trades and deposits is the converted trade PnL plus the converted deposit:
    // 10 + 500 = 510.
    EXPECT_DOUBLE_EQ(summary->value({}, {AnalysisSpotType::trade, AnalysisSpotType::deposit}, AnalysisMetrics::equity),
                     510);
}

// Each transaction is placed one hour after the one before, so their spots keep the order of
// kinds. Transactions of the trade type produce no spots, as the count of kinds plus the opening
// spot shows.
TEST_F(DataAnalysisServiceTest, TransactionsBecomeSpotsByTypeAndTradeTransactionsAreSkipped) {
    const std::vector<std::pair<TransactionType, AnalysisSpotType>> kinds = {
        {TransactionType::feeOrCommission, AnalysisSpotType::feeOrCommission},
        {TransactionType::deposit, AnalysisSpotType::deposit},
        {TransactionType::withdrawal, AnalysisSpotType::withdraw},
        {TransactionType::dividend, AnalysisSpotType::dividend},
        {TransactionType::exchange, AnalysisSpotType::exchange},
    };
    for (std::size_t i = 0; i < kinds.size(); ++i)
        sources->transactionList.push_back({.type = kinds[i].first,
                                            .datetime = QDateTime::fromMSecsSinceEpoch(hoursAgo(100 - i)),
                                            .symbol = "KO", .amount = BigFloat::num(-3), .amountCurrency = "USD"});
    sources->transactionList.push_back({.type = TransactionType::trade, .amount = BigFloat::num(5)});
    sources->transactionList.push_back({.type = TransactionType::trade, .amount = BigFloat::num(6)});
    auto summary = analyseNow();
    const auto& spots = summary->spots();
    ASSERT_EQ(spots.size(), kinds.size() + 1);  // with the opening spot
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const AnalysisSpot& spot = spots[i + 1];
        EXPECT_EQ(spot.type, kinds[i].second);
        EXPECT_EQ(spot.index, static_cast<int>(i) + 1);  // first counted spot is 1 whatever its type
        // Each kind puts its −3 into a single one of these three fields, so their sum is −3
        // whatever the kind.
        EXPECT_DOUBLE_EQ(spot.feeOrCommission + spot.transferAmount + spot.dividend, -3);
    }
    // fee −3, deposit −3, withdraw −3, dividend none, exchange −3
    EXPECT_DOUBLE_EQ(spots[4].equityCumulated, -9);
    EXPECT_DOUBLE_EQ(spots[5].equityCumulated, -12);
}

// Comparing now with 24 hours ago: realized PnL went from 10 to 6, equity from 10 to 5 after the
// fee, the average from 10 to 3, and the win rate from 1 to 0.5.
TEST_F(DataAnalysisServiceTest, DirectionsCompareWithTwentyFourHoursAgo) {
    // 25 h ago: a win of 10; 23 h ago: a loss of 4.
    addOrder("A", OrderSide::buy, "1", "100", 26);
    addOrder("A", OrderSide::sell, "1", "110", 25);
    addOrder("B", OrderSide::buy, "1", "100", 24);
    addOrder("B", OrderSide::sell, "1", "96", 23);
    sources->transactionList.push_back({.type = TransactionType::feeOrCommission,
                                        .datetime = QDateTime::fromMSecsSinceEpoch(hoursAgo(1)),
                                        .amount = BigFloat::num(-1), .amountCurrency = "USD"});
    auto summary = analyseNow();
    EXPECT_EQ(summary->realizedPnlDirection, AnalysisDirection::down);     // 6 − 10
    EXPECT_EQ(summary->equityDirection, AnalysisDirection::down);          // 5 − 10
    EXPECT_EQ(summary->feesDirection, AnalysisDirection::down);            // −1 − 0
    EXPECT_EQ(summary->realizedPnlAvgDirection, AnalysisDirection::down);  // 3 − 10
    EXPECT_EQ(summary->winRateDirection, AnalysisDirection::down);         // 0.5 − 1
    EXPECT_EQ(summary->wins, 1);
    EXPECT_EQ(summary->losses, 1);
    // Drawdowns follow the cumulated PnL: peak 10, then 6.
    const auto found = trades();
    // The drawdown is measured from the peak of cumulated PnL: 10 − 6 = 4 absolute, and 4 / 10 =
    // 0.4 relative.
    EXPECT_DOUBLE_EQ(found[1].drawdownAbsolute, 4);
    EXPECT_DOUBLE_EQ(found[1].drawdownRelative, 0.4);
}

// With no trades at either time, a deposit 2 hours ago raises equity, while the average and
// win-rate directions are still expected to be down.
TEST_F(DataAnalysisServiceTest, OnlyRecentDepositsLeaveRatioDirectionsDown) {
    sources->transactionList.push_back({.type = TransactionType::deposit,
                                        .datetime = QDateTime::fromMSecsSinceEpoch(hoursAgo(2)),
                                        .amount = BigFloat::num(100), .amountCurrency = "USD"});
    auto summary = analyseNow();
    EXPECT_EQ(summary->equityDirection, AnalysisDirection::up);
    EXPECT_EQ(summary->realizedPnlAvgDirection, AnalysisDirection::down);
    EXPECT_EQ(summary->winRateDirection, AnalysisDirection::down);
}

// The dividend of 7 comes after a losing trade of −10. Equity stays at −10 and the drawdown does
// not move.
TEST_F(DataAnalysisServiceTest, DividendChangesNeitherEquityNorDrawdown) {
    addOrder("A", OrderSide::buy, "1", "100", 30);
    addOrder("A", OrderSide::sell, "1", "90", 29);
    sources->transactionList.push_back({.type = TransactionType::dividend,
                                        .datetime = QDateTime::fromMSecsSinceEpoch(hoursAgo(28)),
                                        .symbol = "A", .amount = BigFloat::num(7), .amountCurrency = "USD"});
    auto summary = analyseNow();
    const auto& spots = summary->spots();
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_DOUBLE_EQ(spots[2].dividend, 7);
    EXPECT_DOUBLE_EQ(spots[2].equityCumulated, -10);
    EXPECT_DOUBLE_EQ(spots[2].drawdownAbsolute, spots[1].drawdownAbsolute);
    EXPECT_DOUBLE_EQ(spots[2].drawdownRelative, 0);  // the peak never left 0
}

// The user's currency code "eur" comes back upper-cased. The orders are never read, so the summary
// has no spots at all, not even the opening spot.
TEST_F(DataAnalysisServiceTest, NotConnectedGivesAnEmptySummaryInTheUsersCurrency) {
    sources->isConnected = false;
    sources->currency = "eur";
    addOrder("A", OrderSide::buy, "1", "100", 30);
    auto summary = analyseNow();
    EXPECT_EQ(summary->status, AnalysisSummaryStatus::not_connected);
    EXPECT_EQ(summary->currency.code, "EUR");
    EXPECT_TRUE(summary->spots().empty());
    EXPECT_EQ(summary->wins + summary->losses, 0);
}

// Every case sets up a ZZZ-quoted trade and a USDT fee, so both conversions are attempted before
// each case changes one input.
TEST_F(DataAnalysisServiceTest, FailuresEndTheAnalysisWithAnError) {
    struct Case {
        const char* name;
        std::function<void(FakeAnalysisSources&)> arrange;
        QString message;
    };
    const std::vector<Case> cases = {
        {"unknown user currency", [](FakeAnalysisSources& s) { s.currency = "XXX"; }, "Currency not found: XXX"},
        {"unknown quote asset",
         [](FakeAnalysisSources& s) { s.unknownAssets << "ZZZ"; },
         "Currency not found: ZZZ or USD"},
        {"rate not a number",
         [](FakeAnalysisSources& s) { s.rates["USDT_USD"] = std::nan(""); },
         "Currency not found: USDT or USD"},
        {"transactions refused",
         [](FakeAnalysisSources& s) { s.transactionsError = "You have to connect to a brokerto retreive an analysis."; },
         "You have to connect to a brokerto retreive an analysis."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's service keeps its own sources, so each case builds new sources and a fresh
        // service wired to them.
        sources = std::make_shared<FakeAnalysisSources>(clock);
        DataAnalysisService fresh({sources, clock});
        sources->orderList = {
            journalOrder({.symbol = "Z", .baseQty = "1", .price = "1", .updatedMs = hoursAgo(3), .quoteAsset = "ZZZ"}),
            journalOrder({.symbol = "Z", .side = OrderSide::sell, .baseQty = "1", .price = "2",
                          .updatedMs = hoursAgo(2), .quoteAsset = "ZZZ"}),
        };
        sources->transactionList.push_back({.type = TransactionType::feeOrCommission,
                                            .datetime = QDateTime::fromMSecsSinceEpoch(hoursAgo(1)),
                                            .amount = BigFloat::num(-1), .amountCurrency = "USDT"});
        c.arrange(*sources);
        auto outcome = startTask(PendingAnalysis::wait(fresh.analyse()));
        ASSERT_TRUE(outcome->done);
        try {
            outcome->get();
            ADD_FAILURE() << "no error";
        } catch (const ServerException& error) {
            EXPECT_EQ(error.message().value_or(QString()), c.message);
        }
        // The status is error whether or not get() threw.
        EXPECT_EQ(fresh.summary().status, AnalysisSummaryStatus::error);
    }
}

// Every figure of a summary that the gadgets show, as one text to compare.
std::string journalFigures(const AnalysisSummary& summary) {
    std::ostringstream out;
    out << "status " << static_cast<int>(summary.status) << " wins " << summary.wins << " losses " << summary.losses
        << " directions " << static_cast<int>(summary.equityDirection) << static_cast<int>(summary.feesDirection)
        << static_cast<int>(summary.winRateDirection) << static_cast<int>(summary.realizedPnlDirection)
        << static_cast<int>(summary.realizedPnlAvgDirection) << " risk " << summary.getRiskScore({}, {}) << "\n";
    for (const AnalysisSpot& spot : summary.spots())
        out << spot.index << " " << static_cast<int>(spot.type) << " " << spot.time.toMSecsSinceEpoch() << " "
            << spot.symbol().toStdString() << " " << spot.quantity().toString() << " PnL " << spot.PnL << " win "
            << spot.win << " equity " << spot.equityCumulated << " drawdown " << spot.drawdownAbsolute << " "
            << spot.drawdownRelative << "\n";
    for (const TickerSummary& ticker : summary.getTickersSummary({}, {}))
        out << ticker.symbol.toStdString() << " " << ticker.profit << " " << ticker.loss << " " << ticker.wins << " "
            << ticker.losses << " " << ticker.share << "\n";
    return out.str();
}

// A fill that carries nothing (no quantity, no price to read a quote amount with) and fills whose
// quantity or value no double holds are left out with a log line: the rest of the journal is as
// without them.
TEST_F(DataAnalysisServiceTest, FillsWithoutQuantityOrBeyondTheRangeOfNumbersAreSkippedAndLogged) {
    // Gives the service a support folder whose log text the test reads at the end.
    test::TempSupportFolder folder;
    const auto order = [this](QString id, QString symbol, OrderSide side, QString base, QString price, double hours,
                              QString quote = QStringLiteral("0")) {
        return journalOrder({.symbol = symbol, .side = side, .baseQty = base, .price = price,
                             .updatedMs = hoursAgo(hours), .quoteQty = quote, .orderId = id});
    };
    const auto buy = OrderSide::buy, sell = OrderSide::sell;
    // The good journal contains AAPL +10 and MSFT −2, then an AAPL short of 1 at 120 whose half is
    // closed at 125 (−2.5).
    const std::vector<OrderPtr> good = {
        order("1", "AAPL", buy, "1", "100", 50),   order("2", "MSFT", buy, "2", "10", 49),
        order("3", "AAPL", sell, "1", "110", 48),  order("4", "MSFT", sell, "2", "9", 47),
        order("5", "AAPL", sell, "1", "120", 10),  order("6", "AAPL", buy, "0.5", "125", 2),
    };
    sources->transactionList.push_back({.type = TransactionType::deposit,
                                        .datetime = QDateTime::fromMSecsSinceEpoch(hoursAgo(60)),
                                        .amount = BigFloat::num(1000), .amountCurrency = "USD"});
    sources->orderList = good;
    const std::string expected = journalFigures(*analyseNow());
    ASSERT_EQ(service.summary().status, AnalysisSummaryStatus::completed);

    // The number in each pair is the position in the good list that the bad fill is inserted
    // before. Both h2 and h3 go before the good order at position 4.
    const std::vector<std::pair<std::size_t, OrderPtr>> bad = {
        {1, order("z1", "AAPL", sell, "0", "0", 49.5)},            // nothing filled, no price
        {2, order("z2", "AAPL", sell, "0", "0", 48.5, "5")},       // a quote amount without price
        {3, order("h1", "MSFT", buy, "1e400", "10", 47.5)},        // quantity beyond doubles
        {4, order("h2", "BIG", buy, "1e200", "1e200", 20)},        // value beyond doubles
        {4, order("h3", "BIG", sell, "1e200", "2e200", 19)},
        {5, order("h4", "AAPL", sell, "1", "1e400", 5)},           // price beyond doubles
    };
    // Each in its place in time, before the good order of that index.
    std::vector<OrderPtr> mixed = good;
    // Inserting from the back keeps every earlier position valid. The two fills for position 4 end
    // up as h2 then h3, in time order.
    for (auto it = bad.rbegin(); it != bad.rend(); ++it)
        mixed.insert(mixed.begin() + static_cast<std::ptrdiff_t>(it->first), it->second);
    sources->orderList = mixed;
    const auto summary = analyseNow();
    EXPECT_EQ(summary->status, AnalysisSummaryStatus::completed);
    EXPECT_EQ(journalFigures(*summary), expected);
    EXPECT_TRUE(std::isfinite(summary->getRiskScore({}, {})));
    const QString log = folder.logText();
    // z1 and z2 are counted as having no readable quantity. h1 to h4 are counted as beyond the
    // range of numbers, and each message names the first skipped order.
    EXPECT_TRUE(log.contains("The journal skipped 2 filled order(s) without a readable quantity (the first: order z1 of AAPL)"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("The journal skipped 4 filled order(s) whose quantity or value is beyond the range of "
                             "numbers (the first: order h1 of MSFT)"))
        << log.toStdString();
}

TEST_F(DataAnalysisServiceTest, AnAnalysisWaitingWhenTheBrokerConnectionClosesFailsAndLeavesNoTimer) {
    addOrder("A", OrderSide::buy, "1", "100", 3);
    // Holds the transactions request for 10 seconds of fake time, so the analysis stays waiting on
    // it.
    sources->transactionsDelay = std::chrono::seconds(10);
    auto pending = service.analyse();
    auto waiter = startTask(PendingAnalysis::wait(pending));
    ASSERT_EQ(sources->heldRequests(), 1);

    sources->closeSession();
    ASSERT_TRUE(pumpUntil([&] { return waiter->done; }));
    EXPECT_TRUE(waiter->error);
    EXPECT_TRUE(pending->isFinished());
    EXPECT_EQ(service.summary().status, AnalysisSummaryStatus::error);
    // After the failure, no request is still held and no timer is left on the fake clock.
    EXPECT_EQ(sources->heldRequests(), 0);
    EXPECT_EQ(clock->pendingCount(), 0);
}

// The first analysis waits 10 seconds for transactions, but its trades are already in its summary.
// Both waiters wait on that same first pending analysis.
TEST_F(DataAnalysisServiceTest, OverlappedAnalysisFinishesOnItsOwnSummary) {
    addOrder("A", OrderSide::buy, "1", "100", 3);
    addOrder("A", OrderSide::sell, "1", "110", 2);
    sources->transactionsDelay = std::chrono::seconds(10);
    auto first = service.analyse();
    EXPECT_EQ(service.summary().status, AnalysisSummaryStatus::analyzing);
    EXPECT_EQ(trades().size(), 1u);  // trades are in before the transactions arrive
    auto firstWaiter = startTask(PendingAnalysis::wait(first));
    auto secondWaiter = startTask(PendingAnalysis::wait(first));

    sources->transactionsDelay = std::chrono::seconds(0);
    sources->orderList.clear();
    // The second analysis sees no orders and no delay, so it completes at once and becomes the
    // service's pending and current analysis.
    auto second = service.analyse();
    EXPECT_EQ(service.pendingAnalysis(), second);
    EXPECT_EQ(service.summary().status, AnalysisSummaryStatus::completed);

    // Releases the first analysis's held request. It finishes on its own summary, with its single
    // win, while the service keeps the second's summary with only the opening spot.
    clock->advance(std::chrono::seconds(10));
    ASSERT_TRUE(pumpUntil([&] { return firstWaiter->done && secondWaiter->done; }));
    EXPECT_EQ(firstWaiter->get(), first->summary());
    EXPECT_EQ(first->summary()->status, AnalysisSummaryStatus::completed);
    EXPECT_EQ(first->summary()->wins, 1);
    EXPECT_EQ(service.currentSummary(), second->summary());
    EXPECT_EQ(service.summary().wins, 0);
    EXPECT_EQ(service.summary().spots().size(), 1u);
}

}  // namespace
