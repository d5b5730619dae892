#pragma once

#include "presentation/widgets/datatable/ExtDataTableTypes.h"
#include "services/data_analysis/AnalysisSpot.h"

#include <QtGlobal>
#include <memory>
#include <vector>

namespace zt {

class AnalysisSummary;
class AnalysisSpotRows;

// What a row of the journal entries table holds: a handle on one entry of a block of rows
// (AnalysisSpotRows). It stays valid while its row lives, since every row shares its block.
class AnalysisSpotRow {
public:
    // The spot, made the first time a cell or a sort asks for it.
    const AnalysisSpot& spot() const;
    // The spot's time in epoch milliseconds, read without making the spot.
    qint64 timeMs() const;

private:
    friend class AnalysisSpotRows;
    struct Entry {
        const AnalysisSpotRows* block = nullptr;
        mutable std::unique_ptr<AnalysisSpot> spot;
    };
    explicit AnalysisSpotRow(const Entry* entry) : entry_(entry) {}

    const Entry* entry_;
};

// The rows of the journal entries table over one summary, in one block: a row is shared by
// aliasing the block, which keeps the summary alive, so a period of many entries costs no
// allocation per row and a spot keeps its row from one period to the next.
class AnalysisSpotRows {
public:
    explicit AnalysisSpotRows(std::shared_ptr<const AnalysisSummary> summary);
    AnalysisSpotRows(const AnalysisSpotRows&) = delete;
    AnalysisSpotRows& operator=(const AnalysisSpotRows&) = delete;
    // Rows of spots of their own, in one block.
    static std::vector<ExtDataRowPtr> rowsOf(std::vector<AnalysisSpot> spots);
    static ExtDataRowPtr rowOf(AnalysisSpot spot);
    // The row of the summary's spot at the place.
    static ExtDataRowPtr row(const std::shared_ptr<AnalysisSpotRows>& rows, std::size_t at);

    const std::shared_ptr<const AnalysisSummary>& summary() const { return summary_; }
    std::size_t size() const { return entries_.size(); }

private:
    friend class AnalysisSpotRow;
    const AnalysisSpot& spotAt(std::size_t at) const;
    qint64 timeMsAt(std::size_t at) const;

    std::shared_ptr<const AnalysisSummary> summary_;
    // The spots of a block of spots of their own.
    std::vector<AnalysisSpot> own_;
    std::vector<AnalysisSpotRow::Entry> entries_;
    // Empty until asked for.
    std::vector<ExtDataRow> rows_;
};

}  // namespace zt
