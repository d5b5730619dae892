#include "services/data_analysis/AnalysisSummary.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/system/Clock.h"
#include "services/data_analysis/EpochMsCache.h"
#include "services/data_analysis/JournalRiskCalculator.h"

namespace zt {

namespace {

// The earliest and latest representable instants stand for no date.
constexpr qint64 summaryMissingDateMs = 8'640'000'000'000'000LL;

bool summaryIsMinOrMax(qint64 ms) { return ms <= -summaryMissingDateMs || ms >= summaryMissingDateMs; }

}  // namespace

AnalysisSummary::AnalysisSummary(std::shared_ptr<const Clock> clock)
    : clock_(clock ? std::move(clock) : Clock::system()) {}

void AnalysisSummary::setSpots(std::vector<AnalysisSpot> spots) {
    std::vector<qint64> times(spots.size());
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
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    // The order applied in place, one cycle at a time: no second copy of the time line.
    times_.resize(spots.size());
    std::vector<bool> placed(spots.size(), false);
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

std::vector<AnalysisSpot> AnalysisSummary::takeSpots() {
    times_.clear();
    return std::exchange(spots_, {});
}

QDateTime AnalysisSummary::now() const { return clock_->now(); }

std::pair<std::size_t, std::size_t> AnalysisSummary::rangeOf(const OptionalTime& from, const OptionalTime& to) const {
    return rangeOfMs(from ? std::optional(from->toMSecsSinceEpoch()) : std::nullopt,
                     to ? std::optional(to->toMSecsSinceEpoch()) : std::nullopt);
}

std::pair<std::size_t, std::size_t> AnalysisSummary::rangeOfMs(std::optional<qint64> fromMs,
                                                               std::optional<qint64> toMs) const {
    std::size_t first = 0;
    std::size_t last = times_.size();
    if (fromMs) first = std::upper_bound(times_.begin(), times_.end(), *fromMs) - times_.begin();
    if (toMs) last = std::upper_bound(times_.begin(), times_.end(), *toMs) - times_.begin();
    return {first, std::max(first, last)};
}

template <typename F>
void AnalysisSummary::forCounted(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                                 F&& visit) const {
    forCountedIn(rangeOf(from, to), types, std::forward<F>(visit));
}

template <typename F>
void AnalysisSummary::forCountedIn(std::pair<std::size_t, std::size_t> range, AnalysisSpotTypes types,
                                   F&& visit) const {
    const auto [first, last] = range;
    for (std::size_t i = first; i < last; ++i) {
        const AnalysisSpot& spot = spots_[i];
        if (spot.index >= 0 && types.contains(spot.type)) visit(spot);
    }
}

std::vector<AnalysisSpot> AnalysisSummary::findSpotsBetween(const OptionalTime& from, const OptionalTime& to,
                                                            AnalysisSpotTypes types, const Condition& condition) const {
    std::vector<AnalysisSpot> found;
    const auto [first, last] = rangeOf(from, to);
    for (std::size_t i = first; i < last; ++i) {
        const AnalysisSpot& spot = spots_[i];
        if (types.contains(spot.type) && (!condition || condition(spot))) found.push_back(spot);
    }
    return found;
}

AnalysisSpot AnalysisSummary::findSpotAtOrBefore(const QDateTime& time, AnalysisSpotTypes types) const {
    std::size_t i = rangeOf(std::nullopt, time).second;
    while (i > 0) {
        --i;
        if (types.contains(spots_[i].type)) return spots_[i];
    }
    return AnalysisSpot();
}

double AnalysisSummary::value(const OptionalTime& time, AnalysisSpotTypes types, AnalysisMetrics metric) const {
    return findSpotAtOrBefore(time ? *time : now(), types).metricValue(metric);
}

void AnalysisSummary::accumulate(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                                 AnalysisMetrics metric, double& total, int& count) const {
    forCounted(from, to, types, [&](const AnalysisSpot& spot) {
        total += spot.metricValue(metric);
        ++count;
    });
}

void AnalysisSummary::accumulateMs(qint64 fromMs, qint64 toMs, AnalysisSpotTypes types, AnalysisMetrics metric,
                                   double& total, int& count) const {
    forCountedIn(rangeOfMs(fromMs, toMs), types, [&](const AnalysisSpot& spot) {
        total += spot.metricValue(metric);
        ++count;
    });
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
    return counted == 0 ? 0 : total / counted;
}

int AnalysisSummary::count(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types) const {
    int counted = 0;
    forCounted(from, to, types, [&](const AnalysisSpot&) { ++counted; });
    return counted;
}

double AnalysisSummary::select(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                               const std::function<bool(double, double)>& comparison) const {
    double result = 0;
    forCounted(from, to, types, [&](const AnalysisSpot& spot) {
        if (comparison(result, spot.PnL)) result = spot.PnL;
    });
    return result;
}

double AnalysisSummary::aggregate(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                                  AnalysisMetrics metric, AnalysisAggregate aggregate) const {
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
    for (std::size_t i = 0; i < spots_.size(); ++i)
        if (!summaryIsMinOrMax(times_[i])) return spots_[i].time;
    return now();
}

QDateTime AnalysisSummary::endAt() const {
    for (std::size_t i = spots_.size(); i > 0; --i)
        if (!summaryIsMinOrMax(times_[i - 1])) return spots_[i - 1].time;
    return now();
}

std::vector<TickerSummary> AnalysisSummary::getTickersSummary(const OptionalTime& from, const OptionalTime& to) const {
    std::vector<TickerSummary> digests;
    std::unordered_map<QString, std::size_t> bySymbol;
    auto digestOf = [&](const QString& symbol) -> TickerSummary& {
        auto [it, added] = bySymbol.try_emplace(symbol, digests.size());
        if (added) digests.push_back(TickerSummary{.symbol = symbol});
        return digests[it->second];
    };
    forCounted(from, to, {AnalysisSpotType::trade, AnalysisSpotType::dividend}, [&](const AnalysisSpot& spot) {
        if (spot.type == AnalysisSpotType::dividend) {
            if (!spot.transaction) return;
            digestOf(spot.transaction->symbol).dividends += spot.transaction->amount.toDouble();
            return;
        }
        if (spot.orders.empty()) return;
        TickerSummary& digest = digestOf(spot.symbol());
        (spot.win ? digest.profit : digest.loss) += spot.PnL;
        ++(spot.win ? digest.wins : digest.losses);
    });
    double total = 0;
    for (const TickerSummary& digest : digests) total += digest.profit;
    if (total > 0)
        for (TickerSummary& digest : digests) digest.share = (digest.profit + digest.loss) / total;
    std::stable_sort(digests.begin(), digests.end(),
                     [](const TickerSummary& a, const TickerSummary& b) { return a.profit > b.profit; });
    return digests;
}

std::vector<TickerSummary> AnalysisSummary::getMostProfitableTickers(const OptionalTime& from,
                                                                     const OptionalTime& to) const {
    std::vector<TickerSummary> digests = getTickersSummary(from, to);
    if (digests.size() > 10) digests.resize(10);
    return digests;
}

double AnalysisSummary::getRiskScore(const OptionalTime& from, const OptionalTime& to) const {
    JournalRiskCalculator calculator;
    forCounted(from, to, {AnalysisSpotType::trade}, [&](const AnalysisSpot& spot) { calculator.pnls.push_back(spot.PnL); });
    return calculator.calculateRiskScore();
}

}  // namespace zt
