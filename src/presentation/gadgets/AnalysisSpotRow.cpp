#include "presentation/gadgets/AnalysisSpotRow.h"

#include "services/data_analysis/AnalysisSummary.h"

namespace zt {

AnalysisSpotRow::AnalysisSpotRow(std::shared_ptr<const AnalysisSummary> summary, std::size_t at)
    : summary_(std::move(summary)), at_(at), timeMs_(summary_->timeMsAt(at)) {}

AnalysisSpotRow::AnalysisSpotRow(AnalysisSpot spot) : timeMs_(spot.time.toMSecsSinceEpoch()), spot_(std::move(spot)) {}

const AnalysisSpot& AnalysisSpotRow::spot() const {
    if (!spot_) spot_ = summary_->spotAt(at_);
    return *spot_;
}

}  // namespace zt
