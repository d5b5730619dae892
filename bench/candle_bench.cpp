// Feeds one candle series 100,000 bars of history in pages and 1,000,000 live updates and
// prints the time per update.
#include "models/candles/CandleStickListFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace zt;

namespace {

// One minute in milliseconds, the unit of every bar time here.
constexpr qint64 minute = 60'000;
// Integer division followed by multiplication rounds down to a whole minute, so each bar time
// falls on a minute boundary.
constexpr qint64 newestTime = 1'700'000'000'000 / minute * minute;
constexpr int historyBars = 100'000;
constexpr int liveUpdates = 1'000'000;

// Pages of 200 bars, newest first, one bar a minute with a missing minute every 50 bars.
class GeneratedHistory final : public BaseCandleSticksIterator {
public:
    explicit GeneratedHistory(Ticker ticker) : BaseCandleSticksIterator("Bench", std::move(ticker), InstrumentTimeframe::m1) {}
    // Counts fetched pages for the summary line; with pages of 200 and 100000 bars it reaches 500.
    int pages = 0;

protected:
    // The token carries the index of the next bar, and no token means start at 0. Bar i lies (i +
    // i/50) minutes back, so bar 49 is 49 minutes back and bar 50 is 51, skipping a minute every
    // 50 bars. Once the next index reaches historyBars, the token becomes integerEndMarker.
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override {
        const qint64 start = token ? std::get<qint64>(*token) : 0;
        BaseApiResponse response;
        for (qint64 i = start; i < std::min<qint64>(start + limit, historyBars); ++i) {
            const qint64 time = newestTime - (i + i / 50) * minute;
            response.bars.push_back(CandleStick{time, false, 100, 101, 102, 99, 1.0});
        }
        const qint64 next = start + limit;
        response.nextPageToken = next >= historyBars ? integerEndMarker : next;
        ++pages;
        co_return response;
    }
};

class BenchBroker final : public CandleSticksBroker {
public:
    std::function<void(const CandleNotificationEvent&)> live;
    std::shared_ptr<GeneratedHistory> history;

    std::optional<QString> connectedBrokerId() const override { return QString("Bench"); }
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker, InstrumentTimeframe) override {
        // The iterator is kept so main can test that history began and read its page count.
        history = std::make_shared<GeneratedHistory>(ticker);
        return history;
    }
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame&,
                                                      std::function<void(const CandleNotificationEvent&)> callback) override {
        // The callback is kept so main can push updates by calling it directly, with no stream in
        // between.
        live = std::move(callback);
        return StreamSubscription(std::make_shared<bool>(true));
    }
};

// Wraps the task in a coroutine that raises the flag when it completes, then turns the event loop
// until then. Because of this wait, the local flag outlives the coroutine's reference to it.
template <typename T>
void runToEnd(QCoro::Task<T> task) {
    bool done = false;
    [](QCoro::Task<T> t, bool& flag) -> QCoro::Task<> {
        co_await t;
        flag = true;
    }(std::move(task), done);
    while (!done) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto broker = std::make_shared<BenchBroker>();
    CandleStickListFactory factory(broker);
    Ticker ticker;
    ticker.brokerId = "Bench";
    ticker.symbol = "BTCUSDT";
    auto instrument = std::make_shared<Instrument>(ticker);
    auto series = factory.create(instrument, InstrumentTimeframe::m1);

    // A listener, as a chart would have, served once per 1,000 updates like a frame.
    long delivered = 0;
    auto listening = series->events().listen([&](const CandlesStickListEvent&) { ++delivered; });

    QElapsedTimer timer;
    timer.start();
    runToEnd(series->initialize());
    // history is set only once the factory has asked for an iterator, so without one no paging is
    // attempted.
    while (broker->history) {
        const size_t before = series->length();
        runToEnd(series->loadMore());
        // A page that adds no bars ends the paging.
        if (series->length() == before) break;
    }
    const qint64 pagingNs = timer.nsecsElapsed();
    const size_t loaded = series->length();
    size_t real = 0;
    // Counts the bars not flagged as filler, for comparison with the total loaded.
    for (bool filler : series->map([](const CandleStick& b) { return b.isFiller; })) real += filler ? 0 : 1;

    // Four updates a minute: the first of each minute opens a bar, the others merge into it.
    auto feed = [&](int round) {
        for (int i = 0; i < liveUpdates; ++i) {
            // Round 1 starts liveUpdates / 4 minutes after round 0, so it opens fresh bars instead
            // of revisiting old ones. i/4 + 1 minutes puts the first update one minute past the
            // newest bar, and i % 4 adds 0 to 3 seconds. For example, round 0 with i = 5 gives
            // newestTime plus 2 minutes and 1 s.
            const qint64 time = newestTime + (round * liveUpdates / 4 + i / 4 + 1) * minute + (i % 4) * 1000;
            // The price cycles through 17 values from 100 to 104 in steps of 0.25.
            const double price = 100 + (i % 17) * 0.25;
            broker->live(CandleNotificationEvent{{instrument, InstrumentTimeframe::m1},
                                           CandleStick{time, false, price, price, price + 1, price - 1, 1.0}});
            if (i % 1000 == 999) QCoreApplication::processEvents();
        }
        // A last turn delivers whatever the final partial batch queued.
        QCoreApplication::processEvents();
    };
    timer.restart();
    feed(0);
    const qint64 liveNs = timer.nsecsElapsed();
    const size_t afterFirst = series->length();
    // Cancelling before round 1 makes the second timing the cost with no listener.
    listening.cancel();
    timer.restart();
    feed(1);
    const qint64 quietNs = timer.nsecsElapsed();

    std::printf("history: %zu bars (%zu real, %d pages of 200) in %.1f ms, %.0f ns per bar\n", loaded, real,
                broker->history->pages, pagingNs / 1e6, double(pagingNs) / double(loaded));
    std::printf("live, with a listener: %d updates in %.1f ms, %.0f ns per update (%zu bars, %ld events delivered)\n",
                liveUpdates, liveNs / 1e6, double(liveNs) / liveUpdates, afterFirst, delivered);
    std::printf("live, no listener: %d updates in %.1f ms, %.0f ns per update (%zu bars)\n", liveUpdates,
                quietNs / 1e6, double(quietNs) / liveUpdates, series->length());
    return 0;
}
