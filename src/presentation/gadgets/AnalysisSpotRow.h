#pragma once

#include "services/data_analysis/AnalysisSpot.h"

#include <QtGlobal>
#include <memory>
#include <optional>

namespace zt {

class AnalysisSummary;

// One row of the journal entries table: a spot of an analysis, held by its place in the
// summary's time line (the summary is shared, not copied). The spot itself is made the first
// time a cell or a sort asks for it, so a period of many entries costs one small row each.
class AnalysisSpotRow {
public:
    AnalysisSpotRow(std::shared_ptr<const AnalysisSummary> summary, std::size_t at);
    // A row of a spot of its own.
    explicit AnalysisSpotRow(AnalysisSpot spot);

    const AnalysisSpot& spot() const;
    // The spot's time in epoch milliseconds, read without making the spot.
    qint64 timeMs() const { return timeMs_; }

private:
    std::shared_ptr<const AnalysisSummary> summary_;
    std::size_t at_ = 0;
    qint64 timeMs_ = 0;
    // Made once, on the interface thread where tables live.
    mutable std::optional<AnalysisSpot> spot_;
};

}  // namespace zt
