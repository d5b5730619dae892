#pragma once

#include <QString>
#include <exception>
#include <functional>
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

class QWidget;

namespace zt {

class Cancellation;
class MetricsErrorView;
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
// asking (the provider may be gone with it) and gives what it has; once the cancellation fires,
// the request in flight ends and the load fails with HttpCancelledError.
QCoro::Task<MetricsLoadResult> loadTickerMetrics(MetricsProvider& provider, Ticker ticker,
                                                 InstrumentTimeframe timeframe, TaskOwner requester,
                                                 std::shared_ptr<Cancellation> cancellation = nullptr);

// The text a failed load shows after "Error: ".
QString metricsErrorText(const std::exception& error);

// One load's outcome: its results, or the text of its error.
struct MetricsLoadOutcome {
    std::optional<MetricsLoadResult> result;
    QString error;
};

// loadTickerMetrics with its failure caught as the text a dashboard shows.
QCoro::Task<MetricsLoadOutcome> loadTickerMetricsOrError(MetricsProvider& provider, Ticker ticker,
                                                         InstrumentTimeframe timeframe, TaskOwner requester,
                                                         std::shared_ptr<Cancellation> cancellation = nullptr);

// What a metrics dashboard shows of its loads: busy, the error of the latest load, or its
// results (kept while the next load runs). A load reads its request once; only the latest
// load's outcome is kept. The state's end (its dashboard's close) cancels the loads in flight:
// they end before it is gone, and tell nothing.
class MetricsLoadState {
public:
    struct Request {
        Ticker ticker;
        InstrumentTimeframe timeframe = InstrumentTimeframe::d1;
        MetricsProvider* provider = nullptr;
    };
    struct Callbacks {
        // What the next load asks for: the dashboard's ticker and timeframe now.
        std::function<Request()> request;
        // The state changed: the dashboard shows it again.
        std::function<void()> changed;
        // A load's results arrived; called before `changed`.
        std::function<void(const MetricsLoadResult&)> loaded;
    };
    struct View {
        QWidget* content = nullptr;
        MetricsErrorView* errorView = nullptr;
    };

    MetricsLoadState(QString label, Callbacks callbacks);
    ~MetricsLoadState();
    MetricsLoadState(const MetricsLoadState&) = delete;
    MetricsLoadState& operator=(const MetricsLoadState&) = delete;

    // A load of the request; with no ticker set or no provider, nothing to show.
    void start() { start(data_); }

    bool isLoading() const { return data_->loading; }
    const std::optional<QString>& errorText() const { return data_->error; }
    const std::optional<MetricsLoadResult>& results() const { return data_->results; }
    int loadCount() const { return static_cast<int>(data_->generation); }

    // The view of the state: busy, the error with its retry, an empty widget (no ticker set or
    // no results), or what `buildLoaded` makes of the results.
    View makeView(bool tickerSet, const std::function<QWidget*()>& buildLoaded) const;

private:
    struct Data {
        QString label;
        Callbacks callbacks;
        bool loading = true;
        std::optional<QString> error;
        std::optional<MetricsLoadResult> results;
        quint64 generation = 0;
        // Fired when the state ends.
        std::shared_ptr<Cancellation> closed;
    };

    static void start(const std::shared_ptr<Data>& data);
    static QCoro::Task<> run(std::weak_ptr<Data> weak, MetricsProvider& provider, Ticker ticker,
                             InstrumentTimeframe timeframe, quint64 generation);

    std::shared_ptr<Data> data_;
};

// The first metrics section of the chart page, made and appended when there is none (a detached
// one when the user context has no chart page).
std::shared_ptr<MetricsSectionContext> findOrCreateMetricsSectionContext(UserContext& userContext);

// A group's signal: the buy and sell strengths summed, score (buy - sell) / (buy + sell).
GlobalSignal calculateGroupSignal(const QString& groupName, const std::vector<TechnicalMetric>& metrics);
// The group's buy and sell metrics as signals, strongest first.
std::vector<GlobalSignal> specificSignalsForGroup(const std::vector<TechnicalMetric>& metrics);

}  // namespace zt
