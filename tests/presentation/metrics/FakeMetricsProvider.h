/*
 * Provides a test double for MetricsProvider. Each request method records a Call (kind, ticker,
 * timeframe, cancellation) in `calls` and suspends on that call's gate. The gate is completed when
 * a test calls release or fail, when the request's cancellation fires, or at once under
 * autoRelease. A released request answers from the matching std::function hook, or with an empty
 * result when the hook is unset. A failed request throws ServerException, and a cancelled one
 * throws HttpCancelledError. MetricsSamples supplies fixed sample answers, and its fill wires them
 * into the hooks, so tests usually call fill and then step calls one by one.
 */
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <functional>
#include <memory>
#include <vector>

#include "core/async/Cancellation.h"
#include "core/async/Completer.h"
#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"
#include "core/result/ServerException.h"
#include "l10n/AppLocalizations.h"
#include "services/metrics/MetricsProvider.h"
#include "services/metrics/TechnicalTexts.h"

namespace zt::test {

// A metrics service whose every answer waits until the test releases it (or fails it).
class FakeMetricsProvider : public MetricsProvider {
public:
    // One recorded request. Tests find it through calls, callsOf or pending and resolve it through
    // release or fail.
    struct Call {
        QString kind;  // "technical", "general", "performance", "seasonal", "global"
        Ticker ticker;
        std::optional<InstrumentTimeframe> timeframe;
        // Completed with true on release and false on fail or cancel. wait ignores the value and
        // reads cancelled and error instead.
        Completer<bool> gate;
        std::optional<QString> error;
        CancellationPtr cancellation;
        bool cancelled = false;
    };

    // Every request made so far, in order, whether finished or not. Nothing here ever removes an
    // entry.
    std::vector<std::shared_ptr<Call>> calls;
    // Answer at once instead of waiting.
    bool autoRelease = false;

    FakeMetricsProvider() = default;
    FakeMetricsProvider(const FakeMetricsProvider&) = delete;
    FakeMetricsProvider& operator=(const FakeMetricsProvider&) = delete;
    // As the real service, it leaves no request waiting: what is still open fails, and its
    // waiters run to their end while the provider is still here.
    ~FakeMetricsProvider() override {
        // The open calls are copied into a local list before any of them is failed.
        const std::vector<std::shared_ptr<Call>> open = pending();
        for (const auto& call : open) fail(call, QStringLiteral("The metrics service closed"));
        // The event loop runs only when something was actually failed.
        if (!open.empty()) QCoreApplication::processEvents();
    }

    // Answer builders, called only after a call is released. When one is unset, its request
    // answers empty: an empty list, or nullopt for performance.
    std::function<std::vector<TechnicalMetric>(const Ticker&, InstrumentTimeframe)> technical;
    std::function<std::vector<GeneralMetric>(const Ticker&)> general;
    std::function<std::optional<PerformanceMetrics>(const Ticker&)> performance;
    std::function<std::vector<CandleStick>(const Ticker&)> seasonal;
    std::function<std::vector<GlobalSignal>(const Ticker&, InstrumentTimeframe)> global;

    // Filters by the kind strings written in the request methods below, e.g. "technical".
    std::vector<std::shared_ptr<Call>> callsOf(const QString& kind) const {
        std::vector<std::shared_ptr<Call>> out;
        for (const auto& call : calls)
            if (call->kind == kind) out.push_back(call);
        return out;
    }
    // A call drops out of this list once its gate completes, whether by release, fail,
    // cancellation or autoRelease.
    std::vector<std::shared_ptr<Call>> pending() const {
        std::vector<std::shared_ptr<Call>> out;
        for (const auto& call : calls)
            if (!call->gate.isCompleted()) out.push_back(call);
        return out;
    }
    // These are static, so a test holding only a Call can resolve it.
    static void release(const std::shared_ptr<Call>& call) { call->gate.complete(true); }
    static void fail(const std::shared_ptr<Call>& call, const QString& message) {
        // The message is stored before the gate completes, so the resumed wait already sees it and
        // throws.
        call->error = message;
        call->gate.complete(false);
    }

    // The MetricType is ignored. This always goes through the technical path, records a
    // "technical" call and passes no cancellation.
    QCoro::Task<MetricList> getMetrics(Ticker ticker, MetricType, InstrumentTimeframe timeframe) override {
        co_return MetricList(co_await getTechnicalMetrics(ticker, timeframe));
    }
    QCoro::Task<SharedMetricList<TechnicalMetric>> getTechnicalMetrics(Ticker ticker, InstrumentTimeframe timeframe,
                                                                       CancellationPtr cancellation = {}) override {
        co_await wait(QStringLiteral("technical"), ticker, timeframe, std::move(cancellation));
        co_return makeSharedMetricList(technical ? technical(ticker, timeframe) : std::vector<TechnicalMetric>{});
    }
    QCoro::Task<SharedMetricList<GeneralMetric>> getGeneralMetrics(Ticker ticker,
                                                                   CancellationPtr cancellation = {}) override {
        co_await wait(QStringLiteral("general"), ticker, std::nullopt, std::move(cancellation));
        co_return makeSharedMetricList(general ? general(ticker) : std::vector<GeneralMetric>{});
    }
    QCoro::Task<std::optional<PerformanceMetrics>> getPerformanceMetrics(Ticker ticker,
                                                                         CancellationPtr cancellation = {}) override {
        co_await wait(QStringLiteral("performance"), ticker, std::nullopt, std::move(cancellation));
        co_return performance ? performance(ticker) : std::nullopt;
    }
    QCoro::Task<std::vector<CandleStick>> getSeasonalCandles(Ticker ticker, CancellationPtr cancellation = {}) override {
        co_await wait(QStringLiteral("seasonal"), ticker, std::nullopt, std::move(cancellation));
        co_return seasonal ? seasonal(ticker) : std::vector<CandleStick>{};
    }
    QCoro::Task<SharedMetricList<GlobalSignal>> getGlobalSignals(Ticker ticker, InstrumentTimeframe timeframe,
                                                                 CancellationPtr cancellation = {}) override {
        co_await wait(QStringLiteral("global"), ticker, timeframe, std::move(cancellation));
        co_return makeSharedMetricList(global ? global(ticker, timeframe) : std::vector<GlobalSignal>{});
    }

private:
    // As the real service, a cancelled request ends at once with the transport's cancellation.
    QCoro::Task<> wait(QString kind, Ticker ticker, std::optional<InstrumentTimeframe> timeframe,
                       CancellationPtr cancellation) {
        // The call is shared so that tests can hold it while the coroutine waits on it.
        auto call = std::make_shared<Call>();
        call->kind = std::move(kind);
        call->ticker = std::move(ticker);
        call->timeframe = timeframe;
        call->cancellation = cancellation;
        // The call is recorded before autoRelease completes it, so even instant answers show up in
        // calls.
        calls.push_back(call);
        // Under autoRelease the gate is already complete when it is awaited below.
        if (autoRelease) call->gate.complete(true);
        // This local lives until wait ends, keeping the cancel callback registered for the whole
        // wait.
        Cancellation::Registration ended;
        if (cancellation) {
            // The callback holds only a weak pointer, so it never keeps a call alive. It does
            // nothing if the call is gone or was already released or failed.
            const std::weak_ptr<Call> weak = call;
            ended = cancellation->onCancel([weak] {
                const auto open = weak.lock();
                if (open && !open->gate.isCompleted()) {
                    open->cancelled = true;
                    open->gate.completeNow(false);
                }
            });
        }
        co_await call->gate.future();
        // Cancellation is checked before error. A released call has neither flag, so wait returns
        // and the caller builds the answer from its hook.
        if (call->cancelled) throw HttpCancelledError(HttpTransport::abortedMessage());
        if (call->error) throw ServerException(*call->error);
    }
};

// Sample figures of a ticker, with the texts of the given language.
struct MetricsSamples {
    // The display name falls back to the id. The complexity goes only into the localized texts,
    // along with the category and the trading styles.
    static TechnicalMetric metric(const QString& id, double value, std::optional<MetricSignal> signal,
                                  TechnicalCategory category, TechnicalComplexity complexity,
                                  TradingStyleSet styles, const AppLocalizations& language,
                                  const QString& name = {}) {
        return TechnicalMetric(id, name.isEmpty() ? id : name, value, signal, category,
                               {technicalCategoryText(category, language),
                                technicalComplexityText(complexity, language), tradingStyleSetTexts(styles, language)});
    }

    // A dozen technical metrics; the RSI's value tells the timeframe (its index).
    static std::vector<TechnicalMetric> technical(InstrumentTimeframe timeframe,
                                                  const AppLocalizations& language = AppLocalizations::english()) {
        using C = TechnicalCategory;
        using X = TechnicalComplexity;
        using S = TradingStyleSet;
        // The RSI is 40 plus the timeframe's enum index, so timeframe index 3 gives 43, and a test
        // can tell which timeframe was asked.
        const double rsi = 40 + static_cast<int>(timeframe);
        return {metric("RSI", rsi, MetricSignal(SignalType::buy, 0.4567), C::momentum, X::simple, S::a, language),
                metric("MACD Line", 12.5, MetricSignal(SignalType::sell, 0.62), C::trend, X::intermediate, S::d, language),
                metric("MACD Histogram", -0.123, MetricSignal(SignalType::sell, 0.31), C::trend, X::advanced, S::c, language),
                metric("SMA20", 64210.55, MetricSignal(SignalType::buy, 0.72), C::trend, X::simple, S::b, language),
                metric("SMA200", 58011.2, MetricSignal(SignalType::buy, 0.9), C::trend, X::simple, S::b, language),
                metric("BB Upper", 66500, std::nullopt, C::volatility, X::intermediate, S::a, language),
                metric("BB Width", 4.8, MetricSignal(SignalType::neutral, 0.2), C::volatility, X::intermediate, S::a, language),
                metric("BB %B", 0.64, MetricSignal(SignalType::neutral, 0.1), C::volatility, X::advanced, S::c, language),
                metric("Stochastic %K", 81.2, MetricSignal(SignalType::sell, 0.55), C::momentum, X::intermediate, S::c, language),
                metric("Momentum", 1.5, MetricSignal(SignalType::buy, 0.15), C::momentum, X::simple, S::d, language),
                metric("OBV", 1.2e6, MetricSignal(SignalType::buy, 0.35), C::volume, X::advanced, S::b, language),
                metric("Pivot", 63990, MetricSignal(SignalType::sell, 0.25), C::supportResistance, X::intermediate, S::a, language)};
    }

    static std::vector<GeneralMetric> general(const AppLocalizations& language = AppLocalizations::english()) {
        // Only French is recognized; every other language gets the English names. The ids stay
        // English, so cards can find the price by id in any language.
        const bool fr = language.languageCode() == QLatin1String("fr");
        return {GeneralMetric("Average Volume (30D)", fr ? "Volume moyen (30J)" : "Average Volume (30D)", 1234567),
                GeneralMetric("Volume 24H", "Volume 24H", 97250),
                GeneralMetric("Price", fr ? "Prix" : "Price", 64321.5)};
    }

    // Six figures in the field order of PerformanceMetrics; the fourth one is missing.
    static PerformanceMetrics performance() { return {1.25, -3.5, 12.75, std::nullopt, -0.004, 48.1}; }

    // Daily candles newest first, from the given local day back over `days` days.
    static std::vector<CandleStick> daily(const QDate& newest, int days) {
        std::vector<CandleStick> out;
        // i = 0 is the newest day, and each step goes one day further back.
        for (int i = 0; i < days; ++i) {
            const QDate day = newest.addDays(-i);
            CandleStick candle;
            // The time is local midnight of the day, since no time zone is given.
            candle.time = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
            // The close is 100 at i = 0, plus a slow sine wave of amplitude 10 with a period of
            // about 188 days, plus a drift of 0.02 per day.
            candle.close = 100 + 10 * std::sin(i / 30.0) + i * 0.02;
            out.push_back(candle);
        }
        return out;
    }

    static std::vector<GlobalSignal> global(InstrumentTimeframe timeframe,
                                            const AppLocalizations& language = AppLocalizations::english()) {
        // The main signal's strength is 0.3 plus 0.01 per timeframe index, so index 2 gives 0.32.
        const double s = 0.3 + 0.01 * static_cast<int>(timeframe);
        const bool fr = language.languageCode() == QLatin1String("fr");
        return {GlobalSignal("General Signal", fr ? "Signal général" : "General Signal", MetricSignal(SignalType::buy, s)),
                GlobalSignal("Trend Signal", fr ? "Signal de tendance" : "Trend Signal", MetricSignal(SignalType::buy, 0.6)),
                GlobalSignal("Momentum Signal", fr ? "Signal de momentum" : "Momentum Signal", MetricSignal(SignalType::sell, 0.4)),
                GlobalSignal("Volatility Signal", fr ? "Signal de volatilité" : "Volatility Signal", MetricSignal(SignalType::neutral, 0.1)),
                GlobalSignal("Volume Signal", fr ? "Signal de volume" : "Volume Signal", MetricSignal(SignalType::buy, 0.3)),
                GlobalSignal("Support/Resistance Signal", fr ? "Signal de support/résistance" : "Support/Resistance Signal",
                             MetricSignal(SignalType::sell, 0.2))};
    }

    // Fills every answer with the samples.
    static void fill(FakeMetricsProvider& provider, const AppLocalizations& language = AppLocalizations::english()) {
        // Only the address of the language is captured, so it must outlive any use of the
        // provider's hooks.
        const AppLocalizations* texts = &language;
        provider.technical = [texts](const Ticker&, InstrumentTimeframe tf) { return technical(tf, *texts); };
        provider.general = [texts](const Ticker&) { return general(*texts); };
        provider.performance = [](const Ticker&) { return std::optional<PerformanceMetrics>(performance()); };
        // Every ticker gets the same three years of daily candles, ending on 2024-06-30.
        provider.seasonal = [](const Ticker&) { return daily(QDate(2024, 6, 30), 1095); };
        provider.global = [texts](const Ticker&, InstrumentTimeframe tf) { return global(tf, *texts); };
    }
};

}  // namespace zt::test
