#pragma once

#include "services/data_analysis/AnalysisSummary.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace zt {

// The results of a journal's period that several of its gadgets ask for, kept for the last
// summary and period asked: the distribution and the profitable tickers read one digest. Over an
// analysed time line, each entry's symbol is looked up once per summary, so a period's digest
// walks its entries without hashing a symbol each.
class JournalQueryCache {
public:
    // What the summary's getTickersSummary gives over the period.
    const std::vector<TickerSummary>& tickersSummary(const std::shared_ptr<const AnalysisSummary>& summary,
                                                     const OptionalTime& from, const OptionalTime& to);

private:
    // The symbol of every trade and dividend of the time line, by number.
    struct SymbolColumn {
        std::vector<QString> symbols;
        // Per entry: the number of its symbol (entries other than trades and dividends: none).
        std::vector<std::uint32_t> symbolOf;
        // Per entry: a dividend's amount as its transaction gives it.
        std::vector<double> dividendOf;
    };
    void indexSymbols(const AnalysisTimeline& line);
    std::vector<TickerSummary> digestOf(const AnalysisSummary& summary, const OptionalTime& from,
                                        const OptionalTime& to) const;

    std::weak_ptr<const AnalysisSummary> summary_;
    OptionalTime from_;
    OptionalTime to_;
    bool kept_ = false;
    std::vector<TickerSummary> tickers_;
    // For summary_, made with its first digest.
    SymbolColumn column_;
};

// The tickers' digest of the period, through the cache when there is one.
std::vector<TickerSummary> journalTickersSummary(JournalQueryCache* cache,
                                                 const std::shared_ptr<const AnalysisSummary>& summary,
                                                 const OptionalTime& from, const OptionalTime& to);

}  // namespace zt
