#pragma once

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/assets/AbstractAsset.h"
#include "services/data_analysis/AnalysisSpot.h"
#include "services/data_analysis/AnalysisTimeline.h"

namespace zt {

class Clock;

// The digest of one symbol over a period.
struct TickerSummary {
    QString symbol;
    double dividends = 0;
    double profit = 0;
    double loss = 0;
    int wins = 0;
    int losses = 0;
    double share = 0;

    // Adds a counted trade's P&L to the profits or the losses.
    void addTrade(bool win, double pnl) {
        (win ? profit : loss) += pnl;
        ++(win ? wins : losses);
    }
};

// Gives each digest its share of the period's total profit (when there is one) and orders them
// by profit, the most profitable first, keeping the order of equal ones.
void finishTickersSummary(std::vector<TickerSummary>& digests);

using OptionalTime = std::optional<QDateTime>;

// The result of one analysis: the time line of spots and the queries the journal's gadgets ask
// of it. Ranges exclude `from` and include `to`; an absent bound is unbounded. Queries find their
// range by binary search over the time-ordered spots.
//
// An analysis leaves its time line in columns (AnalysisTimeline), which the queries read; the
// spots themselves are made when asked for. Spots given through setSpots are kept as they are.
class AnalysisSummary {
public:
    explicit AnalysisSummary(std::shared_ptr<const Clock> clock = {});

    AnalysisSummaryStatus status = AnalysisSummaryStatus::error;
    CurrencyAsset currency;
    int wins = 0;
    int losses = 0;
    double unrealizedPnl = 0;
    AnalysisDirection equityDirection = AnalysisDirection::up;
    AnalysisDirection feesDirection = AnalysisDirection::up;
    AnalysisDirection winRateDirection = AnalysisDirection::up;
    AnalysisDirection realizedPnlDirection = AnalysisDirection::up;
    AnalysisDirection realizedPnlAvgDirection = AnalysisDirection::up;

    // Every spot in time order (made from the columns on the first call after an analysis).
    const std::vector<AnalysisSpot>& spots() const;
    std::size_t spotCount() const { return times().size(); }
    // Replaces the spots, ordering them by time (stable).
    void setSpots(std::vector<AnalysisSpot> spots);
    // Changes that keep the times as they are; the queries read them from here on.
    std::vector<AnalysisSpot>& mutableSpots();
    std::vector<AnalysisSpot> takeSpots();
    // For the analysis: its time line in columns, times in epoch milliseconds, in time order.
    void setTimeline(std::shared_ptr<AnalysisTimeline> timeline);
    const std::shared_ptr<AnalysisTimeline>& timeline() const { return timeline_; }
    // The time of spot i in epoch milliseconds.
    qint64 timeMsAt(std::size_t i) const { return times()[i]; }
    // Spot i, made on its own.
    AnalysisSpot spotAt(std::size_t i) const;

    using Condition = std::function<bool(const AnalysisSpot&)>;
    std::vector<AnalysisSpot> findSpotsBetween(const OptionalTime& from, const OptionalTime& to,
                                               AnalysisSpotTypes types, const Condition& condition = {}) const;
    AnalysisSpot findSpotAtOrBefore(const QDateTime& time, AnalysisSpotTypes types) const;
    // The places of the counted spots of the range whose type is among types, in time order.
    std::vector<std::size_t> countedIndicesBetween(const OptionalTime& from, const OptionalTime& to,
                                                   AnalysisSpotTypes types) const;
    double value(const OptionalTime& time, AnalysisSpotTypes types, AnalysisMetrics metric) const;
    double sum(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types, AnalysisMetrics metric) const;
    // Adds the metric values of the counted spots of the range, in order, to total and their
    // number to count: ranges that follow one another give the sum of their union exactly.
    void accumulate(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types, AnalysisMetrics metric,
                    double& total, int& count) const;
    // accumulate over ranges (in epoch milliseconds) that follow one another without a search: the place of the first
    // spot after fromMs, then for each range's end the counted spots from that place to toMs;
    // each call gives the place where the next range starts.
    std::size_t placeAfterMs(qint64 fromMs) const;
    std::size_t accumulateUntilMs(std::size_t place, qint64 toMs, AnalysisSpotTypes types, AnalysisMetrics metric,
                                  double& total, int& count) const;
    double avg(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types, AnalysisMetrics metric) const;
    int count(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types) const;
    double select(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                  const std::function<bool(double current, double candidate)>& comparison) const;
    // max and min give 0.
    double aggregate(const OptionalTime& from, const OptionalTime& to, AnalysisSpotTypes types,
                     AnalysisMetrics metric, AnalysisAggregate aggregate) const;
    QDateTime startAt() const;
    QDateTime endAt() const;
    std::vector<TickerSummary> getTickersSummary(const OptionalTime& from, const OptionalTime& to) const;
    std::vector<TickerSummary> getMostProfitableTickers(const OptionalTime& from, const OptionalTime& to) const;
    double getRiskScore(const OptionalTime& from, const OptionalTime& to) const;

private:
    // Index range [first, last) of the spots in (from, to].
    std::pair<std::size_t, std::size_t> rangeOf(const OptionalTime& from, const OptionalTime& to) const;
    std::pair<std::size_t, std::size_t> rangeOfMs(std::optional<qint64> fromMs, std::optional<qint64> toMs) const;
    const AnalysisColumn<qint64>& times() const { return timeline_ ? timeline_->times : times_; }
    // Calls visit(i) for the counted spots of the range whose type is among types.
    template <typename F>
    void forCountedIn(std::pair<std::size_t, std::size_t> range, AnalysisSpotTypes types, F&& visit) const;
    void accumulateRange(std::pair<std::size_t, std::size_t> range, AnalysisSpotTypes types, AnalysisMetrics metric,
                         double& total, int& count) const;
    AnalysisSpotType typeAt(std::size_t i) const;
    double metricAt(std::size_t i, AnalysisMetrics metric) const;
    double pnlAt(std::size_t i) const;
    QDateTime timeAt(std::size_t i) const;
    // Makes the spots from the time line, which they replace.
    void keepSpotsOnly();
    QDateTime now() const;

    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<AnalysisTimeline> timeline_;
    // Without a time line, the spots; with one, the spots made from it once asked for.
    mutable std::vector<AnalysisSpot> spots_;
    mutable bool spotsMade_ = false;
    // The spots' times without a time line.
    AnalysisColumn<qint64> times_;
};

using AnalysisSummaryPtr = std::shared_ptr<AnalysisSummary>;

}  // namespace zt
