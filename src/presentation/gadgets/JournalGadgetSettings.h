#pragma once

#include "presentation/widgets/treemap/ExtTreemap.h"
#include "services/data_analysis/AnalysisEnums.h"
#include "services/data_analysis/AnalysisSummary.h"

#include <QString>
#include <optional>
#include <vector>

namespace zt {

class AppLocalizations;

// ---- journal entries: the visible kinds of spots

// All six, in the starting order.
std::vector<AnalysisSpotType> journalAllSpotTypes();
// {"visibleSpotsTypes":"trade,deposit"}
QString journalSpotTypesStatus(const std::vector<AnalysisSpotType>& kinds);
// The kinds of a settings text, in its order; none when the text cannot be read (not JSON, the
// key missing or not a text, or a name outside the six). An empty settings text is read by the
// caller as "keep what you have".
std::optional<std::vector<AnalysisSpotType>> journalSpotTypesFromStatus(const QString& text);
// Removes the kind when present, else appends it.
void journalToggleSpotType(std::vector<AnalysisSpotType>& kinds, AnalysisSpotType kind);

// ---- distribution: the measure shown

struct JournalDistributionChoice {
    AnalysisMetrics metric = AnalysisMetrics::realized_pnl;
    AnalysisAggregate aggregate = AnalysisAggregate::sum;
    bool operator==(const JournalDistributionChoice&) const = default;
};

// The four choices in toolbar order: P&L (Σ), P&L (Avg), Dividends (Σ), Win Rate.
const std::vector<JournalDistributionChoice>& journalDistributionChoices();
// The choice's place among the four; -1 for none.
int journalDistributionIndex(const JournalDistributionChoice& choice);
// {"metric":"realized_pnl", "aggregate":"sum"}
QString journalDistributionStatus(const JournalDistributionChoice& choice);
// None when the text cannot be read or names a pair that is not one of the four.
std::optional<JournalDistributionChoice> journalDistributionFromStatus(const QString& text);

// The summaries a choice keeps, in order, and the total of their sizes.
struct JournalDistributionContent {
    std::vector<TickerSummary> kept;
    double total = 0;
};
JournalDistributionContent journalDistributionContent(const std::vector<TickerSummary>& summaries,
                                                      const JournalDistributionChoice& choice);

// One tile per kept summary: size, up or down colour, and the symbol over its detail line.
std::vector<ExtTreemapNode> journalDistributionNodes(const std::vector<TickerSummary>& kept,
                                                     const JournalDistributionChoice& choice, const QColor& up,
                                                     const QColor& down, const AppLocalizations& texts);

}  // namespace zt
