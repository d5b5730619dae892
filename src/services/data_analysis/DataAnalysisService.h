#pragma once

#include "services/data_analysis/AnalysisSummary.h"

namespace zt {

// The trading journal's analysis service. It holds the current analysis; it needs no
// initialisation.
class DataAnalysisService {
public:
    explicit DataAnalysisService(AnalysisSummary summary = {}) : summary_(std::move(summary)) {}

    const AnalysisSummary& summary() const { return summary_; }

private:
    AnalysisSummary summary_;
};

}  // namespace zt
