#pragma once

#include <QStringList>
#include <map>
#include <memory>

#include "core/async/Cancellation.h"
#include "core/result/ServerException.h"
#include "l10n/AppLocalizations.h"
#include "models/candles/CandleSticksBroker.h"
#include "services/metrics/MetricsService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"

namespace zt::test {

// Bars of a series newest first, served one moveNext at a time; counts what it handed out.
class MetricsFakeIterator final : public AbstractCandleStickIterator {
public:
    MetricsFakeIterator(Ticker ticker, InstrumentTimeframe timeframe, const std::vector<CandleStick>* bars,
                        int* served, bool failing, std::shared_ptr<Clock> slow)
        : AbstractCandleStickIterator("Binance", std::move(ticker), timeframe), bars_(bars), served_(served),
          failing_(failing), slow_(std::move(slow)) {}

    // As a broker's iterator: a cancellation ends its wait at once, and it answers false.
    QCoro::Task<bool> moveNext() override {
        if (slow_) {
            const bool waited = co_await sleepUnlessCancelled(*slow_, std::chrono::milliseconds(1), cancellation());
            if (!waited) co_return false;
        }
        if (failing_) throw ServerException("The candle source failed");
        if (next_ >= bars_->size()) co_return false;
        current_ = (*bars_)[next_++];
        ++*served_;
        co_return true;
    }
    std::optional<CandleStick> current() const override { return current_; }

private:
    const std::vector<CandleStick>* bars_;
    int* served_;
    bool failing_;
    std::shared_ptr<Clock> slow_;  // when set, each bar waits 1 ms on it
    size_t next_ = 0;
    std::optional<CandleStick> current_;
};

// The broker service as the metrics service sees it: a series per timeframe and a log of every
// fetch as "<timeframe>:<bars taken>" ("h1:200"). A ticker of the broker "Unserved" gets the
// placeholder iterator of a broker no connector serves.
class FakeMetricsCandles final : public CandleSticksBroker {
public:
    explicit FakeMetricsCandles(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

    std::map<InstrumentTimeframe, std::vector<CandleStick>> series;
    int failAtFetch = -1;  // the index of the fetch that raises, counted from 0
    bool slow = false;     // each bar waits 1 ms of the clock

    QStringList fetches() const {
        QStringList out;
        for (const auto& f : fetches_) out << QString::fromStdString(enumName(f.timeframe)) + QStringLiteral(":%1").arg(*f.served);
        return out;
    }
    void clearFetches() { fetches_.clear(); }

    std::optional<QString> connectedBrokerId() const override { return QString("Binance"); }

    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override {
        if (ticker.brokerId == QLatin1String("Unserved"))
            return std::make_shared<InvalidCandleSticksIterator>(ticker, timeframe, clock_);
        const bool failing = int(fetches_.size()) == failAtFetch;
        fetches_.push_back({timeframe, std::make_shared<int>(0)});
        return std::make_shared<MetricsFakeIterator>(ticker, timeframe, &series[timeframe], fetches_.back().served.get(),
                                                     failing, slow ? clock_ : nullptr);
    }

    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame&,
                                                      std::function<void(const CandleNotificationEvent&)>) override {
        return StreamSubscription(std::make_shared<bool>(true));
    }

private:
    struct Fetch {
        InstrumentTimeframe timeframe;
        std::shared_ptr<int> served;
    };
    std::shared_ptr<Clock> clock_;
    std::vector<Fetch> fetches_;
};

// n bars of the timeframe ending at endMs, newest first, closes rising from 100.
inline std::vector<CandleStick> metricsSeries(InstrumentTimeframe timeframe, int n, qint64 endMs) {
    const qint64 step = InstrumentTimeframeExtension::toDuration(timeframe).count();
    std::vector<CandleStick> bars;
    for (int i = 0; i < n; ++i) {
        const double close = 100 + (n - i) * 0.5 + (i % 3) * 0.7;
        bars.push_back({endMs - i * step, false, close - 0.3, close, close + 1, close - 1, 1000.0 + i});
    }
    return bars;
}

// A metrics service over fake candles (2000 bars of h1 and d1), a fake clock and a switchable
// language.
struct MetricsServiceFixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    FakeMetricsCandles candles{clock};
    const AppLocalizations* language = &AppLocalizations::english();
    MetricsService service{{candles, clock, [this]() -> const AppLocalizations& { return *language; }}};

    MetricsServiceFixture() {
        for (auto timeframe : {InstrumentTimeframe::h1, InstrumentTimeframe::d1})
            candles.series[timeframe] = metricsSeries(timeframe, 2000, clock->nowMs());
    }

    // Runs a request that completes at once (the fake candles never wait).
    template <typename T>
    static T run(QCoro::Task<T> task) {
        auto outcome = startTask(std::move(task));
        if (!outcome->done) throw std::logic_error("the request is still waiting");
        return outcome->get();
    }
};

}  // namespace zt::test
