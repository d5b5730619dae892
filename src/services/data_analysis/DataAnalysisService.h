#pragma once

#include <memory>

#include "services/data_analysis/AnalysisSummary.h"
#include "services/data_analysis/DataAnalysisSources.h"
#include "services/data_analysis/PendingAnalysis.h"

namespace zt {

class Clock;

// The trading journal's analysis service: turns the connected broker's orders, positions and
// transactions into an AnalysisSummary in the user's currency. `summary` and `pendingAnalysis`
// follow the latest analysis; an older one still running finishes on its own summary.
class DataAnalysisService {
public:
    struct Dependencies {
        std::shared_ptr<DataAnalysisSources> sources;
        std::shared_ptr<const Clock> clock;
    };

    explicit DataAnalysisService(Dependencies dependencies);
    DataAnalysisService(const DataAnalysisService&) = delete;
    DataAnalysisService& operator=(const DataAnalysisService&) = delete;

    // Starts an analysis. The summary is already current, with its trades and unrealized PnL,
    // when this returns; the transactions follow.
    PendingAnalysisPtr analyse();

    const AnalysisSummary& summary() const { return *summary_; }
    const AnalysisSummaryPtr& currentSummary() const { return summary_; }
    const PendingAnalysisPtr& pendingAnalysis() const { return pending_; }

private:
    Dependencies d_;
    AnalysisSummaryPtr summary_;
    PendingAnalysisPtr pending_;
};

}  // namespace zt
