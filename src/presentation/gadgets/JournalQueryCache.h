#pragma once

#include "services/data_analysis/AnalysisSummary.h"

#include <memory>
#include <vector>

namespace zt {

// The results of a journal's period that several of its gadgets ask for, kept for the last
// summary and period asked: the distribution and the profitable tickers read one digest.
class JournalQueryCache {
public:
    // The summary's getTickersSummary over the period.
    const std::vector<TickerSummary>& tickersSummary(const std::shared_ptr<const AnalysisSummary>& summary,
                                                     const OptionalTime& from, const OptionalTime& to);

private:
    std::weak_ptr<const AnalysisSummary> summary_;
    OptionalTime from_;
    OptionalTime to_;
    bool kept_ = false;
    std::vector<TickerSummary> tickers_;
};

// The tickers' digest of the period, through the cache when there is one.
std::vector<TickerSummary> journalTickersSummary(JournalQueryCache* cache,
                                                 const std::shared_ptr<const AnalysisSummary>& summary,
                                                 const OptionalTime& from, const OptionalTime& to);

}  // namespace zt
