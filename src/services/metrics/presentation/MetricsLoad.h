#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/async/Launch.h"
#include "models/candles/CandleStick.h"
#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Ticker.h"
#include "services/metrics/MetricModel.h"
#include "services/metrics/MetricsProvider.h"

namespace zt {

class MetricsSectionContext;
class UserContext;

// What a dashboard shows of a ticker, from one load.
struct MetricsLoadResult {
    SharedMetricList<TechnicalMetric> technical;
    SharedMetricList<GeneralMetric> general;
    std::optional<PerformanceMetrics> performance;
    std::vector<CandleStick> seasonal;
};

// A ticker counts as set when its broker id or its symbol is non-empty.
inline bool isMetricsTickerSet(const Ticker& ticker) { return !ticker.brokerId.isEmpty() || !ticker.symbol.isEmpty(); }

// The technical metrics of the timeframe, then the general metrics, the performance figures and
// the seasonal candles, one request after the other. Once the requester is gone the load stops
// asking (the provider may be gone with it) and gives what it has.
QCoro::Task<MetricsLoadResult> loadTickerMetrics(MetricsProvider& provider, Ticker ticker,
                                                 InstrumentTimeframe timeframe, TaskOwner requester);

// The text a failed load shows after "Error: ".
QString metricsErrorText(const std::exception& error);

// One load's outcome: its results, or the text of its error.
struct MetricsLoadOutcome {
    std::optional<MetricsLoadResult> result;
    QString error;
};

// loadTickerMetrics with its failure caught as the text a dashboard shows.
QCoro::Task<MetricsLoadOutcome> loadTickerMetricsOrError(MetricsProvider& provider, Ticker ticker,
                                                         InstrumentTimeframe timeframe, TaskOwner requester);

// The first metrics section of the chart page, made and appended when there is none (a detached
// one when the user context has no chart page).
std::shared_ptr<MetricsSectionContext> findOrCreateMetricsSectionContext(UserContext& userContext);

// A group's signal: the buy and sell strengths summed, score (buy - sell) / (buy + sell).
GlobalSignal calculateGroupSignal(const QString& groupName, const std::vector<TechnicalMetric>& metrics);
// The group's buy and sell metrics as signals, strongest first.
std::vector<GlobalSignal> specificSignalsForGroup(const std::vector<TechnicalMetric>& metrics);

}  // namespace zt
