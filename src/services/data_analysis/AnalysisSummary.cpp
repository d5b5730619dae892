/*
 * Answers time-ranged queries about an analysis's spots. The spots are kept in one of two forms:
 * AnalysisSpot objects with a parallel column of epoch-millisecond times, or, after setTimeline,
 * AnalysisTimeline columns that are read directly. Each query turns its bounds into an index range
 * by binary search over the sorted times (rangeOf and rangeOfMs). It then walks that range,
 * usually through forCountedIn, which skips uncounted spots and types not asked for. On the
 * timeline path, metric values come from SummaryMetricReader; otherwise they come from
 * AnalysisSpot::metricValue. spots() builds spots from the timeline lazily into the mutable cache,
 * and mutableSpots and takeSpots drop the timeline first so later queries read the spots.
 */
#include "services/data_analysis/AnalysisSummary.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/system/Clock.h"
#include "services/data_analysis/EpochMsCache.h"
#include "services/data_analysis/JournalDecimal.h"
#include "services/data_analysis/JournalRiskCalculator.h"

namespace zt {

namespace {

// The earliest and latest representable instants stand for no date.
constexpr qint64 summaryMissingDateMs = 8'640'000'000'000'000LL;

// True at or beyond either bound, so startAt and endAt pass over spots whose time stands for no
// date.
bool summaryIsMinOrMax(qint64 ms) { return ms <= -summaryMissingDateMs || ms >= summaryMissingDateMs; }

}  // namespace

// A null clock falls back to Clock::system(), so now() has a clock to ask even when none is given.
AnalysisSummary::AnalysisSummary(std::shared_ptr<const Clock> clock)
    : clock_(clock ? std::move(clock) : Clock::system()) {}

// Dropping the timeline first makes times() read times_ from here on. Each time is converted once
// through a local EpochMsCache. When the input is already nondecreasing, it is kept without
// reordering.
void AnalysisSummary::setSpots(std::vector<AnalysisSpot> spots) {
    timeline_.reset();
    spotsMade_ = false;
    AnalysisColumn<qint64> times(spots.size());
    std::vector<std::size_t> order(spots.size());
    EpochMsCache epoch;
    bool sorted = true;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        times[i] = epoch.toMs(spots[i].time);
        order[i] = i;
        sorted = sorted && (i == 0 || times[i - 1] <= times[i]);
    }
    if (sorted) {
        spots_ = std::move(spots);
        times_ = std::move(times);
        return;
    }
    // order[k] becomes the original index of the spot that belongs at k; equal times keep their
    // input order. Example: times [30,10,20] give order [1,2,0].
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    // The order applied in place, one cycle at a time: no second copy of the time line.
    times_.resize(spots.size());
    std::vector<bool> placed(spots.size(), false);
    // Follows each permutation cycle and marks positions in placed so later starts in a finished
    // cycle are skipped. Trace with order [1,2,0]: start 0 holds spot0; spots[0]=spot1,
    // spots[1]=spot2, then order[2]==0 ends the cycle with spots[2]=spot0. times_ is filled from
    // the untouched times copy, so the reads stay valid while spots move.
    for (std::size_t start = 0; start < spots.size(); ++start) {
        if (placed[start]) continue;
        AnalysisSpot held = std::move(spots[start]);
        std::size_t at = start;
        while (order[at] != start) {
            spots[at] = std::move(spots[order[at]]);
            times_[at] = times[order[at]];
            placed[at] = true;
            at = order[at];
        }
        spots[at] = std::move(held);
        times_[at] = times[start];
        placed[at] = true;
    }
    spots_ = std::move(spots);
}

// Clearing spots_ and times_ makes the timeline the only source; spotsMade_ false makes spots()
// rebuild from it.
void AnalysisSummary::setTimeline(std::shared_ptr<AnalysisTimeline> timeline) {
    timeline_ = std::move(timeline);
    spots_.clear();
    spotsMade_ = false;
    times_.clear();
}

const std::vector<AnalysisSpot>& AnalysisSummary::spots() const {
    // Builds every spot once through spotAt and caches it in the mutable spots_. Until a setter or
    // keepSpotsOnly resets spotsMade_, later calls return that cache.
    if (timeline_ && !spotsMade_) {
        spots_.clear();
        spots_.reserve(timeline_->size());
        for (std::size_t i = 0; i < timeline_->size(); ++i) spots_.push_back(spotAt(i));
        spotsMade_ = true;
    }
    return spots_;
}

void AnalysisSummary::keepSpotsOnly() {
    if (!timeline_) return;
    // Must run while timeline_ is still set so spots_ is filled from the columns. The times are
    // copied before the reset so that rangeOf still has a sorted column to search.
    spots();
    times_ = timeline_->times;
    timeline_.reset();
    spotsMade_ = false;
}

std::vector<AnalysisSpot>& AnalysisSummary::mutableSpots() {
    // times_ is not recalculated from the edited spots, so the binary searches rely on callers
    // leaving spot times as they were.
    keepSpotsOnly();
    return spots_;
}

std::vector<AnalysisSpot> AnalysisSummary::takeSpots() {
    keepSpotsOnly();
    // Clearing times_ alongside the emptied spots_ leaves spotCount() at 0 and both containers
    // matching.
    times_.clear();
    return std::exchange(spots_, {});
}

AnalysisSpot AnalysisSummary::spotAt(std::size_t i) const {
    if (!timeline_) return spots_[i];
    const AnalysisTimeline& line = *timeline_;
    // The uncounted opening spot is returned as AnalysisSpot(false) without reading its columns.
    if (!line.countedAt(i)) return AnalysisSpot(false);
    AnalysisSpot spot;
    // Before compiling, every counted spot gets index 0; once compiled, it gets its place i.
    spot.index = line.compiled() ? static_cast<int>(i) : 0;
    spot.type = line.typeAt(i);
    const double value = line.values[i];
    if (spot.type == AnalysisSpotType::trade) {
        const AnalysisTradeRef& trade = line.trades[line.sources[i]];
        const int scale = line.tradeScales[line.sources[i]];
        spot.orders = AnalysisSpotOrders((*line.orders)[trade.entry], (*line.orders)[trade.exit]);
        spot.matchedQuantity = scale < 0 ? line.bigQuantities[static_cast<std::size_t>(trade.matchedMantissa)]
                                         : JournalDecimal::fromFixed64(trade.matchedMantissa, scale);
        // A trade's time is taken from the last of its orders rather than from the millisecond
        // column.
        spot.time = spot.orders.back()->updatedTime();
        spot.PnL = value;
    } else {
        const Transaction& transaction = (*line.transactions)[line.sources[i]];
        // The aliasing constructor shares ownership of the whole transactions vector while
        // pointing at one element, so the spot keeps the vector alive without copying the
        // transaction.
        spot.transaction = std::shared_ptr<const Transaction>(line.transactions, &transaction);
        spot.time = transaction.datetime;
        spot.notes = transaction.notes;
        if (spot.type == AnalysisSpotType::feeOrCommission) spot.feeOrCommission = value;
        else if (spot.type == AnalysisSpotType::dividend) spot.dividend = value;
        else spot.transferAmount = value;
    }
    spot.win = (line.kinds[i] & AnalysisTimeline::winBit) != 0;
    // The equity and drawdown columns are empty until compiled; before that, these fields keep
    // AnalysisSpot's defaults.
    if (line.compiled()) {
        spot.equityCumulated = line.equity[i];
        spot.drawdownAbsolute = line.drawdownAbsolute[i];
        spot.drawdownRelative = line.drawdownRelative[i];
    }
    return spot;
}

AnalysisSpotType AnalysisSummary::typeAt(std::size_t i) const {
    return timeline_ ? timeline_->typeAt(i) : spots_[i].type;
}

double AnalysisSummary::pnlAt(std::size_t i) const {
    if (!timeline_) return spots_[i].PnL;
    // values also holds transaction amounts, so only trade spots report it as P&L; the rest give
    // 0.
    return timeline_->typeAt(i) == AnalysisSpotType::trade ? timeline_->values[i] : 0;
}

namespace {

// How a metric reads the spots of a time line: from a column, for the spot types it values (the
// others give 0), or from the win flag.
struct SummaryMetricReader {
    const double* column = nullptr;
    AnalysisSpotTypes valued;
    bool winRate = false;

    // Picks a column and the spot types that read from it. Deposit and withdrawal share one set,
    // so both give the same value for a spot.
    SummaryMetricReader(const AnalysisTimeline& line, AnalysisMetrics metric) {
        using T = AnalysisSpotType;
        const AnalysisSpotTypes all = {T::trade, T::feeOrCommission, T::withdraw, T::deposit, T::dividend, T::exchange};
        const double* compiled = nullptr;
        switch (metric) {
            case AnalysisMetrics::realized_pnl: set(line.values.data(), {T::trade}); break;
            case AnalysisMetrics::equity: compiled = line.equity.data(); break;
            case AnalysisMetrics::feeOrCommission: set(line.values.data(), {T::feeOrCommission}); break;
            case AnalysisMetrics::dividend: set(line.values.data(), {T::dividend}); break;
            case AnalysisMetrics::deposit:
            case AnalysisMetrics::withdrawal: set(line.values.data(), {T::deposit, T::withdraw, T::exchange}); break;
            case AnalysisMetrics::win_rate: winRate = true; break;
            case AnalysisMetrics::drawdown_absolute: compiled = line.drawdownAbsolute.data(); break;
            case AnalysisMetrics::drawdown_relative: compiled = line.drawdownRelative.data(); break;
            default: break;
        }
        // The equity and drawdown columns are pointed to only once the line is compiled, because
        // they are empty before; with all types valued, every spot reads its own entry.
        if (compiled && line.compiled()) set(compiled, all);
    }
    void set(const double* from, AnalysisSpotTypes types) {
        column = from;
        valued = types;
    }
    double at(const std::uint8_t* kinds, std::size_t i) const {
        // 1 for a win, 0 otherwise, so an average is the win rate. Example: 3 wins among 4 counted
        // spots give 0.75.
        if (winRate) return (kinds[i] & AnalysisTimeline::winBit) != 0 ? 1 : 0;
        return valued.contains(static_cast<AnalysisSpotType>(kinds[i] & AnalysisTimeline::typeMask)) ? column[i] : 0;
    }
};

}  // namespace

double AnalysisSummary::metricAt(std::size_t i, AnalysisMetrics metric) const {
    if (!timeline_) return spots_[i].metricValue(metric);
    // Builds a reader per call; accumulateRange and accumulateUntilMs build one per range instead.
    return SummaryMetricReader(*timeline_, metric).at(timeline_->kinds.data(), i);
}

void AnalysisSummary::accumulateRange(std::pair<std::size_t, std::size_t> range, AnalysisSpotTypes types,
                                      AnalysisMetrics metric, double& total, int& count) const {
    if (!timeline_) {
        forCountedIn(range, types, [&](std::size_t i) {
            total += metricAt(i, metric);
            ++count;
        });
        return;
    }
    const SummaryMetricReader reader(*timeline_, metric);
    const std::uint8_t* kinds = timeline_->kinds.data();
    forCountedIn(range, types, [&](std::size_t i) {
        total += reader.at(kinds, i);
        ++count;
    });
}

QDateTime AnalysisSummary::timeAt(std::size_t i) const {
    if (!timeline_) return spots_[i].time;
    // The timeline keeps only milliseconds, so the QDateTime is taken from a fully built spot.
    return spotAt(i).time;
}

QDateTime AnalysisSummary::now() const { return clock_->now(); }

std::pair<std::size_t, std::size_t> AnalysisSummary::rangeOf(const OptionalTime& from, const OptionalTime& to) const {
    return rangeOfMs(from ? std::optional(from->toMSecsSinceEpoch()) : std::nullopt,
                     to ? std::optional(to->toMSecsSinceEpoch()) : std::nullopt);
}

std::pair<std::size_t, std::size_t> AnalysisSummary::rangeOfMs(std::optional<qint64> fromMs,
                                                               std::optional<qint64> toMs) const {
    // upper_bound finds the first time strictly after a bound, so from is excluded and to
    // included. Example: times [10,20,20,30], from 10, to 20 give {1,3}. Taking max keeps a to
    // earlier than from as an empty range instead of an inverted one.
    const auto& all = times();
    std::size_t first = 0;
    std::size_t last = all.size();
    if (fromMs) first = std::upper_bound(all.begin(), all.end(), *fromMs) - all.begin();
    if (toMs) last = std::upper_bound(all.begin(), all.end(), *toMs) - all.begin();
    return {first, std::max(first, last)};
}

template <typename F>
void AnalysisSummary::forCountedIn(std::pair<std::size_t, std::size_t> range, AnalysisSpotTypes types,
                                   F&& visit) const {
    const auto [first, last] = range;
    // On the timeline, "counted" means the opening bit is clear; on spots, it means index >= 0.
    if (timeline_) {
        const std::uint8_t* kinds = timeline_->kinds.data();
        for (std::size_t i = first; i < last; ++i) {
            const std::uint8_t kind = kinds[i];
            if ((kind & AnalysisTimeline::openingBit) == 0 &&
                types.contains(static_cast<AnalysisSpotType>(kind & AnalysisTimeline::typeMask)))
                visit(i);
        }
        return;
    }
    for (std::size_t i = first; i < last; ++i) {
        const AnalysisSpot& spot = spots_[i];
        if (spot.index >= 0 && types.contains(spot.type)) visit(i);
    }
}

std::vector<AnalysisSpot> AnalysisSummary::findSpotsBetween(const OptionalTime& from, const OptionalTime& to,
                                                            AnalysisSpotTypes types, const Condition& condition) const {
    std::vector<AnalysisSpot> found;
    const auto [first, last] = rangeOf(from, to);
    for (std::size_t i = first; i < last; ++i) {
        // Checking the type first means spots are built only for matching types. An empty
        // condition accepts every one.
        if (!types.contains(typeAt(i))) continue;
        AnalysisSpot spot = spotAt(i);
        if (!condition || condition(spot)) found.push_back(std::move(spot));
    }
    return found;
}

std::vector<std::size_t> AnalysisSummary::countedIndicesBetween(const OptionalTime& from, const OptionalTime& to,
                                                                AnalysisSpotTypes types) const {
    std::vector<std::size_t> found;
    const auto range = rangeOf(from, to);
    // The range length is an upper bound on the matches.
    found.reserve(range.second - range.first);
    forCountedIn(range, types, [&found](std::size_t i) { found.push_back(i); });
    return found;
}

AnalysisSpot AnalysisSummary::findSpotAtOrBefore(const QDateTime& time, AnalysisSpotTypes types) const {
    // Walks back from the end of (−∞, time] to the latest spot of the given types. The walk does
    // not skip uncounted spots, and it returns a default spot when none matches.
    std::size_t i = rangeOf(std::nullopt, time).second;
    while (i > 0) {
        --i;
        if (types.contains(typeAt(i))) return spotAt(i);
    }
    return AnalysisSpot();
}

double AnalysisSummary::value(const OptionalTime& time, AnalysisSpotTypes types, AnalysisMetrics metric) const {
    // An absent time means now(). Like findSpotAtOrBefore, this reads the latest matching spot
    // even if it is uncounted, and it falls back to a default spot's metric.
    std::size_t i = rangeOf(std::nullopt, time ? *time : now()).second;
    while (i > 0) {
        --i;
        if (types.contains(typeAt(i))) return metricAt(i, metric);
    }
    return AnalysisSpot().metricValue(metric);
}

void AnalysisSummary::accumulate(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                                 AnalysisMetrics metric, double& total, int& count) const {
    accumulateRange(rangeOf(from, to), types, metric, total, count);
}

std::size_t AnalysisSummary::placeAfterMs(qint64 fromMs) const { return rangeOfMs(fromMs, std::nullopt).first; }

std::size_t AnalysisSummary::accumulateUntilMs(std::size_t place, qint64 toMs, AnalysisSpotTypes types,
                                               AnalysisMetrics metric, double& total, int& count) const {
    const auto& all = times();
    // A place past the end is clamped for scanning. Returning max(place, end) means the chained
    // place never moves backward.
    std::size_t end = std::min(place, all.size());
    if (!timeline_) {
        while (end < all.size() && all[end] <= toMs) ++end;
        accumulateRange({place, end}, types, metric, total, count);
        return std::max(place, end);
    }
    // One pass over the range, as accumulateRange walks it.
    const SummaryMetricReader reader(*timeline_, metric);
    const std::uint8_t* kinds = timeline_->kinds.data();
    const qint64* times = all.data();
    for (const std::size_t size = all.size(); end < size && times[end] <= toMs; ++end) {
        const std::uint8_t kind = kinds[end];
        if ((kind & AnalysisTimeline::openingBit) != 0 ||
            !types.contains(static_cast<AnalysisSpotType>(kind & AnalysisTimeline::typeMask)))
            continue;
        total += reader.at(kinds, end);
        ++count;
    }
    return std::max(place, end);
}

double AnalysisSummary::sum(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                            AnalysisMetrics metric) const {
    double total = 0;
    int counted = 0;
    accumulate(from, to, types, metric, total, counted);
    return total;
}

double AnalysisSummary::avg(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                            AnalysisMetrics metric) const {
    double total = 0;
    int counted = 0;
    accumulate(from, to, types, metric, total, counted);
    // Gives 0 rather than dividing by zero when nothing was counted.
    return counted == 0 ? 0 : total / counted;
}

int AnalysisSummary::count(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types) const {
    int counted = 0;
    forCountedIn(rangeOf(from, to), types, [&](std::size_t) { ++counted; });
    return counted;
}

double AnalysisSummary::select(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                               const std::function<bool(double, double)>& comparison) const {
    // result starts at 0, so a comparison that prefers larger values replaces it only with
    // positive P&L. Example: P&Ls -5 and -2 under a greater-than comparison give 0.
    double result = 0;
    forCountedIn(rangeOf(from, to), types, [&](std::size_t i) {
        const double pnl = pnlAt(i);
        if (comparison(result, pnl)) result = pnl;
    });
    return result;
}

double AnalysisSummary::aggregate(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                                  AnalysisMetrics metric, AnalysisAggregate aggregate) const {
    // value reads only at to and ignores from. rate reuses avg, which gives a proportion when the
    // metric reads 0 or 1 per spot. count ignores the metric.
    switch (aggregate) {
        case AnalysisAggregate::value: return value(to, types, metric);
        case AnalysisAggregate::sum: return sum(from, to, types, metric);
        case AnalysisAggregate::avg:
        case AnalysisAggregate::rate: return avg(from, to, types, metric);
        case AnalysisAggregate::count: return count(from, to, types);
        default: return 0;
    }
}

QDateTime AnalysisSummary::startAt() const {
    const auto& all = times();
    // Returns the first spot whose time is not a no-date bound, or now() when there is none,
    // including when there are no spots.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!summaryIsMinOrMax(all[i])) return timeAt(i);
    return now();
}

QDateTime AnalysisSummary::endAt() const {
    const auto& all = times();
    for (std::size_t i = all.size(); i > 0; --i)
        if (!summaryIsMinOrMax(all[i - 1])) return timeAt(i - 1);
    return now();
}

void finishTickersSummary(std::vector<TickerSummary>& digests) {
    // Example: digest A has profit 60 and loss -20, digest B has profit 40; the total profit is
    // 100, so A's share is 0.4. When the total is not positive, shares keep their default of 0.
    double total = 0;
    for (const TickerSummary& digest : digests) total += digest.profit;
    if (total > 0)
        for (TickerSummary& digest : digests) digest.share = (digest.profit + digest.loss) / total;
    std::stable_sort(digests.begin(), digests.end(),
                     [](const TickerSummary& a, const TickerSummary& b) { return a.profit > b.profit; });
}

std::vector<TickerSummary> AnalysisSummary::getTickersSummary(const OptionalTime& from, const OptionalTime& to) const {
    std::vector<TickerSummary> digests;
    std::unordered_map<QString, std::size_t> bySymbol;
    // bySymbol maps a symbol to its index in digests; the index is recorded before push_back. Each
    // returned reference is used before the next call, which may grow the vector.
    auto digestOf = [&](const QString& symbol) -> TickerSummary& {
        auto [it, added] = bySymbol.try_emplace(symbol, digests.size());
        if (added) digests.push_back(TickerSummary{.symbol = symbol});
        return digests[it->second];
    };
    const AnalysisTimeline* line = timeline_.get();
    forCountedIn(rangeOf(from, to), {AnalysisSpotType::trade, AnalysisSpotType::dividend}, [&](std::size_t i) {
        if (!line) {
            const AnalysisSpot& spot = spots_[i];
            if (spot.type == AnalysisSpotType::dividend) {
                // Spots without a transaction, or without orders, add nothing.
                if (!spot.transaction) return;
                digestOf(spot.transaction->symbol).dividends += spot.transaction->amount.toDouble();
                return;
            }
            if (spot.orders.empty()) return;
            TickerSummary& digest = digestOf(spot.symbol());
            digest.addTrade(spot.win, spot.PnL);
            return;
        }
        if (line->typeAt(i) == AnalysisSpotType::dividend) {
            const Transaction& transaction = (*line->transactions)[line->sources[i]];
            // Dividends add the transaction's own amount, not the converted values column.
            digestOf(transaction.symbol).dividends += transaction.amount.toDouble();
            return;
        }
        const AnalysisTradeRef& trade = line->trades[line->sources[i]];
        // A trade is filed under the ticker of its entry order.
        TickerSummary& digest = digestOf((*line->orders)[trade.entry]->ticker().symbol);
        digest.addTrade((line->kinds[i] & AnalysisTimeline::winBit) != 0, line->values[i]);
    });
    finishTickersSummary(digests);
    return digests;
}

std::vector<TickerSummary> AnalysisSummary::getMostProfitableTickers(const OptionalTime& from,
                                                                     const OptionalTime& to) const {
    std::vector<TickerSummary> digests = getTickersSummary(from, to);
    // finishTickersSummary has already sorted by profit, so this keeps the ten most profitable.
    if (digests.size() > 10) digests.resize(10);
    return digests;
}

double AnalysisSummary::getRiskScore(const OptionalTime& from, const OptionalTime& to) const {
    JournalRiskCalculator calculator;
    // Feeds the P&L of each counted trade in the range, in time order, to the calculator.
    forCountedIn(rangeOf(from, to), {AnalysisSpotType::trade}, [&](std::size_t i) { calculator.pnls.push_back(pnlAt(i)); });
    return calculator.calculateRiskScore();
}

}  // namespace zt
