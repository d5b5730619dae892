/*
 * Tests the cell builders of the journal tables: how their comparators order rows when driven by
 * ExtendedDataTableController, and what text and tone each cell shows. sortedRows and sortedSpots
 * load rows into a controller that sorts by a column and direction, then read the rows back in the
 * order it holds them. describe turns each spot into a short string so sorted orders can be
 * compared as plain lists, and cellOf builds a single cell and reads its text and, for text cells,
 * its colour. The expected up and down tones come from the theme's candlestick style.
 */
#include "presentation/gadgets/AnalysisSpotCellBuilder.h"
#include "presentation/gadgets/JournalTablesFixture.h"
#include "presentation/gadgets/TickerDistributionCellBuilder.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

using SpotKind = AnalysisSpotType;

// The up and down candle colours of the current theme are the tones expected for positive and
// negative cells.
QColor journalCellsUpColor() { return toQColor(ThemeManager::candleSticksStyle().upColor); }
QColor journalCellsDownColor() { return toQColor(ThemeManager::candleSticksStyle().downColor); }

// The rows of a controller sorted by a column in a direction, as the comparator of a builder.
template <typename Row>
std::vector<Row> sortedRows(const std::vector<Row>& rows, const QString& column, bool ascending, ExtSortComparator compare,
                            std::vector<ExtDataColumnPtr> columns) {
    // The controller sorts with the given comparator over the given column and direction.
    ExtendedDataTableController controller(column, ascending, std::move(compare));
    controller.setColumns(std::move(columns));
    // Each value is wrapped as a generic row so the controller can hold it.
    std::vector<ExtDataRowPtr> dataRows;
    for (const Row& row : rows) dataRows.push_back(ExtDataRow::of(row));
    controller.setRows(std::move(dataRows));
    std::vector<Row> out;
    // The template keyword is needed because as<Row> is called on a dependent type.
    for (std::size_t i = 0; i < controller.rows().length(); ++i) out.push_back(controller.rows()[i]->template as<Row>());
    return out;
}

std::vector<AnalysisSpot> sortedSpots(const std::vector<AnalysisSpot>& spots, const QString& column, bool ascending) {
    // The same sort, but over real spot rows built by AnalysisSpotRows, with each row unwrapped
    // back to its spot.
    ExtendedDataTableController controller(column, ascending, &AnalysisSpotCellBuilder::compare);
    controller.setColumns(AnalysisSpotCellBuilder::columns());
    controller.setRows(AnalysisSpotRows::rowsOf(spots));
    std::vector<AnalysisSpot> out;
    for (std::size_t i = 0; i < controller.rows().length(); ++i)
        out.push_back(controller.rows()[i]->as<AnalysisSpotRow>().spot());
    return out;
}

// "T:<PnL>" for a trade, else "<kind>:<amount>".
std::vector<QString> describe(const std::vector<AnalysisSpot>& spots) {
    std::vector<QString> out;
    for (const AnalysisSpot& s : spots) {
        switch (s.type) {
        case SpotKind::trade: out.push_back("T:" + QString::number(s.PnL)); break;
        case SpotKind::feeOrCommission: out.push_back("fee:" + QString::number(s.feeOrCommission)); break;
        case SpotKind::dividend: out.push_back("div:" + QString::number(s.dividend)); break;
        // Deposits, withdrawals and exchanges fall here, shown by enum name and transfer amount,
        // for example "deposit:80".
        default: out.push_back(QString::fromStdString(enumName(s.type)) + ":" + QString::number(s.transferAmount));
        }
    }
    return out;
}

struct CellProbe {
    QString text;
    QColor color;
};

CellProbe cellOf(ExtCellBuilder& builder, const QString& columnId, const ExtDataRow& row,
                 const QColor& rowColor = QColor(1, 2, 3)) {
    QWidget context;
    // A throwaway column of width 80 with an empty title, identified only by its id.
    ExtDataColumn column{columnId, QString(), 80};
    ExtCellPtr cell = builder.build(&context, column, row, false, rowColor);
    // No cell gives an empty text and an invalid colour.
    if (!cell) return {};
    CellProbe probe{cell->text(), {}};
    // Only text cells carry a style colour; any other cell leaves the colour invalid.
    if (auto* text = dynamic_cast<ExtTextCell*>(cell.get())) probe.color = text->style().qcolor();
    return probe;
}

}  // namespace

// Three trades and five transfers, so PNL has three valued rows and AMOUNT has five.
TEST(AnalysisSpotCellBuilderTest, PnlAndAmountSortsKeepRowsWithoutAValueLastInBothDirections) {
    const std::vector<AnalysisSpot> spots{journalTrade("AAPL", 5),
                                          journalTransfer(SpotKind::deposit, 80),
                                          journalTrade("MSFT", -3),
                                          journalTransfer(SpotKind::feeOrCommission, 2),
                                          journalTransfer(SpotKind::dividend, 50),
                                          journalTrade("TSLA", 10),
                                          journalTransfer(SpotKind::deposit, 20),
                                          journalTransfer(SpotKind::exchange, -25)};
    using V = std::vector<QString>;
    // The rows with a value in their order, then every row without one (in any order).
    auto split = [](std::vector<QString> shown, std::size_t valued) {
        // The cast converts the count to the iterator difference type.
        std::vector<QString> rest(shown.begin() + static_cast<long>(valued), shown.end());
        // Rows without a value may come in any order, so they are sorted before comparing.
        std::sort(rest.begin(), rest.end());
        shown.resize(valued);
        return std::pair{shown, rest};
    };
    const V others{"deposit:20", "deposit:80", "div:50", "exchange:-25", "fee:2"};
    EXPECT_EQ(split(describe(sortedSpots(spots, "PNL", true)), 3), std::pair(V{"T:-3", "T:5", "T:10"}, others));
    EXPECT_EQ(split(describe(sortedSpots(spots, "PNL", false)), 3), std::pair(V{"T:10", "T:5", "T:-3"}, others));
    const V trades{"T:-3", "T:10", "T:5"};
    // Ascending by signed amount: -25, 2, 20, 50, 80; a fee shows its positive amount.
    EXPECT_EQ(split(describe(sortedSpots(spots, "AMOUNT", true)), 5),
              std::pair(V{"exchange:-25", "fee:2", "deposit:20", "div:50", "deposit:80"}, trades));
    EXPECT_EQ(split(describe(sortedSpots(spots, "AMOUNT", false)), 5),
              std::pair(V{"deposit:80", "div:50", "deposit:20", "fee:2", "exchange:-25"}, trades));
    // Text columns: a symbol only for trades, the others after them both ways.
    EXPECT_EQ(describe(sortedSpots(spots, "SYMBOL", false)).front(), "T:10");
    // Ascending symbols AAPL, MSFT, TSLA put TSLA (PnL 10) third, and the test expects the first
    // transfer of the input, deposit 80, right after the trades.
    EXPECT_EQ(describe(sortedSpots(spots, "SYMBOL", true))[2], "T:10");
    EXPECT_EQ(describe(sortedSpots(spots, "SYMBOL", true))[3], "deposit:80");
    // MSFT, with PnL -3, is the only loss.
    EXPECT_EQ(describe(sortedSpots(spots, "STATUS", true))[0], "T:-3");  // Loss < Win
    // Hold: a trade held 10 days sorts after one held a minute, transfers after both.
    const std::vector<AnalysisSpot> held{journalTransfer(SpotKind::deposit, 1), journalTrade("A", 1, 10LL * 86400000),
                                         journalTrade("B", 2, 60000)};
    // Ascending puts B (a minute) before A (ten days); descending reverses the trades, but the
    // deposit stays last both ways.
    EXPECT_EQ(describe(sortedSpots(held, "HOLD", true)), (V{"T:2", "T:1", "deposit:1"}));
    EXPECT_EQ(describe(sortedSpots(held, "HOLD", false)), (V{"T:1", "T:2", "deposit:1"}));
}

TEST(AnalysisSpotCellBuilderTest, KeyedSortsOrderAsTheComparisonAndKeepEqualRowsInTheirOrder) {
    // 300 entries with many equal keys in every column, given in their index order.
    const AnalysisSummaryPtr summary = journalTablesSummary();
    std::vector<ExtDataRowPtr> rows;
    for (const AnalysisSpot& spot : summary->spots())
        if (spot.index >= 0) rows.push_back(AnalysisSpotRows::rowOf(spot));
    auto indices = [](const ExtendedDataTableController& c) {
        std::vector<int> out;
        for (const ExtDataRowPtr& row : c.rows()) out.push_back(row->as<AnalysisSpotRow>().spot().index);
        return out;
    };
    for (const ExtDataColumnPtr& column : AnalysisSpotCellBuilder::columns()) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(column->id.toStdString() + (ascending ? " ascending" : " descending"));
            // Both controllers use the same comparator; only the keyed one also sorts through
            // precomputed keys.
            ExtendedDataTableController compared(column->id, ascending, &AnalysisSpotCellBuilder::compare);
            ExtendedDataTableController keyed(column->id, ascending, &AnalysisSpotCellBuilder::compare);
            keyed.setSortKeyBuilder(&AnalysisSpotCellBuilder::sortKey);
            for (ExtendedDataTableController* c : {&compared, &keyed}) {
                c->setColumns(AnalysisSpotCellBuilder::columns());
                c->setRows(rows);
            }
            // Sorting by keys must give exactly the order of the pairwise comparison.
            EXPECT_EQ(indices(keyed), indices(compared));
            const ExtDataColumn& sortColumn = *column;
            int ties = 0;
            for (std::size_t i = 1; i < keyed.rows().length(); ++i) {
                const ExtDataRow& a = *keyed.rows()[i - 1];
                const ExtDataRow& b = *keyed.rows()[i];
                // For each neighbour pair, a result above zero would mean the pair is out of order
                // in the sort's direction; for descending the rows are passed swapped so the same
                // test applies.
                const int order = ascending ? AnalysisSpotCellBuilder::compare(true, sortColumn, a, b)
                                            : AnalysisSpotCellBuilder::compare(false, sortColumn, b, a);
                EXPECT_LE(order, 0) << "sorted at " << i;
                if (order != 0) continue;
                ++ties;
                // Where two rows compare equal, the earlier index must come first, which shows the
                // sort is stable.
                EXPECT_LT(a.as<AnalysisSpotRow>().spot().index, b.as<AnalysisSpotRow>().spot().index) << "equal rows keep their order at " << i;
            }
            // DATE is the only column not required to have ties in the fixture.
            if (column->id != "DATE") {
                EXPECT_GT(ties, 0) << "the fixture has equal keys";
            }
        }
    }
}

TEST(AnalysisSpotCellBuilderTest, CellsShowAmountsInTheirToneHoldTimesInWordsAndTextsAsTheyAre) {
    // The currency symbol is put before amounts with a space, as in "$ -25".
    AnalysisSpotCellBuilder builder(QStringLiteral("$"));
    const QColor row(1, 2, 3);
    auto cell = [&](const AnalysisSpot& spot, const QString& column) {
        return cellOf(builder, column, *AnalysisSpotRows::rowOf(spot), row);
    };
    const CellProbe exchange = cell(journalTransfer(SpotKind::exchange, -25), "AMOUNT");
    EXPECT_EQ(exchange.text, "$ -25");
    EXPECT_EQ(exchange.color, journalCellsDownColor());
    EXPECT_EQ(cell(journalTransfer(SpotKind::deposit, 12.5), "AMOUNT").color, journalCellsUpColor());
    EXPECT_EQ(cell(journalTransfer(SpotKind::withdraw, -40), "AMOUNT").color, journalCellsDownColor());
    const CellProbe fee = cell(journalTransfer(SpotKind::feeOrCommission, 1.25, 0, "<b>maker</b> fee"), "AMOUNT");
    EXPECT_EQ(fee.text, "$ 1.25");
    // A fee shows its amount unsigned but still takes the down tone.
    EXPECT_EQ(fee.color, journalCellsDownColor());
    // Fee notes are shown as given, markup included.
    EXPECT_EQ(cell(journalTransfer(SpotKind::feeOrCommission, 1, 0, "<b>maker</b> fee"), "NOTES").text,
              "<b>maker</b> fee");
    // A deposit shows no notes even when it has some.
    EXPECT_EQ(cell(journalTransfer(SpotKind::deposit, 1, 0, "n"), "NOTES").text, "");
    // Transfers have no PnL, so the cell is empty.
    EXPECT_EQ(cell(journalTransfer(SpotKind::deposit, 1), "PNL").text, "");

    // Hold times in their largest unit, truncated.
    EXPECT_EQ(cell(journalTrade("A", 1, 10LL * 86400000), "HOLD").text, "1 week");
    EXPECT_EQ(cell(journalTrade("A", 1, 90000), "HOLD").text, "1 minute");
    EXPECT_EQ(cell(journalTrade("A", 1, 400), "HOLD").text, "0 seconds");

    const CellProbe loss = cell(journalTrade("<i>X</i>", -3.5), "PNL");
    EXPECT_EQ(loss.text, "$ -3.5");
    EXPECT_EQ(loss.color, journalCellsDownColor());
    // A PnL of exactly zero counts as a win, in the up tone.
    EXPECT_EQ(cell(journalTrade("A", 0), "STATUS").text, "WIN");
    EXPECT_EQ(cell(journalTrade("A", 0), "STATUS").color, journalCellsUpColor());
    EXPECT_EQ(cell(journalTrade("A", -1), "STATUS").text, "LOSS");
    EXPECT_EQ(cell(journalTrade("<i>X</i>", 1), "SYMBOL").text, "<i>X</i>");
    // Entry prices show four decimals, quantities one.
    EXPECT_EQ(cell(journalTrade("A", 1), "ENTRY P").text, "100.0000");
    EXPECT_EQ(cell(journalTrade("A", 1), "QTY").text, "1.0");
    EXPECT_EQ(cell(journalTrade("A", 1), "TYPE").text, "Trade");
    // Dividends show no type text, fees show "Fee/Comm.".
    EXPECT_EQ(cell(journalTransfer(SpotKind::dividend, 3), "TYPE").text, "");
    EXPECT_EQ(cell(journalTransfer(SpotKind::feeOrCommission, 3), "TYPE").text, "Fee/Comm.");
}

TEST(TickerDistributionCellBuilderTest, CellsAndSortsOfTheTickerSummaries) {
    // From the cells below, the third and fourth fields are win and loss amounts, the next two the
    // win and loss counts, and the last the share.
    const std::vector<TickerSummary> tickers{{"AAA", 0, 300, -100, 3, 1, 0.5},
                                             {"BBB", 0, 50, -250, 1, 4, 0.083},
                                             {"CCC", 0, 250, 0, 2, 0, 0.41666}};
    TickerDistributionCellBuilder builder;
    const ExtDataRowPtr bbb = ExtDataRow::of(tickers[1]);
    // The total is win plus loss amount: 50 + -250 = -200.
    EXPECT_EQ(cellOf(builder, "TOTAL", *bbb).text, "-200");
    EXPECT_EQ(cellOf(builder, "TOTAL", *bbb).color, journalCellsDownColor());
    // A share of 0.083 rounds to "8%", and 0.41666 to "42%".
    EXPECT_EQ(cellOf(builder, "PCT", *bbb).text, "8%");
    EXPECT_EQ(cellOf(builder, "PCT", *bbb).color, journalCellsDownColor());
    EXPECT_EQ(cellOf(builder, "PCT", *ExtDataRow::of(tickers[2])).text, "42%");
    EXPECT_EQ(cellOf(builder, "LOSS", *bbb).text, "4");
    EXPECT_EQ(cellOf(builder, "LOSS_AMOUNT", *bbb).text, "-250");
    // Trades is wins plus losses: 1 + 4 = 5.
    EXPECT_EQ(cellOf(builder, "TRADES", *bbb).text, "5");
    // An unknown column id gives an empty cell.
    EXPECT_EQ(cellOf(builder, "OTHER", *bbb).text, "");

    auto symbols = [&](const QString& column, bool ascending) {
        QStringList out;
        for (const TickerSummary& s : sortedRows(tickers, column, ascending, &TickerDistributionCellBuilder::compare,
                                                 TickerDistributionCellBuilder::columns()))
            out << s.symbol;
        return out.join(',');
    };
    // Totals are 200, -200 and 250, so descending gives CCC, AAA, BBB.
    EXPECT_EQ(symbols("TOTAL", false), "CCC,AAA,BBB");
    EXPECT_EQ(symbols("TOTAL", true), "BBB,AAA,CCC");
    EXPECT_EQ(symbols("WIN_AMOUNT", false), "AAA,CCC,BBB");
    EXPECT_EQ(symbols("LOSS_AMOUNT", true), "BBB,AAA,CCC");
    // Loss counts 4, 1 and 0 order BBB, AAA, CCC descending.
    EXPECT_EQ(symbols("LOSS", false), "BBB,AAA,CCC");  // the count of losses
    EXPECT_EQ(symbols("SYMBOL", false), "CCC,BBB,AAA");
}

TEST(ProfitableTickerCellBuilderTest, SharesAreNotRoundedAndLossesAreAmounts) {
    const std::vector<TickerSummary> tickers{{"AAA", 0, 100, -300, 1, 3, 0.125},
                                             {"BBB", 0, 200, -10, 2, 1, 0.2},
                                             {"CCC", 0, 0, -50, 0, 2, 0}};
    ProfitableTickerCellBuilder builder;
    // Shares keep their decimals: 0.125 shows as "12.5%" and 0.2 as "20%".
    EXPECT_EQ(cellOf(builder, "PCT", *ExtDataRow::of(tickers[0])).text, "12.5%");
    EXPECT_EQ(cellOf(builder, "PCT", *ExtDataRow::of(tickers[1])).text, "20%");
    const CellProbe none = cellOf(builder, "PCT", *ExtDataRow::of(tickers[2]));
    EXPECT_EQ(none.text, "0%");
    // A zero share takes the down tone, while zero wins below take the up tone.
    EXPECT_EQ(none.color, journalCellsDownColor());
    EXPECT_EQ(cellOf(builder, "WIN", *ExtDataRow::of(tickers[2])).text, "0");
    EXPECT_EQ(cellOf(builder, "WIN", *ExtDataRow::of(tickers[2])).color, journalCellsUpColor());
    auto symbols = [&](const QString& column, bool ascending) {
        QStringList out;
        for (const TickerSummary& s : sortedRows(tickers, column, ascending, &ProfitableTickerCellBuilder::compare,
                                                 ProfitableTickerCellBuilder::columns()))
            out << s.symbol;
        return out.join(',');
    };
    // Loss amounts -300, -50 and -10 order AAA, CCC, BBB ascending.
    EXPECT_EQ(symbols("LOSS", true), "AAA,CCC,BBB");  // the loss amount
    EXPECT_EQ(symbols("PCT", false), "BBB,AAA,CCC");
    EXPECT_EQ(symbols("PCT", true), "CCC,AAA,BBB");
}
