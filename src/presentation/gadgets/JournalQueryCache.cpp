/*
 * Answers per-ticker summaries for a time range and reuses work between calls on the same summary.
 * The first call for a summary indexes its compiled timeline once into a column of symbol numbers
 * and dividend amounts. Each later range is then digested by scanning only the entries inside it.
 * The last answer is returned as is while the summary and both bounds stay the same.
 */
#include "presentation/gadgets/JournalQueryCache.h"

#include <QHash>
#include <algorithm>

namespace zt {

namespace {

// Two bounds are the same bound when both are absent or both name the same instant.
bool journalSameBound(const OptionalTime& a, const OptionalTime& b) {
    // Present bounds compare by milliseconds since the epoch, so the same instant given in
    // different time zones matches.
    if (!a || !b) return !a && !b;
    return a->toMSecsSinceEpoch() == b->toMSecsSinceEpoch();
}

// Marks an entry without a symbol in the column and a slot without a digest in the per-call map.
constexpr std::uint32_t journalNoSymbol = UINT32_MAX;

}  // namespace

const std::vector<TickerSummary>& JournalQueryCache::tickersSummary(
    const std::shared_ptr<const AnalysisSummary>& summary, const OptionalTime& from, const OptionalTime& to) {
    // The cached summary is held weakly; once it is freed, its lock is null and a new summary no
    // longer matches.
    const bool sameSummary = kept_ && summary_.lock() == summary;
    if (sameSummary && journalSameBound(from_, from) && journalSameBound(to_, to)) return tickers_;
    if (!sameSummary) {
        // The column belongs to one timeline, so another summary drops it; it is rebuilt only for
        // a compiled timeline, and otherwise digestOf uses the summary's own query.
        column_ = {};
        if (summary && summary->timeline() && summary->timeline()->compiled()) indexSymbols(*summary->timeline());
    }
    tickers_ = summary ? digestOf(*summary, from, to) : std::vector<TickerSummary>{};
    summary_ = summary;
    from_ = from;
    to_ = to;
    kept_ = true;
    return tickers_;
}

void JournalQueryCache::indexSymbols(const AnalysisTimeline& line) {
    QHash<QString, std::uint32_t> numbers;
    column_.symbolOf.assign(line.size(), journalNoSymbol);
    column_.dividendOf.assign(line.size(), 0);
    // Symbols are numbered in order of first appearance, so the first three distinct symbols get
    // 0, 1 and 2.
    auto numberOf = [&](const QString& symbol) {
        auto found = numbers.constFind(symbol);
        if (found != numbers.constEnd()) return *found;
        const auto number = static_cast<std::uint32_t>(column_.symbols.size());
        column_.symbols.push_back(symbol);
        numbers.insert(symbol, number);
        return number;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!line.countedAt(i)) continue;
        const AnalysisSpotType type = line.typeAt(i);
        if (type == AnalysisSpotType::dividend) {
            const Transaction& transaction = (*line.transactions)[line.sources[i]];
            column_.symbolOf[i] = numberOf(transaction.symbol);
            column_.dividendOf[i] = transaction.amount.toDouble();
        } else if (type == AnalysisSpotType::trade) {
            const AnalysisTradeRef& trade = line.trades[line.sources[i]];
            column_.symbolOf[i] = numberOf((*line.orders)[trade.entry]->ticker().symbol);
        }
    }
}

std::vector<TickerSummary> JournalQueryCache::digestOf(const AnalysisSummary& summary, const OptionalTime& from,
                                                       const OptionalTime& to) const {
    const AnalysisTimeline* line = summary.timeline().get();
    // A column of another length cannot be matched to this timeline's entries, so the summary's
    // own query answers instead.
    if (!line || column_.symbolOf.size() != line->size()) return summary.getTickersSummary(from, to);
    // The entries of (from, to], as the summary's queries find them.
    const auto& times = line->times;
    // upper_bound on from skips entries at the from instant, and upper_bound on to keeps entries
    // at the to instant.
    const auto first = from ? std::upper_bound(times.begin(), times.end(), from->toMSecsSinceEpoch()) : times.begin();
    auto last = to ? std::upper_bound(times.begin(), times.end(), to->toMSecsSinceEpoch()) : times.end();
    // A from later than to would put last before first; clamping makes the range empty instead.
    last = std::max(first, last);
    std::vector<TickerSummary> digests;
    // Each symbol number maps to its digest's place, so digests come out in order of first
    // appearance within the range.
    std::vector<std::uint32_t> digestOfSymbol(column_.symbols.size(), journalNoSymbol);
    for (auto at = first; at != last; ++at) {
        const auto i = static_cast<std::size_t>(at - times.begin());
        const std::uint32_t symbol = column_.symbolOf[i];
        if (symbol == journalNoSymbol) continue;
        std::uint32_t& place = digestOfSymbol[symbol];
        if (place == journalNoSymbol) {
            place = static_cast<std::uint32_t>(digests.size());
            digests.push_back(TickerSummary{.symbol = column_.symbols[symbol]});
        }
        TickerSummary& digest = digests[place];
        if (line->typeAt(i) == AnalysisSpotType::dividend) {
            digest.dividends += column_.dividendOf[i];
            continue;
        }
        // The win bit of the entry's kind decides whether its value counts as a win.
        digest.addTrade((line->kinds[i] & AnalysisTimeline::winBit) != 0, line->values[i]);
    }
    finishTickersSummary(digests);
    return digests;
}

std::vector<TickerSummary> journalTickersSummary(JournalQueryCache* cache,
                                                 const std::shared_ptr<const AnalysisSummary>& summary,
                                                 const OptionalTime& from, const OptionalTime& to) {
    if (cache) return cache->tickersSummary(summary, from, to);
    return summary ? summary->getTickersSummary(from, to) : std::vector<TickerSummary>{};
}

}  // namespace zt
