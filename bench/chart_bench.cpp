// Renders a 1920x1080 chart of one 10,000-bar series (price and time axes, candle width 6)
// into an image, N frames each scrolled by one bar, and runs the same frames with the peer
// chart library (lightweight-charts) in headless Chromium in the same run; prints both mean
// frame times and their ratio. Then feeds 1,000,000 live updates into a series that a shown
// chart listens to, one frame every 16 ms, and prints the cost per update. Last, a live stream:
// one update per turn of the event loop, 1 ms apart, for 5 s, on a one-minute chart of 10,000
// bars with a volume and an RSI pane; prints the processor time per update (every thread of the
// process, less what the same loop costs per tick without updates, measured as long before and
// after the stream on the settled chart; the interface thread and the others apart, and the interface thread's time in the
// kernel), the repaints per second and the interface thread's time in the price pane's paint events;
// the same with a moving average drawn over the price, and as fast as the loop turns. Last, the
// fourteen built-in indicators over and under the price: the longest time one event holds the
// interface thread for a new bar.
//   chart_bench [frames]      (scripts/bench installs the browser and the peer's packages)
//   chart_bench live          (the live measures only)
//   chart_bench stream        (the live stream only)
//   chart_bench strips        (the price pane's repaint of a live bar's strips alone, repeated)
//   chart_bench overlay       (the live stream with a moving average over the price, 1 ms apart and as
//                              fast as the loop turns)
//   chart_bench newbar        (the interface thread's longest hold per new bar, 14 indicators)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#include "core/system/FreedMemory.h"
#include "l10n/AppLocalizations.h"
#include "models/candles/CandleStickListFactory.h"
#include "models/user_context/ChartingContext.h"
#include "presentation/theming/ThemeBuilder.h"
#include "presentation/theming/ThemeScheme.h"
#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidget.h"
#include "presentation/widgets/tradingwidget/widgets/DesktopChart.h"
#include "presentation/widgets/tradingwidget/widgets/SubWindowWidget.h"
#include "services/indicators/BuiltInIndicators.h"

using namespace zt;

namespace {

constexpr int seriesBars = 10'000;
constexpr int liveUpdates = 1'000'000;
constexpr qint64 day = 86'400'000;
constexpr qint64 minute = 60'000;
constexpr qint64 newestDay = 1'709'251'200'000;  // 1 March 2024, 00:00 UTC

// The bar i days before the newest; the same formula as the peer's page.
CandleStick benchBar(int i, qint64 time) {
    const double mid = 100 + 15 * std::sin(0.021 * i) + 6 * std::sin(0.077 * i);
    const double body = 3 * std::sin(1.3 * i + 0.5);
    const double open = mid + body, close = mid - body;
    return CandleStick{time, false, open, close, std::max(open, close) + 1 + 2 * std::abs(std::sin(2.1 * i)),
                       std::min(open, close) - 1 - 2 * std::abs(std::cos(1.7 * i)), 1.0};
}

// The whole history in pages of 200, newest first, one bar per period.
class BenchHistory final : public BaseCandleSticksIterator {
public:
    BenchHistory(Ticker ticker, InstrumentTimeframe timeframe, qint64 newest, qint64 period)
        : BaseCandleSticksIterator("Bench", std::move(ticker), timeframe), newest_(newest), period_(period) {}

protected:
    QCoro::Task<BaseApiResponse> fecthCandleSticks(int limit, std::optional<CandlePageToken> token) override {
        const qint64 start = token ? std::get<qint64>(*token) : 0;
        BaseApiResponse page;
        const qint64 end = std::min<qint64>(start + limit, seriesBars);
        for (qint64 i = start; i < end; ++i) page.bars.push_back(benchBar(int(i), newest_ - i * period_));
        page.nextPageToken = end >= seriesBars ? integerEndMarker : end;
        co_return page;
    }

private:
    qint64 newest_;
    qint64 period_;
};

class BenchBroker final : public CandleSticksBroker {
public:
    std::function<void(const CandleNotificationEvent&)> live;
    std::optional<QString> connectedBrokerId() const override { return QString("Bench"); }
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override {
        const bool daily = timeframe == InstrumentTimeframe::d1;
        return std::make_shared<BenchHistory>(ticker, timeframe, newestDay, daily ? day : minute);
    }
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame&,
                                                      std::function<void(const CandleNotificationEvent&)> callback) override {
        live = std::move(callback);
        return StreamSubscription(std::make_shared<bool>(true));
    }
};

template <typename T>
void runToEnd(QCoro::Task<T> task) {
    bool done = false;
    [](QCoro::Task<T> t, bool& flag) -> QCoro::Task<> {
        co_await t;
        flag = true;
    }(std::move(task), done);
    while (!done) QCoreApplication::processEvents();
}

// A shown chart view of the series of one timeframe, every bar loaded, with a pane of its own
// for each indicator named, and the overlays drawn over the price.
struct BenchChart {
    BenchChart(InstrumentTimeframe timeframe, QSize size, const std::vector<QString>& indicators = {},
               const std::vector<QString>& overlays = {}, double paneHeight = 150.0)
        : factory(broker) {
        Ticker ticker;
        ticker.brokerId = "Bench";
        ticker.symbol = "BTCUSDT";
        instrument = std::make_shared<Instrument>(ticker);
        chart = ChartingContext::createWithPricePane();
        chart->setCurrentInstrument(instrument);
        chart->setCurrentTimeframe(timeframe);
        for (const auto& indicator : makeBuiltInIndicators(readResourceAsset)) catalogue.push_back(indicator);
        for (const QString& key : overlays)
            chart->indicatorsContext.contexts.push_back(std::make_shared<IndicatorContext>(key));
        for (const QString& key : indicators) {
            chart->indicatorsContext.contexts.push_back(std::make_shared<IndicatorContext>(key));
            auto pane = std::make_shared<SubWindowContext>(RepositoryEventSinkPtr{}, paneHeight,
                                                           int(chart->subWindowsContext.size()), key);
            chart->subWindowsContext.push_back(pane);
        }
        controller = std::make_shared<TradingWidgetController>(
            [this](const InstrumentPtr& i, InstrumentTimeframe tf) { return factory.create(i, tf); });
        controller->setChartingContext(chart);
        runToEnd(controller->setCandles(instrument, timeframe));
        while (true) {
            const size_t before = controller->candles->length();
            runToEnd(controller->candles->loadMore());
            if (controller->candles->length() == before) break;
        }
        scope = std::make_unique<ThemeScope>(ThemeBuilder::root(), &AppLocalizations::english());
        ChartServices services;
        services.indicatorCatalogue = [this] { return catalogue; };
        view = new TradingWidget(nullptr, controller, services, Clock::system());
        scope->setContent(view);
        scope->resize(size);
        scope->show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    std::shared_ptr<BenchBroker> broker = std::make_shared<BenchBroker>();
    CandleStickListFactory factory;
    std::vector<IndicatorPtr> catalogue;
    InstrumentPtr instrument;
    ChartingContextPtr chart;
    TradingWidgetControllerPtr controller;
    std::unique_ptr<ThemeScope> scope;
    TradingWidget* view = nullptr;
};

double oursMeanFrameMs(int frames) {
    BenchChart bench(InstrumentTimeframe::d1, QSize(1920, 1080));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    bench.view->render(&image);  // the first full layout, not timed
    QElapsedTimer timer;
    timer.start();
    for (int f = 0; f < frames; ++f) {
        bench.controller->scrollIndex = f + 1;
        bench.view->rebuild(InvalidationLevel::full);
        bench.view->render(&image);
    }
    return double(timer.nsecsElapsed()) / 1e6 / frames;
}

std::optional<QJsonObject> peerFrames(int frames) {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    const QString modules = QStringLiteral(ZT_BENCH_NPM_DIR "/node_modules");
    if (chromium.isEmpty() || !QFile::exists(modules + QStringLiteral("/lightweight-charts"))) {
        std::printf("peer: not measured (chromium or the bench npm packages are missing: run ./scripts/bench)\n");
        return std::nullopt;
    }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), modules);
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"), {QStringLiteral(ZT_SOURCE_DIR "/bench/chart_bench/lwc_driver.js"), chromium,
                                        QString::number(frames), QString::number(seriesBars)});
    if (!node.waitForFinished(600'000) || node.exitCode() != 0) {
        std::printf("peer: the browser run failed\n");
        return std::nullopt;
    }
    const QJsonObject result = QJsonDocument::fromJson(node.readAllStandardOutput().trimmed()).object();
    if (!result.contains(QStringLiteral("meanMs"))) return std::nullopt;
    return result;
}

// Four updates a minute on a one-minute chart: the first of each minute opens a bar, the others
// merge into it. The chart listens; a frame (the event loop's turn, and so the repaint) comes
// every 16 ms.
void liveUpdatesCost() {
    BenchChart bench(InstrumentTimeframe::m1, QSize(1920, 1080));
    SubWindowWidget& pane = *bench.view->desktopChart()->subWindows().front();
    const int paintsBefore = pane.paintCount();
    const TickerWithTimeFrame key{bench.instrument, InstrumentTimeframe::m1};
    QElapsedTimer timer, frame;
    timer.start();
    frame.start();
    int frames = 0;
    for (int i = 0; i < liveUpdates; ++i) {
        const qint64 time = newestDay + (i / 4 + 1) * minute + (i % 4) * 1000;
        const double price = 100 + (i % 17) * 0.25;
        bench.broker->live(CandleNotificationEvent{key, CandleStick{time, false, price, price, price + 1, price - 1, 1.0}});
        if (frame.nsecsElapsed() >= 16'000'000) {
            QApplication::processEvents();
            frame.restart();
            ++frames;
        }
    }
    QApplication::processEvents();
    const double ns = double(timer.nsecsElapsed());
    std::printf("live updates: %d in %.1f ms, %.3f us per update (target < 1 us), %d frames, %d repaints of the "
                "price pane, %zu bars\n",
                liveUpdates, ns / 1e6, ns / 1e3 / liveUpdates, frames + 1, pane.paintCount() - paintsBefore,
                bench.controller->candles->length());
}

struct CpuMs {
    double process = 0;  // every thread
    double thread = 0;   // the calling (interface) thread
    double threadSystem = 0;  // of which in the kernel
};

CpuMs cpuNow() {
    timespec p{}, t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &p);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {double(p.tv_sec) * 1e3 + double(p.tv_nsec) / 1e6, double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6,
            double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3};
}

// The calling thread's processor time alone: one clock read, cheap enough to bracket each paint event.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop for ms with a timer calling tick every tickMs (0: at every turn of the
// loop, as fast as it goes); the processor time it took.
CpuMs cpuOfTicking(int ms, const std::function<void()>& tick, int tickMs = 1) {
    QEventLoop loop;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    feed.setInterval(tickMs);
    QObject::connect(&feed, &QTimer::timeout, tick);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const CpuMs before = cpuNow();
    feed.start();
    loop.exec();
    feed.stop();
    const CpuMs after = cpuNow();
    return {after.process - before.process, after.thread - before.thread, after.threadSystem - before.threadSystem};
}

// Lets the chart finish its first runs and paints: the loop turns until no indicator run is
// under way and the process has been quiet (under 5 % of one processor) for 200 ms, 10 s at most.
void settle(const BenchChart& bench) {
    const IndicatorsEngine& indicators = bench.view->desktopChart()->engines().indicators;
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 10'000) {
        const CpuMs before = cpuNow();
        QEventLoop wait;
        QTimer::singleShot(200, &wait, &QEventLoop::quit);
        wait.exec();
        if (!indicators.running() && cpuNow().process - before.process < 10) return;
    }
    std::printf("  (the chart did not settle within 10 s)\n");
}

// The interface thread's processor time spent in the price pane's paint events: those that
// repaint parts of it (a live bar's strips) alone, those that also start an indicator run, those
// that also paint other panes' pictures (a run's results), and whole ones apart.
class PaintCost final : public QObject {
public:
    PaintCost(const std::vector<SubWindowWidget*>& panes, const IndicatorsEngine& indicators)
        : panes_(panes), indicators_(indicators) {
        panes_.front()->installEventFilter(this);
    }
    ~PaintCost() override { panes_.front()->removeEventFilter(this); }

    struct Kind {
        int count = 0;
        double ms = 0;
        std::vector<double> each;  // ms
        double meanUs() const { return ms * 1e3 / std::max(1, count); }
        double medianUs() const {
            if (each.empty()) return 0;
            std::vector<double> sorted = each;
            std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
            return sorted[sorted.size() / 2] * 1e3;
        }
    };
    struct Kinds {
        Kind parts, partsWithOthers, partsWithRuns, wholes;
    };
    const Kinds& kinds() const { return kinds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* pane = panes_.front();
        if (watched != pane || event->type() != QEvent::Paint || inside_) return false;
        const bool whole = static_cast<QPaintEvent*>(event)->region().boundingRect() == pane->rect();
        const int others = otherPictures();
        const int runs = indicators_.runsStarted();
        inside_ = true;
        const double before = threadCpuMs();
        static_cast<QObject*>(pane)->event(event);
        const double ms = threadCpuMs() - before;
        inside_ = false;
        Kind& kind = whole                                  ? kinds_.wholes
                     : otherPictures() != others            ? kinds_.partsWithOthers
                     : indicators_.runsStarted() != runs    ? kinds_.partsWithRuns
                                                            : kinds_.parts;
        kind.ms += ms;
        kind.each.push_back(ms);
        ++kind.count;
        return true;
    }

private:
    int otherPictures() const {
        int total = 0;
        for (size_t i = 1; i < panes_.size(); ++i) total += panes_[i]->basePaintCount();
        return total;
    }

    std::vector<SubWindowWidget*> panes_;
    const IndicatorsEngine& indicators_;
    Kinds kinds_;
    bool inside_ = false;
};

// The moving average the overlay streams draw over the price.
const QString smaKey = QStringLiteral("651f661d-e527-4e55-8c44-a97d6724d64a");

// A live stream on a one-minute chart with a volume and an RSI pane (and the overlays named over
// the price): one update per tick, a tick every tickMs (0: as fast as the loop turns).
void liveStreamCost(const std::vector<QString>& overlays = {}, int tickMs = 1) {
    constexpr int streamMs = 5000;
    BenchChart bench(InstrumentTimeframe::m1, QSize(1920, 1080),
                     {QString::fromLatin1(IndicatorVolume::indicatorKey),
                      QStringLiteral("b1861b27-cea4-4cd5-b3bc-0c440538a5d7")},
                     overlays);
    settle(bench);
    const auto& panes = bench.view->desktopChart()->subWindows();
    auto paints = [&panes] {
        int total = 0;
        for (const SubWindowWidget* pane : panes) total += pane->paintCount();
        return total;
    };
    // What the same loop costs without updates, on the settled chart, per tick: measured as long
    // before the stream and after it, since this machine's cost of a loop's sleep drifts over seconds.
    int idleTicks = 0;
    const CpuMs idleBefore = cpuOfTicking(streamMs, [&idleTicks] { ++idleTicks; }, tickMs);
    const int idleTicksBefore = idleTicks;
    const TickerWithTimeFrame key{bench.instrument, InstrumentTimeframe::m1};
    const int pricePaintsBefore = panes.front()->paintCount();
    std::vector<int> panePaintsBefore;
    for (const SubWindowWidget* pane : panes) panePaintsBefore.push_back(pane->paintCount());
    const int paintsBefore = paints();
    const int runsBefore = bench.view->desktopChart()->engines().indicators.runsStarted();
    const IndicatorsEngine::LayerPaints layersBefore = bench.view->desktopChart()->engines().indicators.layerPaints();
    std::optional<PaintCost> watching(std::in_place, panes, bench.view->desktopChart()->engines().indicators);
    int sent = 0;
    QElapsedTimer wall;
    wall.start();
    // A busy pair: a new one-minute bar every 1,000 updates, the others merge into it.
    const CpuMs cpu = cpuOfTicking(streamMs, [&] {
        const qint64 time = newestDay + (sent / 1000 + 1) * minute + (sent % 1000) * 50;
        const double price = 100 + (sent % 17) * 0.25;
        bench.broker->live(
            CandleNotificationEvent{key, CandleStick{time, false, price, price, price + 1, price - 1, 1.0}});
        ++sent;
    }, tickMs);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const PaintCost::Kinds priceCost = watching->kinds();
    watching.reset();
    const int runs = bench.view->desktopChart()->engines().indicators.runsStarted() - runsBefore;
    const IndicatorsEngine::LayerPaints layers = bench.view->desktopChart()->engines().indicators.layerPaints();
    const int pricePaints = panes.front()->paintCount() - pricePaintsBefore, allPaints = paints() - paintsBefore;
    int busiest = 0;  // the most repaints of one pane
    for (size_t p = 0; p < panes.size(); ++p) busiest = std::max(busiest, panes[p]->paintCount() - panePaintsBefore[p]);
    settle(bench);
    const CpuMs idleAfter = cpuOfTicking(streamMs, [&idleTicks] { ++idleTicks; }, tickMs);
    const CpuMs idleRun{idleBefore.process + idleAfter.process, idleBefore.thread + idleAfter.thread,
                        idleBefore.threadSystem + idleAfter.threadSystem};
    const double perTick = sent / double(std::max(1, idleTicks));
    const CpuMs idle{idleRun.process * perTick, idleRun.thread * perTick};
    const double interfaceUs = (cpu.thread - idle.thread) * 1e3 / sent;
    const double othersUs = ((cpu.process - cpu.thread) - (idle.process - idle.thread)) * 1e3 / sent;
    std::printf("live stream%s: %d updates in %.2f s (one per turn, %s), %zu panes, %zu bars, %d processor "
                "threads\n",
                overlays.empty() ? "" : " with a moving average over the price", sent, seconds,
                tickMs > 0 ? "1 ms apart" : "as fast as the loop turns", panes.size(),
                bench.controller->candles->length(), QThread::idealThreadCount());
    std::printf("  processor time: %.1f ms, of which the loop's own ticking %.1f ms (%d ticks without updates cost "
                "%.1f ms: %.2f us per tick before the stream, %.2f us after)\n",
                cpu.process, idle.process, idleTicks, idleRun.process,
                idleBefore.process * 1e3 / std::max(1, idleTicksBefore),
                idleAfter.process * 1e3 / std::max(1, idleTicks - idleTicksBefore));
    std::printf("  per update: %.2f us (target <= 50 us): the interface thread %.2f us, the other threads (indicator "
                "runs) %.2f us\n",
                (cpu.process - idle.process) * 1e3 / sent, interfaceUs, othersUs);
    std::printf("  the interface thread in the kernel (wake-ups, mostly): %.2f us per update, %.2f us per tick without "
                "updates\n",
                cpu.threadSystem * 1e3 / sent, idleRun.threadSystem * 1e3 / std::max(1, idleTicks));
    std::printf("  indicator runs: %d (%.1f per second)\n", runs, runs / seconds);
    std::printf("  the panes' indicator layers painted on the runs' threads: %d whole, %d only in the columns that "
                "changed; moved for a new bar by the frame that shows it: %d\n",
                layers.whole - layersBefore.whole, layers.columns - layersBefore.columns, layers.moved - layersBefore.moved);
    std::printf("  repaints per second: price pane %.1f, the busiest pane %.1f (target <= 60 per pane), all panes %.1f\n",
                pricePaints / seconds, busiest / seconds, allPaints / seconds);
    std::printf("  the price pane's paint events on the interface thread: %d of a live bar's strips alone at %.1f us "
                "each (median %.1f us), %d that also start an indicator run at %.1f us, %d with other panes' pictures "
                "at %.1f us, %d whole at %.1f us\n",
                priceCost.parts.count, priceCost.parts.meanUs(), priceCost.parts.medianUs(), priceCost.partsWithRuns.count,
                priceCost.partsWithRuns.meanUs(), priceCost.partsWithOthers.count, priceCost.partsWithOthers.meanUs(),
                priceCost.wholes.count, priceCost.wholes.meanUs());
    const double priceMs = priceCost.parts.ms + priceCost.partsWithRuns.ms + priceCost.partsWithOthers.ms + priceCost.wholes.ms;
    std::printf("  the interface thread outside the price pane's paint events: %.2f us per update\n",
                interfaceUs - priceMs * 1e3 / sent);
}

// The application, timing each event it hands out on the interface thread (the outermost: a
// paint event within an update request counts in the request's): how long a frame or a run's
// end holds the interface thread.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        // ZT_HOLD_EVENTS=2: every event over 0.8 ms and the paints within it, on standard error.
        if (depth_ > 0 && traceAll_ && timing && event->type() == QEvent::Paint && QThread::currentThread() == thread())
            return tracedPaint(receiver, static_cast<QPaintEvent*>(event));
        if (depth_ > 0 || !timing || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        ++depth_;
        // Read before the event: it may delete its receiver (a deferred deletion does).
        const int type = int(event->type());
        const char* what = traceAll_ ? receiver->metaObject()->className() : "";
        const char* owner = traceAll_ && receiver->parent() ? receiver->parent()->metaObject()->className() : "-";
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        --depth_;
        if (traceAll_ && ms > 0.8)
            std::fprintf(stderr, "  event %d to %s (of %s): %.2f ms (%.2f cpu)\n", type, what, owner, ms,
                         threadCpuMs() - cpuStart);
        if (ms > longest) {
            longest = ms;
            longestCpu = threadCpuMs() - cpuStart;
            longestWhat = type;
        }
        return handled;
    }

    bool timing = false;
    double longest = 0;     // ms, since last reset
    double longestCpu = 0;  // of it, the interface thread's own processor time
    int longestWhat = 0;    // the event's type

private:
    bool tracedPaint(QObject* receiver, QPaintEvent* event) {
        const char* what = receiver->metaObject()->className();
        const auto start = std::chrono::steady_clock::now();
        const bool handled = QApplication::notify(receiver, event);
        std::fprintf(stderr, "      paint %s %dx%d: %.3f ms\n", what, event->rect().width(), event->rect().height(),
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return handled;
    }

    int depth_ = 0;
    bool traceAll_ = qEnvironmentVariableIntValue("ZT_HOLD_EVENTS") > 1;
};

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The fourteen built-in indicators on a one-minute chart, those that draw over the price in the
// price pane and the others each in a pane of its own: new bars open one at a time, each left
// until its run has ended and its results are painted. Prints the longest time one event held
// the interface thread for each new bar (the frame that moves the chart, the run's end, the
// frame that shows it), as the median and the most; and the same for ticks of the newest bar.
void newBarHold() {
    std::vector<QString> own, over;
    for (const auto& indicator : makeBuiltInIndicators(readResourceAsset))
        (indicator->needOwnSpace ? own : over).push_back(indicator->key);
    BenchChart bench(InstrumentTimeframe::m1, QSize(1920, 1080), own, over, 90.0);
    settle(bench);
    auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
    const TickerWithTimeFrame key{bench.instrument, InstrumentTimeframe::m1};
    const IndicatorsEngine& indicators = bench.view->desktopChart()->engines().indicators;
    qint64 time = bench.controller->candles->first().time;
    // ZT_NEW_BARS: how many new bars to measure (for a profile of the new-bar case alone).
    const int newBarCount = std::max(15, qEnvironmentVariableIntValue("ZT_NEW_BARS"));
    std::vector<double> runMs;  // of the new bars: from the bar to its run's end
    auto measure = [&](bool newBars) {
        std::vector<double> holds, cpu;
        for (int bar = 0; bar < (newBars ? newBarCount : 15); ++bar) {
            if (newBars) time += minute;
            const double price = 100 + (bar % 7) * 0.5;
            const int runs = indicators.runsStarted();
            app->longest = 0;
            app->timing = true;
            bench.broker->live(
                CandleNotificationEvent{key, CandleStick{time, false, price, price + 0.25, price + 1, price - 1, 1.0}});
            // Until its run has ended and the frames after it have passed.
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 5000 && (indicators.runsStarted() == runs || indicators.running()))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (newBars) runMs.push_back(double(waited.nsecsElapsed()) / 1e6);
            QEventLoop after;
            QTimer::singleShot(150, &after, &QEventLoop::quit);
            after.exec();
            app->timing = false;
            holds.push_back(app->longest);
            cpu.push_back(app->longestCpu);
            if (::getenv("ZT_HOLD_EVENTS")) std::fprintf(stderr, "hold %.2f ms (%.2f cpu) event %d\n", app->longest, app->longestCpu, app->longestWhat);
        }
        return std::pair(holds, cpu);
    };
    const auto [ticks, tickCpu] = measure(false);
    const auto& panes = bench.view->desktopChart()->subWindows();
    std::vector<std::pair<int, int>> before;
    for (auto* pane : panes) before.emplace_back(pane->basePaintCount(), pane->baseMoveCount());
    const auto [bars, barCpu] = measure(true);
    if (::getenv("ZT_HOLD_EVENTS"))
        for (size_t p = 0; p < panes.size(); ++p)
            std::fprintf(stderr, "pane %zu: %d pictures, %d of them moves\n", p,
                         panes[p]->basePaintCount() - before[p].first, panes[p]->baseMoveCount() - before[p].second);
    std::printf("14 built-ins, %zu panes, 1920x1080, %d processor threads: the interface thread's longest hold per "
                "update\n",
                bench.view->desktopChart()->subWindows().size(), QThread::idealThreadCount());
    std::printf("  new bar: %.2f ms median, %.2f ms at most, ratio of the median to 4 ms: %.2f (target <= 1); the "
                "interface thread's own processor time in it %.2f ms median\n",
                medianOf(bars), *std::max_element(bars.begin(), bars.end()), medianOf(bars) / 4.0, medianOf(barCpu));
    std::printf("  tick of the newest bar: %.2f ms median, %.2f ms at most\n", medianOf(ticks),
                *std::max_element(ticks.begin(), ticks.end()));
    std::printf("  a new bar's run, from the bar to its end: %.1f ms median\n", medianOf(runMs));
    std::fflush(stdout);
}

// The price pane's repaint for a live bar alone, many times over on the settled stream chart:
// the newest bar's strips are marked and painted, without the rest of the event loop.
void liveStripsCost() {
    BenchChart bench(InstrumentTimeframe::m1, QSize(1920, 1080),
                     {QString::fromLatin1(IndicatorVolume::indicatorKey),
                      QStringLiteral("b1861b27-cea4-4cd5-b3bc-0c440538a5d7")});
    settle(bench);
    const auto& panes = bench.view->desktopChart()->subWindows();
    SubWindowWidget& pane = *panes.front();
    auto otherPictures = [&panes] {
        int total = 0;
        for (size_t i = 1; i < panes.size(); ++i) total += panes[i]->basePaintCount();
        return total;
    };
    constexpr int repaints = 5000;
    const int basePaints = pane.basePaintCount();
    const int othersBefore = otherPictures();
    const CpuMs before = cpuNow();
    const int paintsBefore = pane.paintCount();
    for (int i = 0; i < repaints; ++i) {
        pane.invalidateLastBar();
        // The strips asked for, painted as the event loop paints them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
    const CpuMs after = cpuNow();
    std::printf("live strips: %d repaints of the price pane's newest bar (%d of its picture), %.1f us of the interface "
                "thread each\n",
                repaints, pane.basePaintCount() - basePaints, (after.thread - before.thread) * 1e3 / repaints);
    if (otherPictures() != othersBefore)
        std::printf("  (the other panes painted their pictures %d times)\n", otherPictures() - othersBefore);
    if (pane.paintCount() - paintsBefore != repaints)
        std::printf("  (%d paint events for %d repaints)\n", pane.paintCount() - paintsBefore, repaints);
    // The same strips painted at once, as a frame on the series' beat paints them.
    const CpuMs nowBefore = cpuNow();
    for (int i = 0; i < repaints; ++i) pane.invalidateLastBar(true);
    const CpuMs nowAfter = cpuNow();
    std::printf("live strips: %d repaints of the price pane's newest bar painted at once, %.1f us of the interface "
                "thread each\n",
                repaints, (nowAfter.thread - nowBefore.thread) * 1e3 / repaints);

    // Then the newest bar's close moving among 17 prices, one change per frame, the event loop
    // otherwise idle: only the price pane's paint events are timed.
    PaintCost watching(panes, bench.view->desktopChart()->engines().indicators);
    const PaintCost::Kinds& cost = watching.kinds();
    const TickerWithTimeFrame key{bench.instrument, InstrumentTimeframe::m1};
    const qint64 time = bench.controller->candles->first().time;
    constexpr int moves = 300;
    for (int i = 0; i < moves; ++i) {
        const double price = 100 + (i % 17) * 0.25;
        const int paints = pane.paintCount();
        bench.broker->live(CandleNotificationEvent{key, CandleStick{time, false, 100, price, 105, 99, 1.0}});
        QElapsedTimer waited;
        waited.start();
        while (pane.paintCount() == paints && waited.elapsed() < 1000) QCoreApplication::processEvents();
    }
    std::printf("live strips: %d moves of the newest close, one per frame: %d paint events of a live bar's strips alone "
                "at %.1f us each, median %.1f us (%d also start a run, %d with other panes' pictures, %d whole)\n",
                moves, cost.parts.count, cost.parts.meanUs(), cost.parts.medianUs(), cost.partsWithRuns.count,
                cost.partsWithOthers.count, cost.wholes.count);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    zt::keepFreedMemory();  // as the application does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    ThemeBuilder::setDarkTheme(true);
    ThemeBuilder::build(themeSchemeColor(ThemeScheme::purple));
    if (argc > 1 && QByteArray(argv[1]) == "stream") {
        liveStreamCost();
        std::fflush(stdout);
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "overlay") {
        liveStreamCost({smaKey}, 1);
        liveStreamCost({smaKey}, 0);
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "newbar") {
        newBarHold();
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "strips") {
        liveStripsCost();
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "live") {
        liveUpdatesCost();
        std::fflush(stdout);
        liveStreamCost();
        liveStreamCost({smaKey}, 1);
        liveStreamCost({smaKey}, 0);
        newBarHold();
        return 0;
    }
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;

    const double ours = oursMeanFrameMs(frames);
    std::printf("frames: %d, %d bars, 1920x1080, candle width 6\n", frames, seriesBars);
    std::printf("ours: %.3f ms per frame\n", ours);
    std::fflush(stdout);
    if (const auto peer = peerFrames(frames)) {
        const double theirs = peer->value(QStringLiteral("meanMs")).toDouble();
        std::printf("lightweight-charts 5.2.1 (headless chromium): %.3f ms per frame (median %.3f; its paint %.3f, "
                    "rasterising its canvases %.3f)\n",
                    theirs, peer->value(QStringLiteral("medianMs")).toDouble(),
                    peer->value(QStringLiteral("paintMs")).toDouble(), peer->value(QStringLiteral("rasterMs")).toDouble());
        std::printf("ratio ours / peer: %.2f (target < 1)\n", ours / theirs);
    }
    liveUpdatesCost();
    std::fflush(stdout);
    liveStreamCost();
    liveStreamCost({smaKey}, 1);
    liveStreamCost({smaKey}, 0);
    newBarHold();
    return 0;
}
