#pragma once

#include <QHash>
#include <vector>

#include "services/data_analysis/AnalysisSummary.h"
#include "services/data_analysis/DataAnalysisSources.h"

namespace zt {

// The synchronous steps of one analysis, each on the summary it fills.
class JournalCompiler {
public:
    JournalCompiler(AnalysisSummary& summary, DataAnalysisSources& sources) : summary_(summary), sources_(sources) {}

    // Pairs filled orders per symbol, first in first out by side, into trade spots after one
    // opening spot.
    std::vector<AnalysisSpot> prepareRealized(const std::vector<OrderPtr>& orders);
    void prepareUnrealized(const std::vector<PositionPtr>& positions);
    std::vector<AnalysisSpot> prepareTransactions(const std::vector<Transaction>& transactions);
    // Orders the spots, sets wins, equity, directions and drawdowns, and numbers them.
    void compile(std::vector<AnalysisSpot> spots, qint64 nowMs);

    // The rate into the summary's currency; an unknown asset or a rate that is not a number
    // raises "Currency not found: <from> or <to>".
    double rateTo(const QString& from);

private:
    void walkTotals(qint64 cutoffMs);
    void computeDrawdowns();

    AnalysisSummary& summary_;
    DataAnalysisSources& sources_;
    QHash<QString, double> rates_;
};

}  // namespace zt
