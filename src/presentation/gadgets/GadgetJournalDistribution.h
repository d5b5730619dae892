#pragma once

#include "presentation/gadgets/GadgetStateDataAnalysisSupport.h"
#include "presentation/gadgets/JournalGadgetSettings.h"

#include <QPointer>

#include "presentation/widgets/TextView.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/treemap/ExtTreemap.h"
#include <memory>
#include <optional>

namespace zt {

class ClickableItemToggleGroup;
class ExtTreemap;
class ExtendedDataTable;
class ExtendedDataTableController;
class TextView;

// How one measure of the results spreads over the tickers of the period: a treemap of the
// tickers sized by the measure above a table of their summaries. The measure (P&L (Σ), P&L (Avg),
// Dividends (Σ), Win Rate) is kept in the item's settings text; a text that cannot be read gives
// P&L (Σ) and a log line. The tile of the table row under the pointer is outlined.
class GadgetJournalDistribution : public GadgetStateDataAnalysisSupport {
    Q_OBJECT
public:
    static constexpr const char* type = "GadgetJournalDistribution";
    static constexpr int chartHeight = 240;

    GadgetJournalDistribution(EditableLayoutItemPtr item, std::shared_ptr<JournalSectionContext> section,
                              GadgetEnvironment environment, QWidget* parent = nullptr);
    ~GadgetJournalDistribution() override;

    const JournalDistributionChoice& choice() const { return choice_; }
    // A tap on the toolbar's choice at the index.
    void choose(int index);
    const std::vector<TickerSummary>& kept() const { return kept_; }
    ExtTreemap* treemap() const { return treemap_; }
    ExtendedDataTable* table() const { return table_; }
    const std::shared_ptr<ExtendedDataTableController>& controller() const { return controller_; }
    const std::optional<TickerSummary>& hovered() const { return hovered_; }
    QString titleText() const;

protected:
    QWidget* buildAnalysisContent() override;
    // A new period updates the treemap and the table in place.
    void refreshAnalysisContent() override;

private:
    void updateStatus();
    JournalDistributionContent currentContent() const;
    std::vector<ExtTreemapNode> nodesOfKept() const;
    void showRows();
    void setHovered(std::optional<TickerSummary> summary);

    JournalDistributionChoice choice_;
    std::vector<TickerSummary> kept_;
    std::optional<TickerSummary> hovered_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    std::shared_ptr<ClickableItemToggleGroup> toggles_;
    QPointer<TextView> title_;
    QPointer<ExtTreemap> treemap_;
    QPointer<ExtendedDataTable> table_;
};

}  // namespace zt
