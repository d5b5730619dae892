/*
 * Presents spots as rows of a data table, all held in one AnalysisSpotRows block, and each row's
 * data is a handle on one entry of that block. The spots come either from a summary, where each is
 * made on first read and kept in its entry, or from the block's own vector. row() makes a row's
 * handle on first request and returns a pointer that shares the block's ownership.
 */
#include "presentation/gadgets/AnalysisSpotRow.h"

#include "services/data_analysis/AnalysisSummary.h"

namespace zt {

const AnalysisSpot& AnalysisSpotRow::spot() const {
    // The place is the entry's distance from the start of entries_, so entries_ must not be
    // resized once handles point into it.
    return entry_->block->spotAt(static_cast<std::size_t>(entry_ - entry_->block->entries_.data()));
}

qint64 AnalysisSpotRow::timeMs() const {
    return entry_->block->timeMsAt(static_cast<std::size_t>(entry_ - entry_->block->entries_.data()));
}

AnalysisSpotRows::AnalysisSpotRows(std::shared_ptr<const AnalysisSummary> summary)
    : summary_(std::move(summary)), entries_(summary_ ? summary_->spotCount() : 0), rows_(entries_.size()) {
    for (AnalysisSpotRow::Entry& entry : entries_) entry.block = this;
}

std::vector<ExtDataRowPtr> AnalysisSpotRows::rowsOf(std::vector<AnalysisSpot> spots) {
    // A null summary marks the block as holding its own spots, so spotAt and timeMsAt read own_.
    auto block = std::make_shared<AnalysisSpotRows>(nullptr);
    block->own_ = std::move(spots);
    block->entries_.resize(block->own_.size());
    for (AnalysisSpotRow::Entry& entry : block->entries_) entry.block = block.get();
    block->rows_.resize(block->own_.size());
    std::vector<ExtDataRowPtr> rows;
    rows.reserve(block->own_.size());
    // Unlike a summary's block, every row here is made at once.
    for (std::size_t i = 0; i < block->own_.size(); ++i) rows.push_back(row(block, i));
    return rows;
}

ExtDataRowPtr AnalysisSpotRows::rowOf(AnalysisSpot spot) {
    std::vector<AnalysisSpot> one;
    one.push_back(std::move(spot));
    return rowsOf(std::move(one)).front();
}

ExtDataRowPtr AnalysisSpotRows::row(const std::shared_ptr<AnalysisSpotRows>& rows, std::size_t at) {
    ExtDataRow& row = rows->rows_.at(at);
    // The handle is made once; later calls for the same place return the same row.
    if (!row.data.has_value()) row.data = AnalysisSpotRow(&rows->entries_[at]);
    return ExtDataRowPtr(rows, &row);
}

const AnalysisSpot& AnalysisSpotRows::spotAt(std::size_t at) const {
    if (!summary_) return own_[at];
    const AnalysisSpotRow::Entry& entry = entries_[at];
    // Cached in the mutable entry, so a second read does not copy from the summary again.
    if (!entry.spot) entry.spot = std::make_unique<AnalysisSpot>(summary_->spotAt(at));
    return *entry.spot;
}

qint64 AnalysisSpotRows::timeMsAt(std::size_t at) const {
    return summary_ ? summary_->timeMsAt(at) : own_[at].time.toMSecsSinceEpoch();
}

}  // namespace zt
