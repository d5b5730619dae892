#pragma once

#include <QHash>
#include <memory>
#include <vector>

#include "services/data_analysis/AnalysisSummary.h"
#include "services/data_analysis/DataAnalysisSources.h"

namespace zt {

// The filled orders a pairing leaves out, by reason: those without a quantity (none filled, or
// only a quote amount without a price to divide it by), and those whose quantity or value is
// beyond the range of doubles. Logged in one line per reason.
struct JournalSkippedFills {
    struct Kind {
        int count = 0;
        QString first;  // "<order id> of <symbol>"
    };
    Kind empty;
    Kind beyondRange;

    void add(Kind& kind, const Order& order);
    void log() const;
};

// The synchronous steps of one analysis, each on the summary it fills.
class JournalCompiler {
public:
    JournalCompiler(AnalysisSummary& summary, DataAnalysisSources& sources) : summary_(summary), sources_(sources) {}

    // Pairs filled orders per symbol, first in first out by side, into the summary's time line:
    // one opening spot, then the trades.
    void prepareRealized(std::shared_ptr<const std::vector<OrderPtr>> orders);
    void prepareUnrealized(const std::vector<PositionPtr>& positions);
    // Adds the transactions to the time line in time order (after trades of the same instant),
    // then sets wins, equity, directions and drawdowns, and numbers the spots.
    void compile(std::shared_ptr<const std::vector<Transaction>> transactions, qint64 nowMs);

    // The rate into the summary's currency; an unknown asset or a rate that is not a number
    // raises "Currency not found: <from> or <to>".
    double rateTo(const QString& from);

private:
    // The pairing in one kind of exact decimal, appending the trades to the time line.
    template <typename Number>
    void pairOrders(AnalysisTimeline& line, JournalSkippedFills& skipped);
    void walkTotals(AnalysisTimeline& line, qint64 cutoffMs);

    AnalysisSummary& summary_;
    DataAnalysisSources& sources_;
    QHash<QString, double> rates_;
};

}  // namespace zt
