#pragma once

#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"
#include "services/data_analysis/AnalysisSummary.h"

#include <QPointer>

#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include <memory>
#include <vector>

namespace zt {

class ExtendedDataTable;
class ExtendedDataTableController;

// The ten most profitable tickers of the period: symbol, wins, losses and share of the profit.
// The rows keep the query's order until a header is clicked; a change of the period updates the
// rows in place, keeping the sort. No settings.
class GadgetJournalProfitableTickers : public GadgetStateDataAnalysisSupport {
    Q_OBJECT
public:
    static constexpr const char* type = "GadgetJournalProfitableTickers";

    GadgetJournalProfitableTickers(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                                   GadgetEnvironment environment, QWidget* parent = nullptr);
    ~GadgetJournalProfitableTickers() override;

    const std::vector<TickerSummary>& tickers() const { return tickers_; }
    ExtendedDataTable* table() const { return table_; }
    const std::shared_ptr<ExtendedDataTableController>& controller() const { return controller_; }

protected:
    QWidget* buildAnalysisContent() override;
    void refreshAnalysisContent() override;

private:
    void rebuildRows();

    std::vector<TickerSummary> tickers_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    QPointer<ExtendedDataTable> table_;
};

}  // namespace zt
