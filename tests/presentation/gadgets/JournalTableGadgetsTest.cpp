/*
 * Tests for the four journal table gadgets (analysis spots, distribution, profitable tickers and
 * assets), for the journal query cache and for the journal builder registry. Each gadget is built
 * over an analysed GadgetFixture account, or over a fake account for assets, and shown alone in a
 * window. It is then checked through its controller's rows, the cell texts a cell builder produces
 * for them, its stored status JSON, and its treemap nodes or ring sections. Period changes go
 * through fixture.section->from, and sorting goes through headerTapped with a column taken from
 * the controller. The assets tests hold every balance request open on a completer and release the
 * answers in an order the test chooses.
 */
#include "presentation/gadgets/GadgetJournalAnalysisSpots.h"
#include "presentation/gadgets/GadgetJournalAssets.h"
#include "presentation/gadgets/GadgetJournalDistribution.h"
#include "presentation/gadgets/GadgetJournalProfitableTickers.h"

#include "core/async/Completer.h"
#include "presentation/gadgets/AnalysisSpotCellBuilder.h"
#include "presentation/gadgets/GadgetBuilders.h"
#include "presentation/gadgets/GadgetStateViews.h"
#include "presentation/gadgets/GadgetTestSupport.h"
#include "presentation/gadgets/JournalAccountPort.h"
#include "presentation/gadgets/JournalQueryCache.h"
#include "presentation/gadgets/TickerDistributionCellBuilder.h"
#include "core/result/ServerException.h"
#include "presentation/gadgets/JournalAssetsRing.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/clickable_item/ClickableItem.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/treemap/ExtTreemap.h"
#include "presentation/widgets/TextView.h"
#include "services/data_analysis/JournalOracleFixture.h"
#include "support/AsyncTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

using StateView = GadgetStateDataAnalysisSupport::StateView;

// Shows a gadget alone in a window of the given size.
void showAlone(ScopedWindow& window, QWidget* gadget, QSize size) {
    // The content is set and sized before showing, and the wait for exposure lets layout and
    // painting finish, so later checks on geometry or grabbed pixels see the final size.
    window.scope->setContent(gadget);
    window.scope->resize(size);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.scope));
}

// The fixture's account analysed, and a gadget of the kind (with the stored settings) over it,
// shown in a window of its own.
template <typename Gadget>
struct GadgetWindow {
    // analyseNow runs before the gadget is built, so the gadget opens on a finished analysis and
    // can reach the content state; an empty status gives the item no stored settings.
    explicit GadgetWindow(GadgetFixture& fixture, const QString& status = {})
        : window(true, AppLocalizations::english()) {
        fixture.analyseNow();
        gadget = new Gadget(fixture.item(Gadget::type, status), fixture.section, fixture.environment());
        showAlone(window, gadget, {900, 600});
    }
    ScopedWindow window;
    Gadget* gadget = nullptr;
};

// Builds each row's cell for a throwaway column with the given id and collects its text, so a test
// reads what the table would show without finding cell widgets; a null cell gives an empty string.
// The stack QWidget serves only as the parent context for building, and the title and width of 80
// play no part in the texts.
std::vector<QString> columnTexts(ExtendedDataTableController& controller, ExtCellBuilder& builder, const QString& id) {
    std::vector<QString> out;
    QWidget context;
    ExtDataColumn column{id, QString(), 80};
    for (std::size_t i = 0; i < controller.rows().length(); ++i) {
        ExtCellPtr cell = builder.build(&context, column, *controller.rows()[i], false, Qt::white);
        out.push_back(cell ? cell->text() : QString());
    }
    return out;
}

// Returns the controller's own column object, since headerTapped takes the column itself; a
// missing id throws, so the test stops instead of dereferencing nothing.
const ExtDataColumn& columnOf(ExtendedDataTableController& controller, const QString& id) {
    for (const auto& column : controller.columns())
        if (column->id == id) return *column;
    throw std::runtime_error("no column");
}

// Trades of the distribution fixture: AAA evens out, BBB loses, CCC wins twice in three.
void addDistributionTrades(GadgetFixture& fixture) {
    // The fourth argument places the trade that many days before the fixture clock's now, as the
    // period tests show. The totals are AAA +10 and −10 = 0, BBB −20, and CCC +5 +5 −2 = +8.
    fixture.addTrade("AAA", "100", "110", 5);
    fixture.addTrade("AAA", "100", "90", 4);
    fixture.addTrade("BBB", "100", "80", 3);
    fixture.addTrade("CCC", "100", "105", 2.5);
    fixture.addTrade("CCC", "100", "105", 2);
    fixture.addTrade("CCC", "100", "98", 1);
}

}  // namespace

TEST(GadgetJournalAnalysisSpotsTest, TogglesWriteTheSettingsAndChooseTheRows) {
    GadgetFixture fixture;
    fixture.addTrade("AAA", "100", "110", 5);
    fixture.addTrade("BBB", "100", "90", 3);
    GadgetWindow<GadgetJournalAnalysisSpots> shown(fixture);
    auto* gadget = shown.gadget;
    // The content view appears only because the window helper analysed the account first.
    ASSERT_EQ(gadget->stateView(), StateView::content);
    // The default settings list all six entry kinds, in the same order as the toggles.
    EXPECT_EQ(gadget->item()->statusAsString,
              R"({"visibleSpotsTypes":"trade,dividend,feeOrCommission,deposit,withdraw,exchange"})");
    // Two trades, newest first; the opening spot is never a row.
    ASSERT_EQ(gadget->controller()->rows().length(), 2u);
    // BBB closed 3 days ago and AAA 5, so newest first puts BBB on top.
    EXPECT_EQ(gadget->controller()->rows()[0]->as<AnalysisSpotRow>().spot().symbol(), "BBB");
    EXPECT_EQ(gadget->table()->header() != nullptr, true);

    // "Trades" off: no rows, and its button is no longer toggled; on again: at the end.
    QTest::mouseClick(gadget->toggles()[0], Qt::LeftButton);
    EXPECT_EQ(gadget->controller()->rows().length(), 0u);
    EXPECT_FALSE(gadget->toggles()[0]->isToggled());
    QTest::mouseClick(gadget->toggles()[0], Qt::LeftButton);
    // Turning a kind on again appends it to the end of the stored list, so the string follows the
    // order of toggling.
    EXPECT_EQ(gadget->item()->statusAsString,
              R"({"visibleSpotsTypes":"dividend,feeOrCommission,deposit,withdraw,exchange,trade"})");
    EXPECT_EQ(gadget->controller()->rows().length(), 2u);
    // From all on, one click on every toggle turns every kind off, which stores an empty list.
    for (ClickableItem* toggle : gadget->toggles()) QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(gadget->item()->statusAsString, R"({"visibleSpotsTypes":""})");
    EXPECT_EQ(gadget->controller()->rows().length(), 0u);

    // A period that holds only the later trade.
    for (ClickableItem* toggle : gadget->toggles()) QTest::mouseClick(toggle, Qt::LeftButton);
    // A lower bound of 4 days ago leaves out AAA at 5 days and keeps BBB at 3; setting the value
    // alone updates the rows, with no further call.
    fixture.section->from.setValue(QDateTime::fromMSecsSinceEpoch(fixture.clock->nowMs() - 4 * 86'400'000LL));
    ASSERT_EQ(gadget->controller()->rows().length(), 1u);
    EXPECT_EQ(gadget->controller()->rows()[0]->as<AnalysisSpotRow>().spot().symbol(), "BBB");
}

TEST(GadgetJournalAnalysisSpotsTest, APeriodChangeKeepsTheRowsOfTheEntriesThatStayNewestFirst) {
    GadgetFixture fixture;
    fixture.addTrade("AAA", "100", "110", 5);
    fixture.addTrade("BBB", "100", "90", 2);
    fixture.addTrade("CCC", "100", "95", 2);  // closed at the same instant as BBB
    fixture.addTrade("DDD", "100", "101", 1);
    GadgetWindow<GadgetJournalAnalysisSpots> shown(fixture);
    auto* gadget = shown.gadget;
    ASSERT_EQ(gadget->stateView(), StateView::content);
    AnalysisSpotCellBuilder cells(QStringLiteral("$"));
    // Newest first; entries of one instant keep the time line's order, as a stable sort keeps it.
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), (std::vector<QString>{"DDD", "BBB", "CCC", "AAA"}));
    // Raw row pointers are kept to check afterwards that rows are reused, not rebuilt.
    std::vector<const ExtDataRow*> before;
    for (const ExtDataRowPtr& row : gadget->controller()->rows()) before.push_back(row.get());

    // At 3 days ago only AAA drops out, and the three remaining rows must be the very same
    // objects, in the same places.
    fixture.section->from.setValue(QDateTime::fromMSecsSinceEpoch(fixture.clock->nowMs() - 3 * 86'400'000LL));
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), (std::vector<QString>{"DDD", "BBB", "CCC"}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(gadget->controller()->rows()[i].get(), before[i]) << "the same row at " << i;

    // Oldest first after a tap on the date's header: the order of the time line.
    gadget->table()->headerTapped(columnOf(*gadget->controller(), "DATE"));
    fixture.section->from.setValue(std::nullopt);
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), (std::vector<QString>{"AAA", "BBB", "CCC", "DDD"}));
}

TEST(JournalQueryCacheTest, AnswersForItsSummaryAndPeriodOnly) {
    GadgetFixture fixture;
    fixture.addTrade("AAA", "100", "110", 5);
    fixture.addTrade("BBB", "100", "90", 1);
    fixture.analyseNow();
    JournalQueryCache cache;
    // The summary's shared pointer is what the cache is queried with, along with the two bounds.
    const std::shared_ptr<const AnalysisSummary> first = fixture.analysis.currentSummary();
    EXPECT_EQ(cache.tickersSummary(first, std::nullopt, std::nullopt).size(), 2u);
    // AAA at 5 days falls before the bound and BBB at 1 day after it, which leaves one ticker.
    const QDateTime twoDaysAgo = QDateTime::fromMSecsSinceEpoch(fixture.clock->nowMs() - 2 * 86'400'000LL);
    const std::vector<TickerSummary> recent = cache.tickersSummary(first, twoDaysAgo, std::nullopt);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].symbol, "BBB");
    // toUTC changes only the time spec of the same instant, and the answer must not change with
    // it.
    EXPECT_EQ(cache.tickersSummary(first, twoDaysAgo.toUTC(), std::nullopt).size(), 1u) << "the same instant";
    // A period from and to the same instant holds neither trade here.
    EXPECT_EQ(cache.tickersSummary(first, twoDaysAgo, twoDaysAgo).size(), 0u) << "another end";

    // A new analysis over the same period: its own digest.
    fixture.addTrade("CCC", "100", "120", 1);
    fixture.analyseNow();
    EXPECT_EQ(cache.tickersSummary(fixture.analysis.currentSummary(), twoDaysAgo, std::nullopt).size(), 2u);
}

TEST(JournalQueryCacheTest, GivesTheSummarysDigestOfEveryPeriod) {
    // A random account: trades of twelve symbols, dividends among the transactions.
    const JournalOracleData data = JournalOracleData::random({.orders = 3000, .symbols = 12, .transactionsPerKind = 150,
                                                              .spanDays = 120});
    // A fake clock set to the data's now keeps the generated times inside the data's span.
    auto clock = std::make_shared<FakeClock>(data.nowMs);
    DataAnalysisService service({std::make_shared<JournalOracleSources>(data), clock});
    // analyse returns a pending task, and the loop pumps events until it is finished, so the
    // summary is complete.
    auto pending = service.analyse();
    while (!pending->isFinished()) QCoreApplication::processEvents();
    const std::shared_ptr<const AnalysisSummary> summary = service.currentSummary();
    // More than a thousand entries keep the fractions of n below apart and away from the ends.
    ASSERT_GT(summary->spotCount(), 1000u);
    // Turns an entry's index into the instant of that entry, for bounds that sit exactly on
    // entries.
    auto at = [&](std::size_t i) { return QDateTime::fromMSecsSinceEpoch(summary->timeMsAt(i)); };
    const std::size_t n = summary->spotCount();
    // Unbounded sides, bounds on an entry's own instant (outside at the start, inside at the end),
    // a period without entries, and bounds before and after everything.
    const std::vector<std::pair<OptionalTime, OptionalTime>> periods = {
        {std::nullopt, std::nullopt}, {at(n / 3), std::nullopt}, {std::nullopt, at(n / 2)},
        {at(n / 4), at(3 * n / 4)},   {at(10), at(10)},           {at(n - 1).addDays(1), std::nullopt},
        {at(1).addDays(-400), at(n - 1).addDays(400)}};
    JournalQueryCache cache;
    // SCOPED_TRACE tags each failure with the index of its period.
    for (std::size_t p = 0; p < periods.size(); ++p) {
        SCOPED_TRACE(p);
        const auto& [from, to] = periods[p];
        // The summary's own query is the reference, and the cache's digest must match it field by
        // field.
        const std::vector<TickerSummary> expected = summary->getTickersSummary(from, to);
        const std::vector<TickerSummary> digest = cache.tickersSummary(summary, from, to);
        // ASSERT, not EXPECT, keeps the loop below within both vectors.
        ASSERT_EQ(digest.size(), expected.size());
        for (std::size_t i = 0; i < digest.size(); ++i) {
            EXPECT_EQ(digest[i].symbol, expected[i].symbol);
            EXPECT_EQ(digest[i].dividends, expected[i].dividends);
            EXPECT_EQ(digest[i].profit, expected[i].profit);
            EXPECT_EQ(digest[i].loss, expected[i].loss);
            EXPECT_EQ(digest[i].wins, expected[i].wins);
            EXPECT_EQ(digest[i].losses, expected[i].losses);
            // Shares are compared exactly, so the digest must compute the very same doubles.
            EXPECT_EQ(digest[i].share, expected[i].share);
        }
    }
}

TEST(GadgetJournalAnalysisSpotsTest, SortingByPnlKeepsTradesOfEqualPnlInTheOrderShown) {
    // Forty trades a day apart, newest first at start; half win 10, half lose 10.
    GadgetFixture fixture;
    for (int i = 0; i < 40; ++i)
        fixture.addTrade(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "100", i % 3 ? "110" : "90", 40 - i);
    GadgetWindow<GadgetJournalAnalysisSpots> shown(fixture);
    auto* gadget = shown.gadget;
    ASSERT_EQ(gadget->stateView(), StateView::content);
    AnalysisSpotCellBuilder cells(QStringLiteral("$"));
    const std::vector<QString> byDate = columnTexts(*gadget->controller(), cells, "SYMBOL");
    ASSERT_EQ(byDate.size(), 40u);
    // T39, one day back, leads the opening newest-first order.
    ASSERT_EQ(byDate.front(), "T39");
    // The symbols of the wins or of the losses, newest first.
    auto inDateOrder = [&](bool win) {
        std::vector<QString> out;
        for (const QString& symbol : byDate)
            if ((symbol.mid(1).toInt() % 3 != 0) == win) out.push_back(symbol);
        return out;
    };
    // Each list keeps the newest-first order of the opening table.
    const std::vector<QString> losses = inDateOrder(false), wins = inDateOrder(true);
    // The table sorts descending by date at start: the first tap keeps the direction.
    std::vector<QString> expected = wins;
    expected.insert(expected.end(), losses.begin(), losses.end());
    const ExtDataColumn& pnl = columnOf(*gadget->controller(), "PNL");
    gadget->table()->headerTapped(pnl);
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), expected) << "wins, then losses, each newest first";
    // A second tap on the same column turns it smallest first; the tied groups still keep their
    // newest-first order from before.
    gadget->table()->headerTapped(pnl);
    expected = losses;
    expected.insert(expected.end(), wins.begin(), wins.end());
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), expected) << "losses, then wins, still newest first";
}

TEST(GadgetJournalAnalysisSpotsTest, StoredKindsRestartTheGadgetAndUnreadableOnesGiveAllSix) {
    // The temporary support folder catches the log text checked at the end.
    TempSupportFolder support;
    GadgetFixture fixture;
    GadgetJournalAnalysisSpots stored(
        fixture.item(GadgetJournalAnalysisSpots::type, R"({"visibleSpotsTypes":"trade,deposit"})"), fixture.section,
        fixture.environment());
    std::vector<bool> toggled;
    for (ClickableItem* toggle : stored.toggles()) toggled.push_back(toggle->isToggled());
    // The toggles follow the order of the default settings, trade, dividend, feeOrCommission,
    // deposit, withdraw and exchange, so trade and deposit are the first and fourth.
    EXPECT_EQ(toggled, (std::vector<bool>{true, false, false, true, false, false}));

    // The kinds are given as a number, not a string, so the settings cannot be read; the gadget
    // falls back to all six kinds and logs it.
    GadgetJournalAnalysisSpots unreadable(fixture.item(GadgetJournalAnalysisSpots::type, "{\"visibleSpotsTypes\":7}"),
                                          fixture.section, fixture.environment());
    EXPECT_EQ(unreadable.visibleKinds().size(), 6u);
    EXPECT_TRUE(support.logText().contains("Unreadable journal entries settings")) << support.logText().toStdString();
}

TEST(GadgetJournalDistributionTest, LeavesOutCancelledTickersAndSortsByTheChosenColumn) {
    GadgetFixture fixture;
    addDistributionTrades(fixture);
    GadgetWindow<GadgetJournalDistribution> shown(fixture);
    auto* gadget = shown.gadget;
    ASSERT_EQ(gadget->stateView(), StateView::content);
    // The distribution's default settings are realized P&L summed.
    EXPECT_EQ(gadget->item()->statusAsString, R"({"metric":"realized_pnl", "aggregate":"sum"})");
    EXPECT_EQ(gadget->titleText(), "P&L (Σ)");
    // AAA evened out; the table opens by Total, largest first.
    TickerDistributionCellBuilder cells;
    // CCC at +8 comes before BBB at −20, and AAA with a total of 0 has no row.
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), (std::vector<QString>{"CCC", "BBB"}));
    ASSERT_TRUE(gadget->treemap());
    const auto& nodes = gadget->treemap()->nodes();
    ASSERT_EQ(nodes.size(), 2u);
    // The second node is BBB: a loss takes the down colour, and its value is the size 20, while
    // the label keeps the sign.
    EXPECT_EQ(nodes[1].color, toQColor(ThemeManager::candleSticksStyle().downColor));
    EXPECT_DOUBLE_EQ(nodes[1].value, 20);
    EXPECT_EQ(nodes[1].label, "BBB\nAmount: -20.00");

    // TOTAL is already the sort column, so a tap turns it smallest first: BBB at −20, then CCC at
    // +8.
    gadget->table()->headerTapped(columnOf(*gadget->controller(), "TOTAL"));
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), (std::vector<QString>{"BBB", "CCC"}));
    gadget->table()->headerTapped(columnOf(*gadget->controller(), "WIN_AMOUNT"));
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), (std::vector<QString>{"BBB", "CCC"}));
    gadget->table()->headerTapped(columnOf(*gadget->controller(), "LOSS_AMOUNT"));
    EXPECT_EQ(columnTexts(*gadget->controller(), cells, "SYMBOL"), (std::vector<QString>{"BBB", "CCC"}));

    // Win rate: CCC with 2 wins of 3; BBB without wins is left out.
    gadget->choose(3);
    EXPECT_EQ(gadget->item()->statusAsString, R"({"metric":"win_rate", "aggregate":"rate"})");
    EXPECT_EQ(gadget->titleText(), "Win Rate");
    ASSERT_TRUE(gadget->treemap());
    // AAA's one win of two brings it back, while BBB has no win and no tile.
    ASSERT_EQ(gadget->treemap()->nodes().size(), 2u);  // AAA won once too
    const auto ccc = std::find_if(gadget->treemap()->nodes().begin(), gadget->treemap()->nodes().end(),
                                  [](const ExtTreemapNode& node) { return node.label.startsWith("CCC"); });
    ASSERT_NE(ccc, gadget->treemap()->nodes().end());
    EXPECT_EQ(ccc->label, "CCC\nWin rate: 66.67%");
    // The tile's value is the count of wins, 2, while the label shows the rate 2 / 3 = 66.67%.
    EXPECT_DOUBLE_EQ(ccc->value, 2);

    // The hovered row's tile is outlined.
    gadget->table()->options().onMouseHoverRow(gadget->controller()->rows()[0]);
    const QString hovered = gadget->controller()->rows()[0]->as<TickerSummary>().symbol;
    ASSERT_GE(gadget->treemap()->highlightedNode(), 0);
    // highlightedNode is an int, so it is cast for indexing once it is known to be non-negative.
    EXPECT_TRUE(gadget->treemap()->nodes()[static_cast<std::size_t>(gadget->treemap()->highlightedNode())].label.startsWith(hovered));
    gadget->table()->options().onMouseLeaveRow(gadget->controller()->rows()[0]);
    EXPECT_EQ(gadget->treemap()->highlightedNode(), -1);
}

TEST(GadgetJournalDistributionTest, APeriodWithoutTradesShowsNoTreemapAndBadSettingsGiveTheFirstChoice) {
    TempSupportFolder support;
    GadgetFixture fixture;
    // A number for the metric cannot be read, so the gadget falls back to the first choice and
    // logs it.
    GadgetWindow<GadgetJournalDistribution> shown(fixture, "{\"metric\":1}");
    auto* gadget = shown.gadget;
    EXPECT_EQ(gadget->choice(), JournalDistributionChoice{});
    EXPECT_EQ(gadget->titleText(), "P&L (Σ)");
    EXPECT_TRUE(support.logText().contains("Unreadable distribution settings"));
    // An account with no trades still gives the content view, only with no treemap and no rows.
    ASSERT_EQ(gadget->stateView(), StateView::content);
    EXPECT_FALSE(gadget->treemap());
    EXPECT_EQ(gadget->controller()->rows().length(), 0u);
}

TEST(GadgetJournalProfitableTickersTest, TenMostProfitableKeepTheQueryOrderUntilAHeaderIsClicked) {
    GadgetFixture fixture;
    // Ticker Ti closes at 101 + 3i on an open of 100, 10 − 0.5i days back, so its profit grows
    // with i from +1 for T00 to +34 for T11.
    for (int i = 0; i < 12; ++i)
        fixture.addTrade(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "100", QString::number(101 + i * 3),
                         10 - i * 0.5);
    // T00's loss of 50 takes its net to −49. The ten kept are T11 down to T02, and T01 at +4 falls
    // outside the ten.
    fixture.addTrade("T00", "100", "50", 0.1);  // T00: a big loss, the smallest share
    GadgetWindow<GadgetJournalProfitableTickers> shown(fixture);
    auto* gadget = shown.gadget;
    ASSERT_EQ(gadget->stateView(), StateView::content);
    ProfitableTickerCellBuilder cells;
    const auto symbols = columnTexts(*gadget->controller(), cells, "SYMBOL");
    ASSERT_EQ(symbols.size(), 10u);
    // With no header tapped, the rows keep the query's order, T11 first and T02 last.
    EXPECT_EQ(symbols.front(), "T11");
    EXPECT_EQ(symbols.back(), "T02");
    const ExtDataColumn& percent = columnOf(*gadget->controller(), "PCT");
    // The first tap on PCT sorts largest share first, and the second tap smallest first.
    gadget->table()->headerTapped(percent);
    auto shares = [&] {
        std::vector<double> out;
        for (std::size_t i = 0; i < gadget->controller()->rows().length(); ++i)
            out.push_back(gadget->controller()->rows()[i]->as<TickerSummary>().share);
        return out;
    };
    const auto largestFirst = shares();
    EXPECT_TRUE(std::is_sorted(largestFirst.rbegin(), largestFirst.rend()));
    gadget->table()->headerTapped(percent);
    const auto smallestFirst = shares();
    EXPECT_TRUE(std::is_sorted(smallestFirst.begin(), smallestFirst.end()));
    // The two orders must differ, or the two sortedness checks would prove nothing.
    EXPECT_NE(largestFirst, smallestFirst);
    // A new period updates the rows in place and keeps the sort.
    fixture.section->from.setValue(QDateTime::fromMSecsSinceEpoch(fixture.clock->nowMs() - 6 * 86'400'000LL));
    // Six days back leaves only the later trades, so fewer than ten tickers remain, and the rows
    // change in place under the same sort.
    EXPECT_LT(gadget->controller()->rows().length(), 10u);
    EXPECT_EQ(gadget->controller()->sortColumnId(), "PCT");
    EXPECT_TRUE(gadget->controller()->ascending());
}

namespace {

// An account whose answers the test releases one by one.
class FakeJournalAccount final : public UsdRatedAccount {
public:
    // isConnected returns this flag, which the disconnection test turns off.
    bool connected = true;
    // One completer is added per request, so an index in this vector is the request's number.
    std::vector<Completer<std::optional<std::vector<Balance>>>> pending;
    int requests = 0;

    bool isConnected() const override { return connected; }
    // Each call counts the request and waits on a fresh completer; an empty answer throws a
    // ServerException, which the gadget sees as a failed request.
    QCoro::Task<std::vector<Balance>> getBalances() override {
        ++requests;
        pending.emplace_back();
        auto answer = co_await pending.back().future();
        if (!answer) throw ServerException(QStringLiteral("no account"));
        co_return *answer;
    }
};

// Builds the assets gadget with a fresh layout item, no section, and an environment that carries
// only the account; building it sends the first request.
struct AssetsWindow {
    explicit AssetsWindow(FakeJournalAccount& account, QSize size = {700, 220},
                          const AppLocalizations& texts = AppLocalizations::english(), bool dark = true)
        : window(dark, texts) {
        GadgetEnvironment environment;
        environment.account = &account;
        gadget = new GadgetJournalAssets(std::make_shared<EditableLayoutItem>(), nullptr, environment);
        showAlone(window, gadget, size);
    }
    // Completes the given request, then runs the event loop twice so the answer reaches the gadget
    // before the test checks it.
    void answer(std::size_t request, std::optional<std::vector<Balance>> balances, FakeJournalAccount& account) {
        account.pending.at(request).complete(std::move(balances));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ScopedWindow window;
    GadgetJournalAssets* gadget = nullptr;
};

// BTC has 1 free and 2 locked, 3 in all, and USDT has 500 free.
std::vector<Balance> exampleBalances() { return {{"BTC", 1, 2, {}}, {"USDT", 500, 0, {}}}; }

}  // namespace

TEST(GadgetJournalAssetsTest, ThePartsExampleInTheTableAndTheRing) {
    FakeJournalAccount account;
    account.rates = {{"BTC", 60}, {"USDT", 1}};
    AssetsWindow shown(account);
    ASSERT_EQ(account.requests, 1);
    // Until the first answer arrives, the gadget shows its progress view.
    EXPECT_EQ(shown.gadget->view(), GadgetJournalAssets::View::progress);
    shown.answer(0, exampleBalances(), account);
    ASSERT_EQ(shown.gadget->view(), GadgetJournalAssets::View::content);
    GadgetJournalAssets::BalanceCellBuilder cells(QStringLiteral("$"));
    auto& controller = *shown.gadget->controller();
    // The table opens by total value largest first: USDT at $500 before BTC at 3 × 60 = $180.
    EXPECT_EQ(columnTexts(controller, cells, "ASSET"), (std::vector<QString>{"USDT", "BTC"}));
    EXPECT_EQ(columnTexts(controller, cells, "TOTAL CURR"), (std::vector<QString>{"$ 500", "$ 180"}));
    // BTC's free share is 1 of 3 = 33.33%; USDT holds nothing locked.
    EXPECT_EQ(columnTexts(controller, cells, "% FREE"), (std::vector<QString>{"100%", "33.33%"}));
    EXPECT_EQ(columnTexts(controller, cells, "% LOCKED"), (std::vector<QString>{"0%", "66.67%"}));
    // The column title takes in the currency symbol given to the gadget.
    EXPECT_EQ(columnOf(controller, "TOTAL CURR").title.resolve(shown.gadget), "Total ($)");
    shown.gadget->table()->headerTapped(columnOf(controller, "ASSET"));
    EXPECT_EQ(columnTexts(controller, cells, "ASSET"), (std::vector<QString>{"BTC", "USDT"}));

    const auto& sections = shown.gadget->ring()->sections();
    ASSERT_EQ(sections.size(), 2u);
    // The expected weights equal 60 / 560 and 500 / 560, that is 1 BTC at 60 against 500 USDT.
    EXPECT_NEAR(sections[0].weight, 10.71, 0.005);
    EXPECT_NEAR(sections[1].weight, 89.29, 0.005);
    EXPECT_EQ(shown.gadget->ring()->titles(), (QStringList{"10.71%", "89.29%"}));
    // The smaller arc (about 25 px at the ring's middle) cannot hold its title whole.
    EXPECT_EQ(shown.gadget->ring()->shownTitles(), (QStringList{"89.29%"}));
}

TEST(GadgetJournalAssetsTest, PointingAtARowWidensItsSectionFrom15To25Pixels) {
    FakeJournalAccount account;
    account.rates = {{"BTC", 60}, {"USDT", 1}};
    AssetsWindow shown(account);
    shown.answer(0, exampleBalances(), account);
    JournalAssetsRing* ring = shown.gadget->ring();
    // Without animation the hovered width applies at once, so a grab right after the hover shows
    // it.
    ring->setAnimated(false);
    // USDT's section holds the bottom of the ring (it starts at 10.71 % of the turn, clockwise from
    // the top): a point 50 px below the centre, in the band between 45 and 55 px.
    auto bandPixel = [&] {
        const QImage image = ring->grab().toImage();
        return image.pixelColor(60, 60 + 50);
    };
    const QColor usdt = shown.gadget->ring()->sections()[1].color;
    // Before the hover, this point is not painted in USDT's colour.
    EXPECT_NE(bandPixel(), usdt);
    // USDT is the first row because of the table's opening sort by total.
    const ExtDataRowPtr usdtRow = shown.gadget->controller()->rows()[0];
    ASSERT_EQ(usdtRow->as<JournalAssetRow>().balance.asset, "USDT");
    shown.gadget->table()->options().onMouseHoverRow(usdtRow);
    // The hovered row maps to ring section 1, which is USDT's.
    EXPECT_EQ(ring->hoveredRow(), 1);
    EXPECT_EQ(bandPixel(), usdt);
    // Inside the usual ring (40 px) it is the colour in both cases.
    EXPECT_EQ(ring->grab().toImage().pixelColor(60, 60 + 38), usdt);
    shown.gadget->table()->options().onMouseLeaveRow(usdtRow);
    EXPECT_NE(bandPixel(), usdt);
}

TEST(GadgetJournalAssetsTest, UnknownAssetsEmptyBalancesAndManyBalances) {
    FakeJournalAccount account;
    account.rates = {{"USDT", 1}};
    // A0 to A8 have rates 1 to 9, so eleven balances exceed the nine assets that checks later
    // reuse for colours.
    for (int i = 0; i < 9; ++i) account.rates[QStringLiteral("A%1").arg(i)] = 1 + i;
    AssetsWindow shown(account);
    // ZZZ has no rate, and USDT has a zero balance.
    std::vector<Balance> balances{{"ZZZ", 5, 0, {}}, {"USDT", 0, 0, {}}};
    for (int i = 0; i < 9; ++i) balances.push_back({QStringLiteral("A%1").arg(i), 1, 0, {}});
    shown.answer(0, balances, account);
    GadgetJournalAssets::BalanceCellBuilder cells(QStringLiteral("$"));
    auto& controller = *shown.gadget->controller();
    const auto assets = columnTexts(controller, cells, "ASSET");
    const auto totals = columnTexts(controller, cells, "TOTAL CURR");
    const auto freeShares = columnTexts(controller, cells, "% FREE");
    const auto lockedShares = columnTexts(controller, cells, "% LOCKED");
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (assets[i] == "ZZZ") {
            // An asset with no rate shows a dash instead of a total.
            EXPECT_EQ(totals[i], "—");
        }
        if (assets[i] == "USDT") {
            // A zero balance shows 0% for both shares instead of a result of dividing by zero.
            EXPECT_EQ(freeShares[i], "0%");
            EXPECT_EQ(lockedShares[i], "0%");
        }
    }
    // The unknown asset has no section; the ninth balance on keep their colours.
    const auto first = shown.gadget->ring()->sections();
    for (const auto& section : first) {
        EXPECT_NE(section.asset, "ZZZ");
        // USDT's zero and ZZZ's missing rate must not give NaN or infinite weights.
        EXPECT_TRUE(std::isfinite(section.weight));
    }
    // A balance with no rate sorts last in both directions of the total column.
    shown.gadget->table()->headerTapped(columnOf(controller, "TOTAL CURR"));
    EXPECT_EQ(columnTexts(controller, cells, "ASSET").back(), "ZZZ");  // no rate: last
    shown.gadget->table()->headerTapped(columnOf(controller, "TOTAL CURR"));
    EXPECT_EQ(columnTexts(controller, cells, "ASSET").back(), "ZZZ");

    // requestAssets sends request 1, and the same balances must keep each section's colour.
    shown.gadget->requestAssets();
    shown.answer(1, balances, account);
    const auto second = shown.gadget->ring()->sections();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].color, second[i].color) << i;

    // Nothing converts: an empty ring.
    account.rates.clear();
    shown.gadget->requestAssets();
    shown.answer(2, balances, account);
    EXPECT_TRUE(shown.gadget->ring()->sections().empty());
}

TEST(GadgetJournalAssetsTest, TheLatestAnswerWinsAndFailuresAndDisconnectionShowTheirViews) {
    FakeJournalAccount account;
    account.rates = {{"BTC", 60}, {"USDT", 1}};
    AssetsWindow shown(account);
    // The signal sends a second request while the first is still waiting.
    emit account.accountChanged();  // a second request while the first runs
    ASSERT_EQ(account.requests, 2);
    // Request 1 is answered first, with a single USDT balance of 7.
    shown.answer(1, std::vector<Balance>{{"USDT", 7, 0, {}}}, account);
    ASSERT_EQ(shown.gadget->view(), GadgetJournalAssets::View::content);
    // The late answer to request 0 is dropped, so the rows still hold only USDT.
    shown.answer(0, exampleBalances(), account);  // the earlier answer comes late: dropped
    EXPECT_EQ(shown.gadget->rows().size(), 1u);

    emit account.accountChanged();
    // An empty answer makes the fake throw, and the gadget shows its error view.
    shown.answer(2, std::nullopt, account);
    EXPECT_EQ(shown.gadget->view(), GadgetJournalAssets::View::error);
    ASSERT_TRUE(qobject_cast<GadgetErrorView*>(shown.gadget->content()));
    EXPECT_EQ(qobject_cast<GadgetErrorView*>(shown.gadget->content())->message(), "Analysis Error detected");

    // When a change signal arrives while disconnected, the gadget switches to the not-connected
    // view.
    account.connected = false;
    emit account.accountChanged();
    EXPECT_EQ(shown.gadget->view(), GadgetJournalAssets::View::notConnected);
    EXPECT_EQ(qobject_cast<GadgetErrorView*>(shown.gadget->content())->message(),
              "To access the trading journal, please log in to a broker.");
}

TEST(JournalGadgetBuildersTest, TheFourKindsAreRegistered) {
    const GadgetBuilders builders = GadgetBuilders::journal();
    // The type names are C strings, so each is turned into a QString before the lookup.
    for (const char* type : {GadgetJournalAnalysisSpots::type, GadgetJournalDistribution::type,
                             GadgetJournalProfitableTickers::type, GadgetJournalAssets::type})
        EXPECT_TRUE(builders.contains(QString::fromLatin1(type))) << type;
}

// In a tall cell, a gadget waiting for its analysis or showing why it has none keeps its title at
// the top; the state view takes the room below.
TEST(JournalTableGadgetsTest, TheTitleStaysAtTheTopOfATallCellWhateverTheContent) {
    // Finds the TextView whose text is exactly the title and returns its top within the gadget, or
    // nullopt if no such view exists.
    const auto titleTop = [](QWidget* gadget, const QString& title) -> std::optional<int> {
        for (TextView* view : gadget->findChildren<TextView*>())
            if (view->text() == title) return view->mapTo(gadget, QPoint(0, 0)).y();
        return std::nullopt;
    };
    // Without analysis, the gadget waits in its progress view; with analysis but a null analysis
    // in the environment, it shows the error view.
    for (const bool analysed : {false, true}) {
        SCOPED_TRACE(analysed ? "no broker" : "analysing");
        GadgetFixture fixture;
        if (analysed) fixture.analyseNow();
        GadgetEnvironment environment = fixture.environment();
        if (analysed) environment.analysis = nullptr;  // no analysis to show: the error view
        // The Spanish texts are why the title searched for is "Transacciones".
        ScopedWindow window(true, AppLocalizations::spanish());
        auto* spots = new GadgetJournalAnalysisSpots(fixture.item(GadgetJournalAnalysisSpots::type), fixture.section,
                                                     environment);
        showAlone(window, spots, {900, 700});
        EXPECT_NE(spots->stateView(), StateView::content);
        const std::optional<int> top = titleTop(spots, QStringLiteral("Transacciones"));
        ASSERT_TRUE(top);
        // The title must lie within 20 px of the gadget's top.
        EXPECT_LE(*top, 20);
        ASSERT_TRUE(spots->content());
        // Of the 700 px cell, at least 600 must go to the state view under the title.
        EXPECT_GE(spots->content()->height(), 600) << "the state view takes the room below the title";
        // The screenshot's name tells the two states apart, and the save itself must succeed.
        EXPECT_TRUE(window.scope->grab().save(screenshotFolder() + QStringLiteral("/journal_transactions_tall_%1.png")
                                                                      .arg(analysed ? "error" : "progress")));
    }
}
