/*
 * Builds the cells and sort order of two tables whose rows are TickerSummary values, the
 * distribution table and the profitable tickers table. Each builder maps a column id to a cell in
 * build and to a sort key through its own sort-value function; tickerCompare compares symbols as
 * text for both tables and every other column as numbers. Colours come from the journal tones:
 * profit and win counts take up, loss amounts and loss counts take down, and totals and shares
 * follow a sign.
 */
#include "presentation/gadgets/TickerDistributionCellBuilder.h"

#include "core/formatters/Formatter.h"
#include "presentation/gadgets/JournalTableCells.h"

namespace zt {

namespace {

// The value a summary sorts by in a column of the distribution table; none for an unknown one.
std::optional<double> distributionSortValue(const QString& id, const TickerSummary& s) {
    namespace D = TickerDistributionColumns;
    // The net result, profit plus loss as stored: a profit of 120 and a loss of -45 sort by 75.
    if (id == D::total) return s.profit + s.loss;
    if (id == D::winAmount) return s.profit;
    if (id == D::lossAmount) return s.loss;
    if (id == D::wins) return s.wins;
    if (id == D::losses) return s.losses;
    if (id == D::percent) return s.share;
    // Counts convert to double; trades are their sum, so 7 wins and 3 losses sort as 10.
    if (id == D::trades) return s.wins + s.losses;
    // Unknown ids give no value, which tickerCompare turns into equality.
    return std::nullopt;
}

// The same in the profitable tickers table, where "LOSS" is the loss amount.
std::optional<double> profitableSortValue(const QString& id, const TickerSummary& s) {
    namespace P = ProfitableTickerColumns;
    if (id == P::win) return s.profit;
    // This id has the same string as TickerDistributionColumns::losses, so each table must keep
    // its own value function.
    if (id == P::loss) return s.loss;
    if (id == P::percent) return s.share;
    return std::nullopt;
}

// The symbol test uses the distribution table's id, whose string equals
// ProfitableTickerColumns::symbol, so it serves both tables. When either side has no value the
// rows compare equal.
int tickerCompare(const QString& id, const TickerSummary& a, const TickerSummary& b,
                  std::optional<double> (*value)(const QString&, const TickerSummary&)) {
    if (id == TickerDistributionColumns::symbol) return journalCompareTexts(a.symbol, b.symbol);
    const std::optional<double> x = value(id, a), y = value(id, b);
    return x && y ? journalCompareNumbers(*x, *y) : 0;
}

}  // namespace

// The titles are passed as fixed literals.
std::vector<ExtDataColumnPtr> TickerDistributionCellBuilder::columns() {
    namespace D = TickerDistributionColumns;
    return {ExtDataColumn::make(D::symbol, QStringLiteral("Symbol"), 99),
            ExtDataColumn::make(D::total, QStringLiteral("Total"), 77),
            ExtDataColumn::make(D::winAmount, QStringLiteral("Win amount"), 77),
            ExtDataColumn::make(D::lossAmount, QStringLiteral("Loss amount"), 77),
            ExtDataColumn::make(D::wins, QStringLiteral("Wins"), 44),
            ExtDataColumn::make(D::losses, QStringLiteral("loss"), 44),
            ExtDataColumn::make(D::percent, QStringLiteral("%"), 44),
            ExtDataColumn::make(D::trades, QStringLiteral("Trades"), 55)};
}

ExtCellPtr TickerDistributionCellBuilder::build(const QWidget*, const ExtDataColumn& column, const ExtDataRow& row,
                                                bool, const QColor& color) {
    namespace D = TickerDistributionColumns;
    const TickerSummary& s = row.as<TickerSummary>();
    const QString& id = column.id;
    // Worked out once for the total cell and the tones: a profit of 120 and a loss of -45 give 75,
    // shown in the up colour.
    const double net = s.profit + s.loss;
    if (id == D::symbol) return journalTextCell(s.symbol, JournalCellTone::normal, color);
    if (id == D::total) return journalTextCell(journalAmountText(net), journalSignTone(net), color);
    if (id == D::winAmount) return journalTextCell(journalAmountText(s.profit), JournalCellTone::up, color);
    if (id == D::lossAmount) return journalTextCell(journalAmountText(s.loss), JournalCellTone::down, color);
    if (id == D::wins) return journalTextCell(QString::number(s.wins), JournalCellTone::up, color);
    if (id == D::losses) return journalTextCell(QString::number(s.losses), JournalCellTone::down, color);
    // share is multiplied by 100 before formatting, so 0.125 is passed as 12.5; the tone follows
    // the net result, not the share.
    if (id == D::percent)
        return journalTextCell(Formatter::formatPercentage(s.share * 100, true, true, true), journalSignTone(net), color);
    if (id == D::trades) return journalTextCell(QString::number(s.wins + s.losses), JournalCellTone::normal, color);
    // An unknown column id gets no cell.
    return nullptr;
}

int TickerDistributionCellBuilder::compare(bool, const ExtDataColumn& column, const ExtDataRow& first,
                                           const ExtDataRow& second) {
    // The ascending flag is ignored; the result is always the ascending comparison.
    return tickerCompare(column.id, first.as<TickerSummary>(), second.as<TickerSummary>(), distributionSortValue);
}

std::vector<ExtDataColumnPtr> ProfitableTickerCellBuilder::columns() {
    namespace P = ProfitableTickerColumns;
    return {ExtDataColumn::make(P::symbol, QStringLiteral("Symbol"), 99),
            ExtDataColumn::make(P::win, QStringLiteral("Wins"), 77),
            ExtDataColumn::make(P::loss, QStringLiteral("Losses"), 77),
            ExtDataColumn::make(P::percent, QStringLiteral("%"), 55)};
}

ExtCellPtr ProfitableTickerCellBuilder::build(const QWidget*, const ExtDataColumn& column, const ExtDataRow& row,
                                              bool, const QColor& color) {
    namespace P = ProfitableTickerColumns;
    const TickerSummary& s = row.as<TickerSummary>();
    const QString& id = column.id;
    if (id == P::symbol) return journalTextCell(s.symbol, JournalCellTone::normal, color);
    if (id == P::win) return journalTextCell(journalAmountText(s.profit), JournalCellTone::up, color);
    if (id == P::loss) return journalTextCell(journalAmountText(s.loss), JournalCellTone::down, color);
    // A zero share takes the down tone here, whereas journalSignTone would give up for zero; the
    // last formatter flag differs from the distribution table's.
    if (id == P::percent)
        return journalTextCell(Formatter::formatPercentage(s.share * 100, true, true, false),
                               s.share > 0 ? JournalCellTone::up : JournalCellTone::down, color);
    // An unknown column gets no cell, as in the distribution builder.
    return nullptr;
}

int ProfitableTickerCellBuilder::compare(bool, const ExtDataColumn& column, const ExtDataRow& first,
                                         const ExtDataRow& second) {
    // The same comparison path with this table's value function; the symbol still sorts as text.
    return tickerCompare(column.id, first.as<TickerSummary>(), second.as<TickerSummary>(), profitableSortValue);
}

}  // namespace zt
