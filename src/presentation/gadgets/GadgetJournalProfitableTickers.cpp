/*
 * Fills a table with up to ten ticker summaries of the section's period and keeps it current. The
 * constructor creates the shared controller with its columns and compare function before any
 * content exists. buildAnalysisContent fills the rows and wraps that controller in a table that
 * identifies rows by symbol. refreshAnalysisContent only replaces the controller's rows, so the
 * same table widget and its chosen sort survive a change of period.
 */
#include "presentation/gadgets/GadgetJournalProfitableTickers.h"

#include "presentation/gadgets/JournalQueryCache.h"
#include "presentation/gadgets/JournalTableCells.h"
#include "presentation/gadgets/JournalTablesTexts.h"
#include "presentation/gadgets/TickerDistributionCellBuilder.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"

namespace zt {

GadgetJournalProfitableTickers::GadgetJournalProfitableTickers(EditableLayoutItemPtr item,
                                                               std::shared_ptr<JournalSectionContext> section,
                                                               GadgetEnvironment environment, QWidget* parent)
    : GadgetStateDataAnalysisSupport(std::move(item), std::move(section), std::move(environment), parent) {
    // No sort column: the query's order until a header is clicked.
    controller_ = std::make_shared<ExtendedDataTableController>(QString(), false, &ProfitableTickerCellBuilder::compare);
    controller_->setColumns(ProfitableTickerCellBuilder::columns());
    journalGadgetFrame(this, JournalTablesTexts::mostProfitable);
}

GadgetJournalProfitableTickers::~GadgetJournalProfitableTickers() = default;

// Runs on every build and every period change and rebuilds the rows from scratch. tickers_ keeps
// exactly the summaries the table shows, so tickers() and the rows agree.
void GadgetJournalProfitableTickers::rebuildRows() {
    // The most profitable ten: the first of the digest, which comes sorted by profit.
    tickers_ = journalTickersSummary(environment().queries.get(), sharedSummary(), fromValue(), toValue());
    // Fourteen summaries become the first ten; four stay four; none leaves the table empty.
    if (tickers_.size() > 10) tickers_.resize(10);
    std::vector<ExtDataRowPtr> rows;
    for (const TickerSummary& s : tickers_) rows.push_back(ExtDataRow::of(s));
    controller_->setRows(std::move(rows));
}

QWidget* GadgetJournalProfitableTickers::buildAnalysisContent() {
    rebuildRows();
    // The key lambda gives each row its identity as its ticker symbol.
    table_ = new ExtendedDataTable(std::make_shared<ProfitableTickerCellBuilder>(), controller_,
                                   [](const ExtDataRow& row) { return row.as<TickerSummary>().symbol; });
    return table_;
}

void GadgetJournalProfitableTickers::refreshAnalysisContent() { rebuildRows(); }

}  // namespace zt
