#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/candles/CandleStick.h"
#include "models/candles/InstrumentTimeframe.h"
#include "models/instruments/Ticker.h"
#include "services/metrics/MetricModel.h"

namespace zt {

class Cancellation;

// A computed list, shared read-only between the cache and every screen that received it.
template <typename T>
using SharedMetricList = std::shared_ptr<const std::vector<T>>;

template <typename T>
SharedMetricList<T> makeSharedMetricList(std::vector<T> list = {}) {
    return std::make_shared<const std::vector<T>>(std::move(list));
}

// The metric list of one MetricType, read as base metrics.
class MetricList {
public:
    MetricList() : list_(makeSharedMetricList<TechnicalMetric>()) {}
    template <typename T>
    MetricList(SharedMetricList<T> list) : list_(std::move(list)) {}

    std::size_t size() const {
        return std::visit([](const auto& list) { return list->size(); }, list_);
    }
    bool empty() const { return size() == 0; }
    const BaseMetric& operator[](std::size_t i) const {
        return std::visit([i](const auto& list) -> const BaseMetric& { return (*list)[i]; }, list_);
    }
    // The typed list, or null when the list is of another kind.
    template <typename T>
    SharedMetricList<T> as() const {
        const auto* list = std::get_if<SharedMetricList<T>>(&list_);
        return list ? *list : nullptr;
    }

private:
    std::variant<SharedMetricList<TechnicalMetric>, SharedMetricList<SeasonalMetric>, SharedMetricList<GeneralMetric>>
        list_;
};

// The market metrics of a ticker, as the dashboards ask for them. Lists are never null; a ticker
// without data gives empty lists and no performance figures. A request given a cancellation
// ends with HttpCancelledError once it is cancelled, its candle reads with it.
class MetricsProvider {
public:
    using CancellationPtr = std::shared_ptr<Cancellation>;
    virtual ~MetricsProvider() = default;

    virtual QCoro::Task<MetricList> getMetrics(Ticker ticker, MetricType type, InstrumentTimeframe timeframe) = 0;
    virtual QCoro::Task<SharedMetricList<TechnicalMetric>> getTechnicalMetrics(Ticker ticker,
                                                                               InstrumentTimeframe timeframe,
                                                                               CancellationPtr cancellation = {}) = 0;
    // Always of daily bars.
    virtual QCoro::Task<SharedMetricList<GeneralMetric>> getGeneralMetrics(Ticker ticker,
                                                                           CancellationPtr cancellation = {}) = 0;
    virtual QCoro::Task<std::optional<PerformanceMetrics>> getPerformanceMetrics(Ticker ticker,
                                                                                 CancellationPtr cancellation = {}) = 0;
    // Up to 1095 daily bars, newest first, fetched at every call.
    virtual QCoro::Task<std::vector<CandleStick>> getSeasonalCandles(Ticker ticker,
                                                                     CancellationPtr cancellation = {}) = 0;
    // The overall signal ("General Signal") and the five category signals.
    virtual QCoro::Task<SharedMetricList<GlobalSignal>> getGlobalSignals(Ticker ticker, InstrumentTimeframe timeframe,
                                                                         CancellationPtr cancellation = {}) = 0;
};

}  // namespace zt
