// 500 tickers through the metrics service over an in-memory candle source (1825 daily bars each,
// of which the requests take 200, 366 and 1825): a full refresh of every kind (technical, general,
// global signals, performance, seasonal), then the same requests answered from the cache.
// Prints ms per refreshed ticker, µs per cached answer, heap held per cached ticker and the peak
// resident memory, each against its budget (2 ms, 5 µs, 200 KB). Single-threaded.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

#include "l10n/AppLocalizations.h"
#include "models/candles/CandleSticksBroker.h"
#include "services/metrics/MetricsService.h"

using namespace zt;

namespace {

constexpr int kTickers = 500;
constexpr int kBars = 1825;
constexpr int kCachedRounds = 20;

class BenchIterator final : public AbstractCandleStickIterator {
public:
    // Walks one series in stored order, newest first, through a pointer rather than a copy.
    // current() stays empty until the first moveNext and keeps the last bar after the end.
    BenchIterator(Ticker ticker, InstrumentTimeframe timeframe, const std::vector<CandleStick>* bars)
        : AbstractCandleStickIterator("Bench", std::move(ticker), timeframe), bars_(bars) {}
    QCoro::Task<bool> moveNext() override {
        // Neither branch suspends, so the coroutine completes within the call.
        if (next_ >= bars_->size()) co_return false;
        current_ = (*bars_)[next_++];
        co_return true;
    }
    std::optional<CandleStick> current() const override { return current_; }

private:
    const std::vector<CandleStick>* bars_;
    size_t next_ = 0;
    std::optional<CandleStick> current_;
};

// Every ticker "T<n>" of the broker "Bench" has its own daily series.
class BenchCandles final : public CandleSticksBroker {
public:
    std::vector<std::vector<CandleStick>> series;

    std::optional<QString> connectedBrokerId() const override { return QString("Bench"); }
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override {
        // "T42" yields index 42 once the leading letter is dropped. The pointer stays valid
        // because series is filled before the service is built and is never resized afterwards.
        return std::make_shared<BenchIterator>(ticker, timeframe, &series[size_t(ticker.symbol.mid(1).toInt())]);
    }
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame&,
                                                      std::function<void(const CandleNotificationEvent&)>) override {
        // Returns a subscription holding a live token whose callback is never invoked, so no
        // candle update reaches the service during the run.
        return StreamSubscription(std::make_shared<bool>(true));
    }
};

class BenchClock final : public Clock {
public:
    // Fixed at the time of each series' newest bar, so requests see the data as current.
    qint64 nowMs() const override { return 1'750'000'000'000; }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds, std::function<void()>) override { return {}; }
};

std::vector<CandleStick> benchSeries(unsigned seed) {
    std::vector<CandleStick> bars;
    double price = 50 + seed % 100;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < kBars; ++i) {
        const double open = price, close = open * (1 + (next() - 0.5) * 0.02);
        // Bar i lies i days before the clock time, so 1825 bars reach back 1824 days.
        bars.push_back({1'750'000'000'000 - qint64(i) * 86'400'000, false, open, close,
                        std::max(open, close) * (1 + next() * 0.005), std::min(open, close) * (1 - next() * 0.005),
                        1000 + next() * 500});
        price = close;
    }
    return bars;
}

// The in-memory source never waits, so a request is done when it returns.
template <typename T>
T benchRun(QCoro::Task<T> task) {
    std::optional<T> out;
    // The lambda coroutine runs as soon as it is called. Because nothing suspends, it has assigned
    // out before it returns.
    [](QCoro::Task<T> t, std::optional<T>& result) -> QCoro::Task<> { result = co_await t; }(std::move(task), out);
    // An empty result means the task suspended, which would invalidate every figure, so the run
    // aborts.
    if (!out) std::abort();
    return std::move(*out);
}

// One ticker's requests of every kind; returns a figure so nothing is optimised away.
double benchRequests(MetricsService& service, const Ticker& ticker) {
    const auto technical = benchRun(service.getTechnicalMetrics(ticker, InstrumentTimeframe::d1));
    const auto general = benchRun(service.getGeneralMetrics(ticker));
    const auto global = benchRun(service.getGlobalSignals(ticker, InstrumentTimeframe::d1));
    const auto performance = benchRun(service.getPerformanceMetrics(ticker));
    const auto seasonal = benchRun(service.getMetrics(ticker, MetricType::seasonal, InstrumentTimeframe::d1));
    // Adds the sizes of four answers and the one-year figure of the fifth into one number that
    // feeds the checksum.
    return double(technical->size() + general->size() + global->size() + seasonal.size()) +
           performance->oneYear.value_or(0);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchCandles candles;
    std::vector<Ticker> tickers;
    for (int i = 0; i < kTickers; ++i) {
        candles.series.push_back(benchSeries(unsigned(i) * 7919u + 1));
        Ticker ticker;
        ticker.brokerId = QStringLiteral("Bench");
        ticker.symbol = QStringLiteral("T%1").arg(i);
        tickers.push_back(ticker);
    }
    // The service is built only after every series and ticker exists.
    MetricsService service({candles, std::make_shared<BenchClock>(),
                            []() -> const AppLocalizations& { return AppLocalizations::english(); }});

    // Bytes in use by malloc before the first refresh. The growth after it, divided by ticker
    // count, is reported as what the service holds per ticker.
    const size_t heapBefore = mallinfo2().uordblks;
    double sink = 0;
    auto start = std::chrono::steady_clock::now();
    // The first pass computes every ticker once and fills the cache.
    for (const Ticker& t : tickers) sink += benchRequests(service, t);
    const double refresh = seconds(std::chrono::steady_clock::now() - start);
    const size_t heapAfter = mallinfo2().uordblks;

    start = std::chrono::steady_clock::now();
    // Twenty more rounds over all tickers, now answered from the cache.
    for (int round = 0; round < kCachedRounds; ++round)
        for (const Ticker& t : tickers) sink += benchRequests(service, t);
    const double cached = seconds(std::chrono::steady_clock::now() - start);
    // Five requests per ticker gives 20 × 500 × 5 = 50,000 answers.
    const double answers = double(kCachedRounds) * kTickers * 5;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Converts seconds to milliseconds per ticker: a 0.8 s refresh gives 0.8 × 1000 / 500 = 1.6
    // ms.
    const double refreshMs = refresh * 1000 / kTickers;
    const double cachedUs = cached * 1e6 / answers;
    const double perTickerKb = double(heapAfter - heapBefore) / 1024 / kTickers;
    std::printf("metrics_service_bench: %d tickers, bars 200/366/1825 (checksum %.3f)\n", kTickers, sink);
    std::printf("  refresh of every kind: %.3f ms per ticker (budget 2 ms) %s\n", refreshMs,
                refreshMs <= 2 ? "ok" : "OVER");
    std::printf("  cached answer:         %.3f us per request (budget 5 us) %s\n", cachedUs,
                cachedUs <= 5 ? "ok" : "OVER");
    std::printf("  heap per cached ticker: %.1f KB (budget 200 KB) %s\n", perTickerKb,
                perTickerKb <= 200 ? "ok" : "OVER");
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    std::printf("  peak resident memory:  %.1f MB (candle source included)\n", double(usage.ru_maxrss) / 1024);
    // Budgets are reported as ok or OVER, and the exit code is 0 regardless.
    return 0;
}
