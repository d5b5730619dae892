#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <vector>

#include "models/candles/CandleStickList.h"
#include "models/instruments/InstrumentFeaturesRule.h"
#include "models/user_context/ChartingContext.h"
#include "presentation/widgets/tradingwidget/ports/ChartCommandSink.h"
#include "presentation/widgets/tradingwidget/ports/ChartServices.h"
#include "presentation/widgets/tradingwidget/ports/ChartTradingSource.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"
#include "support/AsyncTestSupport.h"

namespace zt::test {

constexpr qint64 dayMs = 86'400'000;
// The newest bar of the fixtures: midnight UTC, 1 March 2024.
inline qint64 fixtureNewest() {
    return QDateTime(QDate(2024, 3, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Pages of a fixed history, newest first, 200 bars a page.
class FixedHistory final : public BaseCandleSticksIterator {
public:
    FixedHistory(Ticker ticker, InstrumentTimeframe timeframe, std::vector<CandleStick> bars)
        : BaseCandleSticksIterator("Binance", std::move(ticker), timeframe), bars_(std::move(bars)) {}

protected:
    // The page token is an index into bars_, and no token starts at 0. Example with 450 bars and
    // limit 200: the pages are [0,200), [200,400) and [400,450). The third page carries
    // integerEndMarker instead of 450 to mark the end.
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override {
        const qint64 start = token ? std::get<qint64>(*token) : 0;
        BaseApiResponse page;
        const qint64 end = std::min<qint64>(start + limit, static_cast<qint64>(bars_.size()));
        for (qint64 i = start; i < end; ++i) page.bars.push_back(bars_[static_cast<size_t>(i)]);
        page.nextPageToken = end >= static_cast<qint64>(bars_.size()) ? integerEndMarker : end;
        co_return page;
    }

private:
    std::vector<CandleStick> bars_;
};

// The broker as a series sees it, serving a fixed history and keeping the live handler.
class FixedHistoryBroker final : public CandleSticksBroker {
public:
    explicit FixedHistoryBroker(std::vector<CandleStick> bars) : bars(std::move(bars)) {}
    std::vector<CandleStick> bars;
    // Holds the callback from the latest subscribeToCandlesticksUpdates call; a later subscription
    // replaces it.
    std::function<void(const CandleNotificationEvent&)> live;

    std::optional<QString> connectedBrokerId() const override { return QString("Binance"); }
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override {
        // bars is passed as an lvalue to a by-value parameter, so each iterator gets its own copy
        // and pages independently.
        return std::make_shared<FixedHistory>(ticker, timeframe, bars);
    }
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame&,
                                                      std::function<void(const CandleNotificationEvent&)> callback) override {
        live = std::move(callback);
        return StreamSubscription(std::make_shared<bool>(true));
    }
};

inline InstrumentPtr chartInstrument() {
    Ticker ticker;
    ticker.brokerId = "Binance";
    ticker.symbol = "BTCUSDT";
    return std::make_shared<Instrument>(ticker);
}

// Daily bars, newest first, from fixtureNewest() back: bar i opens i days earlier.
inline std::vector<CandleStick> dailyBars(const std::vector<std::array<double, 4>>& ohlc) {
    std::vector<CandleStick> bars;
    for (size_t i = 0; i < ohlc.size(); ++i) {
        const auto& [o, h, l, c] = ohlc[i];
        // Bar i is stamped fixtureNewest() - i × dayMs; for example, bar 2 is two days before the
        // newest. The array is read as open, high, low, close but passed to CandleStick
        // positionally as o, c, h, l, followed by a volume of 1.0.
        bars.push_back(CandleStick{fixtureNewest() - static_cast<qint64>(i) * dayMs, false, o, c, h, l, 1.0});
    }
    return bars;
}

// n daily bars that all have the same prices.
inline std::vector<CandleStick> flatBars(size_t n, double price = 100) {
    return dailyBars(std::vector<std::array<double, 4>>(n, {price, price, price, price}));
}

template <typename T>
void runTask(QCoro::Task<T> task) {
    // Pumps events until the task reports done, then calls get() on its outcome before returning.
    auto outcome = startTask(std::move(task));
    pumpUntil([&] { return outcome->done; });
    outcome->get();
}

// A daily chart of BTCUSDT with one price pane, a series over the given bars (all loaded)
// and its controller.
struct ChartFixture {
    explicit ChartFixture(std::vector<CandleStick> bars, InstrumentTimeframe timeframe = InstrumentTimeframe::d1,
                          std::shared_ptr<Clock> clock = Clock::system())
        : broker(std::make_shared<FixedHistoryBroker>(std::move(bars))) {
        chart = ChartingContext::createWithPricePane();
        chart->setCurrentInstrument(chartInstrument());
        chart->setCurrentTimeframe(timeframe);
        // Creates the series on the first request and returns that same list afterwards, whatever
        // instrument or timeframe is asked for. This keeps the fixture's series field naming the
        // list the controller holds.
        auto source = [this, clock](const InstrumentPtr& instrument, InstrumentTimeframe tf) {
            if (!series) series = CandleStickList::create(instrument, tf, broker, clock);
            return series;
        };
        controller = std::make_shared<TradingWidgetController>(source);
        controller->setChartingContext(chart);
        // setCandles goes through the source lambda, which sets series. loadAll dereferences
        // series, so it must come after this call.
        runTask(controller->setCandles(chart->currentInstrument(), timeframe));
        loadAll();
    }

    void loadAll() {
        // Stops at the first loadMore that leaves the length unchanged. The final processEvents
        // then flushes events queued during loading.
        while (true) {
            const size_t before = series->length();
            runTask(series->loadMore());
            if (series->length() == before) break;
        }
        QCoreApplication::processEvents();
    }
    // The live feed sends a bar of the chart's instrument and timeframe.
    void live(const CandleStick& bar) {
        CandleNotificationEvent event;
        event.key.instrument = chart->currentInstrument();
        event.key.timeframe = chart->currentTimeframe();
        event.info = bar;
        // Goes straight to the handler captured by FixedHistoryBroker, with no broker-side
        // filtering of the key.
        broker->live(event);
    }

    std::shared_ptr<FixedHistoryBroker> broker;
    std::shared_ptr<CandleStickList> series;
    ChartingContextPtr chart;
    TradingWidgetControllerPtr controller;
};

// The trading side as the chart reads it.
class FakeTradingSource final : public ChartTradingSource {
public:
    std::vector<PositionPtr> positionList;
    std::vector<OrderPtr> orderList;
    // Counts calls to refreshOrdersAndPositions so tests can check that a refresh was requested.
    int refreshes = 0;
    BroadcastStream<int> updates;

    std::vector<PositionPtr> positions() const override { return positionList; }
    std::vector<OrderPtr> orders() const override { return orderList; }
    QCoro::Task<> refreshOrdersAndPositions() override {
        ++refreshes;
        co_return;
    }
    StreamSubscription subscribeToTradingUpdates(std::function<void()> callback) override {
        // Every int the stream delivers to this listener invokes callback; the value itself is
        // ignored.
        return updates.listen([callback = std::move(callback)](const int&) { callback(); });
    }
};

// The commands service: records each command it is given.
class RecordingCommands final : public ChartCommandSink {
public:
    std::vector<ChartCommand> executed;
    QCoro::Task<> execute(ChartCommand command, QWidget*) override {
        executed.push_back(std::move(command));
        co_return;
    }
    // Returns the keys of the recorded commands in the order they were executed.
    std::vector<QString> keys() const {
        std::vector<QString> out;
        for (const auto& c : executed) out.push_back(c.key);
        return out;
    }
};

}  // namespace zt::test
