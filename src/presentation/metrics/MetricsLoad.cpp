/*
 * Loads a ticker's metrics as one chain of requests and keeps what a dashboard shows of it.
 * MetricsLoadState keeps its fields in a shared Data that running loads reach only through a weak
 * pointer plus a generation number. start bumps the generation, reports the change and launches
 * run, and run writes its outcome only if the state still exists, is not closed and no later start
 * happened. makeView turns the state into a widget. The free functions find or make the metrics
 * section context and reduce technical metrics to one group signal or a sorted list of signals.
 */
#include "presentation/metrics/MetricsLoad.h"

#include <algorithm>
#include <cmath>

#include "core/async/Cancellation.h"
#include "core/result/ServerException.h"
#include "models/user_context/MetricsSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"
#include "presentation/metrics/MetricsViewParts.h"

namespace zt {

QCoro::Task<MetricsLoadResult> loadTickerMetrics(MetricsProvider& provider, Ticker ticker,
                                                 InstrumentTimeframe timeframe, TaskOwner requester,
                                                 std::shared_ptr<Cancellation> cancellation) {
    // The four requests run one after another, and after each one a dead requester ends the load
    // with the fields filled so far.
    MetricsLoadResult result;
    result.technical = co_await provider.getTechnicalMetrics(ticker, timeframe, cancellation);
    if (!requester.isAlive()) co_return result;
    result.general = co_await provider.getGeneralMetrics(ticker, cancellation);
    if (!requester.isAlive()) co_return result;
    result.performance = co_await provider.getPerformanceMetrics(ticker, cancellation);
    if (!requester.isAlive()) co_return result;
    result.seasonal = co_await provider.getSeasonalCandles(ticker, cancellation);
    co_return result;
}

QString metricsErrorText(const std::exception& error) {
    // Server exceptions give their own text; any other exception gives its what() read as UTF-8.
    if (const auto* server = dynamic_cast<const ServerException*>(&error)) return server->toString();
    return QString::fromUtf8(error.what());
}

QCoro::Task<MetricsLoadOutcome> loadTickerMetricsOrError(MetricsProvider& provider, Ticker ticker,
                                                         InstrumentTimeframe timeframe, TaskOwner requester,
                                                         std::shared_ptr<Cancellation> cancellation) {
    MetricsLoadOutcome outcome;
    // Any std::exception becomes the outcome's error text, and result then stays empty.
    try {
        outcome.result = co_await loadTickerMetrics(provider, std::move(ticker), timeframe, std::move(requester),
                                                    std::move(cancellation));
    } catch (const std::exception& e) {
        outcome.error = metricsErrorText(e);
    }
    co_return outcome;
}

namespace {

// The cancellation a load of the state watches; none once the state is gone.
template <typename Data>
std::shared_ptr<Cancellation> closedOf(const std::weak_ptr<Data>& weak) {
    // The lock lasts only for this read, so the helper never keeps the state alive.
    const auto data = weak.lock();
    return data ? data->closed : nullptr;
}

}  // namespace

// Data is shared so that running loads and retry callbacks can hold weak pointers to it; it starts
// with loading true.
MetricsLoadState::MetricsLoadState(QString label, Callbacks callbacks) : data_(std::make_shared<Data>()) {
    data_->label = std::move(label);
    data_->callbacks = std::move(callbacks);
    data_->closed = std::make_shared<Cancellation>();
}

MetricsLoadState::~MetricsLoadState() {
    // The loads resume with the cancellation and finish here, while their state still is.
    data_->closed->cancel();
}

void MetricsLoadState::start(const std::shared_ptr<Data>& data) {
    // Pre-increment: the first load gets generation 1 and loadCount() then returns 1.
    const quint64 generation = ++data->generation;
    // The request is read once per load, so later changes to the dashboard's fields do not reach
    // this load.
    const Request request = data->callbacks.request();
    data->loading = true;
    data->error.reset();
    // changed runs before launch, so the dashboard shows busy at once; earlier results are kept.
    data->callbacks.changed();
    // With no ticker or provider, loading goes back to false and changed runs a second time;
    // makeView then shows an empty widget if the ticker is unset.
    if (!isMetricsTickerSet(request.ticker) || !request.provider) {
        data->loading = false;
        data->callbacks.changed();
        return;
    }
    // The weak pointer is the launch's owner, so the launched task does not keep the state alive.
    launch(std::weak_ptr<Data>(data), run(data, *request.provider, request.ticker, request.timeframe, generation),
           data->label);
}

QCoro::Task<> MetricsLoadState::run(std::weak_ptr<Data> weak, MetricsProvider& provider, Ticker ticker,
                                    InstrumentTimeframe timeframe, quint64 generation) {
    const TaskOwner requester(weak);
    // The cancellation is taken once at the start; if the state is already gone it is null and the
    // outcome is dropped.
    const std::shared_ptr<Cancellation> closed = closedOf(weak);
    MetricsLoadOutcome outcome =
        co_await loadTickerMetricsOrError(provider, std::move(ticker), timeframe, requester, closed);
    // Closed, gone, or overtaken by a later load: this one's outcome is dropped.
    const std::shared_ptr<Data> data = weak.lock();
    // For example, after two starts the generation is 2, so load 1 returns here without clearing
    // loading or touching the results.
    if (!data || !closed || closed->isCancelled() || data->generation != generation) co_return;
    data->loading = false;
    // Success replaces the results, and the error stays cleared from start; failure sets the error
    // and keeps the previous results.
    if (outcome.result) {
        data->results = std::move(outcome.result);
        // loaded runs before changed, so a rebuild already sees whatever loaded did.
        if (data->callbacks.loaded) data->callbacks.loaded(*data->results);
    } else {
        data->error = outcome.error;
    }
    data->callbacks.changed();
}

MetricsLoadState::View MetricsLoadState::makeView(bool tickerSet, const std::function<QWidget*()>& buildLoaded) const {
    View view;
    if (data_->loading) {
        view.content = makeMetricsBusyView();
    } else if (data_->error) {
        const std::weak_ptr<Data> weak = data_;
        // The retry holds only a weak pointer, because the error view may outlive the state; once
        // the state is gone the retry does nothing.
        view.content = view.errorView = new MetricsErrorView(*data_->error, [weak] {
            if (const auto data = weak.lock()) start(data);
        });
    } else if (!tickerSet || !data_->results) {
        view.content = new QWidget();
    } else {
        view.content = buildLoaded();
    }
    return view;
}

std::shared_ptr<MetricsSectionContext> findOrCreateMetricsSectionContext(UserContext& userContext) {
    const auto page = userContext.findPageContext<ChartPageContext>();
    // Without a chart page the context is new and attached to nothing, so later calls do not find
    // it.
    if (!page) return std::make_shared<MetricsSectionContext>();
    if (auto found = page->findSectionContext<MetricsSectionContext>()) return found;
    auto created = std::make_shared<MetricsSectionContext>();
    // Appending the context lets the next call find it rather than make another.
    page->sectionsContexts.push_back(created);
    return created;
}

GlobalSignal calculateGroupSignal(const QString& groupName, const std::vector<TechnicalMetric>& metrics) {
    double buy = 0;
    double sell = 0;
    for (const TechnicalMetric& metric : metrics) {
        if (!metric.signal()) continue;
        if (metric.signal()->type() == SignalType::buy) buy += metric.signal()->strength();
        if (metric.signal()->type() == SignalType::sell) sell += metric.signal()->strength();
    }
    // For example, buys of 0.8 and 0.4 and a sell of 0.6 give (1.2 - 0.6) / 1.8 = 0.333, a buy of
    // strength 0.333; no buy or sell gives 0 and neutral.
    const double score = buy + sell > 0 ? (buy - sell) / (buy + sell) : 0;
    const SignalType type = score > 0 ? SignalType::buy : score < 0 ? SignalType::sell : SignalType::neutral;
    return GlobalSignal(groupName, groupName, MetricSignal(type, std::abs(score)));
}

std::vector<GlobalSignal> specificSignalsForGroup(const std::vector<TechnicalMetric>& metrics) {
    std::vector<GlobalSignal> out;
    // Neutral metrics and metrics without a signal are left out; each entry takes the metric's id
    // and name.
    for (const TechnicalMetric& metric : metrics)
        if (metric.signal() && metric.signal()->type() != SignalType::neutral)
            out.emplace_back(metric.id(), metric.name(), *metric.signal());
    // A stable sort keeps metrics of equal strength in their input order.
    std::stable_sort(out.begin(), out.end(), [](const GlobalSignal& a, const GlobalSignal& b) {
        return a.signal().strength() > b.signal().strength();
    });
    return out;
}

}  // namespace zt
