#pragma once

#include <functional>
#include <memory>

#include "services/metrics/MetricsCacheManager.h"
#include "services/metrics/MetricsProvider.h"
#include "services/settings/MetricsCache.h"

namespace zt {

class AppLocalizations;
class CandleSticksBroker;

// The market metrics of a ticker: candles from the broker service, results kept per kind and
// timeframe for 5 minutes. A refresh of a timeframe fetches its 200 newest bars once for the
// technical and general metrics and the global signals, the 366 daily bars of the performance
// figures only when those are stale; seasonal lists fetch their 1825 bars when asked for.
// Filler bars are dropped before any calculation. Broker errors fail the request and leave the
// cache as it was; so does a request's cancellation, which ends its candle reads.
class MetricsService final : public MetricsCache, public MetricsProvider {
public:
    using LanguageSource = std::function<const AppLocalizations&()>;
    struct Dependencies {
        CandleSticksBroker& candles;
        std::shared_ptr<Clock> clock;
        LanguageSource language;  // the active language, read at computation time
    };

    static constexpr int technicalBars = 200;
    static constexpr int seasonalBars = 1825;
    static constexpr int performanceBars = 366;
    static constexpr int seasonalChartBars = 1095;

    explicit MetricsService(Dependencies dependencies);

    QCoro::Task<MetricList> getMetrics(Ticker ticker, MetricType type, InstrumentTimeframe timeframe) override;
    QCoro::Task<SharedMetricList<TechnicalMetric>> getTechnicalMetrics(Ticker ticker, InstrumentTimeframe timeframe,
                                                                       CancellationPtr cancellation = {}) override;
    QCoro::Task<SharedMetricList<GeneralMetric>> getGeneralMetrics(Ticker ticker,
                                                                   CancellationPtr cancellation = {}) override;
    QCoro::Task<std::optional<PerformanceMetrics>> getPerformanceMetrics(Ticker ticker,
                                                                         CancellationPtr cancellation = {}) override;
    QCoro::Task<std::vector<CandleStick>> getSeasonalCandles(Ticker ticker, CancellationPtr cancellation = {}) override;
    QCoro::Task<SharedMetricList<GlobalSignal>> getGlobalSignals(Ticker ticker, InstrumentTimeframe timeframe,
                                                                 CancellationPtr cancellation = {}) override;

    // Forgets every entry; a refresh running meanwhile stores nothing.
    void clearCache() override;

    const MetricsCacheManager& cacheManager() const { return state_->cache; }

private:
    struct State {
        Dependencies deps;
        MetricsCacheManager cache;
        quint64 generation = 0;  // counts clearCache calls
    };
    using StatePtr = std::shared_ptr<State>;
    // What one refresh of a timeframe computed; all null when the timeframe has no bars.
    struct Refreshed {
        SharedMetricList<TechnicalMetric> technical;
        SharedMetricList<GeneralMetric> general;
        SharedMetricList<GlobalSignal> global;
    };

    static QCoro::Task<std::vector<CandleStick>> _getCandles(StatePtr state, Ticker ticker,
                                                             InstrumentTimeframe timeframe, int count,
                                                             CancellationPtr cancellation);
    static QCoro::Task<Refreshed> _refreshMetrics(StatePtr state, Ticker ticker, InstrumentTimeframe timeframe,
                                                  CancellationPtr cancellation);
    static QCoro::Task<SharedMetricList<SeasonalMetric>> _refreshSeasonal(StatePtr state, Ticker ticker,
                                                                          InstrumentTimeframe timeframe);
    static QCoro::Task<std::optional<PerformanceMetrics>> _calculatePerformance(StatePtr state, Ticker ticker,
                                                                                CancellationPtr cancellation);
    static SharedMetricList<GlobalSignal> _calculateGlobalSignals(const std::vector<TechnicalMetric>& technical,
                                                                  const AppLocalizations& language);
    static QCoro::Task<SharedMetricList<TechnicalMetric>> technicalOf(StatePtr state, Ticker ticker,
                                                                      InstrumentTimeframe timeframe,
                                                                      CancellationPtr cancellation = {});
    static QCoro::Task<SharedMetricList<GeneralMetric>> generalOf(StatePtr state, Ticker ticker,
                                                                  InstrumentTimeframe timeframe,
                                                                  CancellationPtr cancellation = {});
    static QCoro::Task<SharedMetricList<SeasonalMetric>> seasonalOf(StatePtr state, Ticker ticker,
                                                                    InstrumentTimeframe timeframe);

    StatePtr state_;
};

}  // namespace zt
