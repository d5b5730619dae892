/*
 * Loads the metrics a dashboard shows for one ticker and derives the group signals it displays.
 * loadTickerMetrics awaits four provider requests in turn and stops early once the requester is
 * gone. loadTickerMetricsOrError wraps it and turns any std::exception into display text through
 * metricsErrorText. The section-context lookup and the two signal functions are helpers that read
 * or extend the user context and a metric list.
 */
#include "services/metrics/presentation/MetricsLoad.h"

#include <algorithm>
#include <cmath>

#include "core/result/ServerException.h"
#include "models/user_context/MetricsSectionContext.h"
#include "models/user_context/PageContext.h"
#include "models/user_context/UserContext.h"

namespace zt {

QCoro::Task<MetricsLoadResult> loadTickerMetrics(MetricsProvider& provider, Ticker ticker,
                                                 InstrumentTimeframe timeframe, TaskOwner requester) {
    MetricsLoadResult result;
    result.technical = co_await provider.getTechnicalMetrics(ticker, timeframe);
    // The requester may have died while this coroutine was suspended, so each later request first
    // checks it; the last request needs no check because nothing follows it.
    if (!requester.isAlive()) co_return result;
    result.general = co_await provider.getGeneralMetrics(ticker);
    if (!requester.isAlive()) co_return result;
    result.performance = co_await provider.getPerformanceMetrics(ticker);
    if (!requester.isAlive()) co_return result;
    result.seasonal = co_await provider.getSeasonalCandles(ticker);
    co_return result;
}

QString metricsErrorText(const std::exception& error) {
    // Server errors format their own text; any other exception falls back to what(), read as
    // UTF-8.
    if (const auto* server = dynamic_cast<const ServerException*>(&error)) return server->toString();
    return QString::fromUtf8(error.what());
}

QCoro::Task<MetricsLoadOutcome> loadTickerMetricsOrError(MetricsProvider& provider, Ticker ticker,
                                                         InstrumentTimeframe timeframe, TaskOwner requester) {
    MetricsLoadOutcome outcome;
    try {
        // An exception from any of the four requests lands here. result then stays empty, and the
        // parts already loaded are dropped.
        outcome.result = co_await loadTickerMetrics(provider, std::move(ticker), timeframe, std::move(requester));
    } catch (const std::exception& e) {
        outcome.error = metricsErrorText(e);
    }
    co_return outcome;
}

std::shared_ptr<MetricsSectionContext> findOrCreateMetricsSectionContext(UserContext& userContext) {
    const auto page = userContext.findPageContext<ChartPageContext>();
    // Without a chart page, the new context is returned but attached to nothing.
    if (!page) return std::make_shared<MetricsSectionContext>();
    if (auto found = page->findSectionContext<MetricsSectionContext>()) return found;
    auto created = std::make_shared<MetricsSectionContext>();
    // Appended to the page, so later calls find this context instead of making another.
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
    // Worked example: buy strengths 0.6 and 0.4 with one sell of 0.5 give (1.0 - 0.5) / 1.5 ≈
    // 0.33, which is a buy of strength 0.33. With no buy or sell signals the score is 0, which is
    // a neutral of strength 0.
    const double score = buy + sell > 0 ? (buy - sell) / (buy + sell) : 0;
    const SignalType type = score > 0 ? SignalType::buy : score < 0 ? SignalType::sell : SignalType::neutral;
    return GlobalSignal(groupName, groupName, MetricSignal(type, std::abs(score)));
}

std::vector<GlobalSignal> specificSignalsForGroup(const std::vector<TechnicalMetric>& metrics) {
    std::vector<GlobalSignal> out;
    for (const TechnicalMetric& metric : metrics)
        if (metric.signal() && metric.signal()->type() != SignalType::neutral)
            out.emplace_back(metric.id(), metric.name(), *metric.signal());
    // The stable sort keeps metrics of equal strength in their input order.
    std::stable_sort(out.begin(), out.end(), [](const GlobalSignal& a, const GlobalSignal& b) {
        return a.signal().strength() > b.signal().strength();
    });
    return out;
}

}  // namespace zt
