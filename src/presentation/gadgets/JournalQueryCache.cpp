#include "presentation/gadgets/JournalQueryCache.h"

namespace zt {

namespace {

// Two bounds are the same bound when both are absent or both name the same instant.
bool journalSameBound(const OptionalTime& a, const OptionalTime& b) {
    if (!a || !b) return !a && !b;
    return a->toMSecsSinceEpoch() == b->toMSecsSinceEpoch();
}

}  // namespace

const std::vector<TickerSummary>& JournalQueryCache::tickersSummary(
    const std::shared_ptr<const AnalysisSummary>& summary, const OptionalTime& from, const OptionalTime& to) {
    const bool same = kept_ && summary_.lock() == summary && journalSameBound(from_, from) && journalSameBound(to_, to);
    if (!same) {
        tickers_ = summary ? summary->getTickersSummary(from, to) : std::vector<TickerSummary>{};
        summary_ = summary;
        from_ = from;
        to_ = to;
        kept_ = true;
    }
    return tickers_;
}

std::vector<TickerSummary> journalTickersSummary(JournalQueryCache* cache,
                                                 const std::shared_ptr<const AnalysisSummary>& summary,
                                                 const OptionalTime& from, const OptionalTime& to) {
    if (cache) return cache->tickersSummary(summary, from, to);
    return summary ? summary->getTickersSummary(from, to) : std::vector<TickerSummary>{};
}

}  // namespace zt
