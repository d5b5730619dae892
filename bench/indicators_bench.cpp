// Puts the fourteen built-in indicators on one chart of 5,000 visible candles and times a full
// recompute: every pane's run (a changed newest candle each time, so that the scripts run),
// its extremes and its paint, the panes together as the chart rebuilds them, each into an
// image of its own. Prints the median time, its ratio to a 16 ms
// frame, and its ratio to the same scripts over the same candles in Node.js.
//
// Then the live chart: the same indicators in the background over 20,000 loaded candles. A
// scroll by one bar (no run, the kept primitives painted for the new view): the frame's time
// against an 8 ms budget. A live update: the time until the indicators show it (the run ended
// and its frame painted) against 100 ms, and the time the calling (interface) thread is held
// by the engine meanwhile (the request, the filing, the frame that shows it) against 4 ms; the
// same for a new bar, which moves the view by one bar (the main pane's overlays and every pane
// of its own).
// Frames are timed without the panes' own clearing. For the longest holds it prints what the
// interface thread did in them: its own work, waiting for a processor another thread took, or
// asleep. Run it as it is and under `taskset -c 0,1`;
// `indicators_bench live` measures the live chart only.
//
// `indicators_bench runs`: the processor time, all threads, that one live run costs (the newest
// candle changed, the run, its filing and the frame that shows it) for volume and RSI over
// 10,000 candles, as the chart's live stream runs them, and for the fourteen built-ins.
// `indicators_bench runs lanes`: the script side of those live runs of volume and RSI alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <array>
#include <sys/resource.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/system/FreedMemory.h"
#include "models/addin/ChartTimeMapping.h"
#include "models/addin/SubWindowSnapshot.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLane.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"
#include "services/indicators/BuiltInIndicators.h"

using namespace zt;

namespace {

constexpr int kVisible = 5000;
constexpr int kCandles = kVisible + 100;
constexpr int kRuns = 21;
constexpr double kFrameMs = 16.0;

class Mapping final : public ChartTimeMapping {
public:
    qint64 leftTime() const override { return 1'700'000'000'000; }
    double pixelToTimeRatio() const override { return 3'600'000.0 * kVisible / 1200.0; }
};

// A random walk of hourly-sized bars, newest first; the seed and the first open time tell the
// walks apart.
std::vector<CandleStick> makeCandles(int count, quint32 seed, qint64 firstOpen, qint64 barMs) {
    std::vector<CandleStick> oldestFirst;
    double price = 100;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xffff) / 65535.0;
    };
    for (int i = 0; i < count; ++i) {
        const double open = price, close = open * (1 + (next() - 0.5) * 0.02);
        oldestFirst.push_back({firstOpen + qint64(i) * barMs, false, open, close,
                               std::max(open, close) * (1 + next() * 0.005), std::min(open, close) * (1 - next() * 0.005),
                               1000 + next() * 500});
        price = close;
    }
    return {oldestFirst.rbegin(), oldestFirst.rend()};
}

// The processor time of the process, all threads: on a busy machine it moves less than the clock.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same scripts in Node.js: core script once, then per run the candles and every script.
const char* kNodeScript = R"JS(
let text = '';
process.stdin.on('data', (d) => { text += d; });
process.stdin.on('end', () => {
  const input = JSON.parse(text);
  let messages = 0;
  globalThis.sendMessage = (channel, payload) => {
    if (typeof payload === 'string') JSON.parse(payload); else JSON.parse(JSON.stringify(payload));
    messages++;
  };
  (0, eval)(input.core);
  const series = new Float64Array(input.series);
  const scripts = input.scripts.map((code) => new Function(code));
  const times = [];
  for (let r = 0; r < input.runs; r++) {
    const start = process.hrtime.bigint();
    for (const pane of input.panes) {
      globalThis.candles = Candle.fromSeries(series);
      for (const i of pane) scripts[i]();
    }
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  process.stdout.write(JSON.stringify({ median: times[Math.floor(times.length / 2)], messages }));
});
)JS";

// The processor time of the calling thread: what the interface thread itself spent, whatever
// the machine's load did to the clock.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What a stretch of the calling thread was made of: its own processor time, the time it was
// ready but waited for a processor (the kernel's schedstat), and what is left: asleep, waiting
// for a lock or for another thread. With its context switches, voluntary (it slept) and not
// (a thread took its processor), and the pages it faulted in.
struct Hold {
    double ms = 0, cpu = 0, runQueue = 0;
    long voluntary = 0, involuntary = 0, faults = 0;
    const char* what = "";

    double asleep() const { return std::max(0.0, ms - cpu - runQueue); }
};

class HoldMeter {
public:
    HoldMeter() { read(start_); }

    Hold end(const char* what) const {
        Sample now;
        read(now);
        Hold h;
        h.what = what;
        // For lining the holds up with a scheduler trace (`perf sched record -k CLOCK_MONOTONIC`).
        if (::getenv("ZT_HOLD_TIMES"))
            std::fprintf(stderr, "HOLD %s %.6f %.6f\n", what,
                         std::chrono::duration<double>(start_.clock.time_since_epoch()).count(),
                         std::chrono::duration<double>(now.clock.time_since_epoch()).count());
        h.ms = std::chrono::duration<double, std::milli>(now.clock - start_.clock).count();
        h.cpu = (now.runNs - start_.runNs) / 1e6;
        h.runQueue = (now.waitNs - start_.waitNs) / 1e6;
        h.voluntary = now.usage.ru_nvcsw - start_.usage.ru_nvcsw;
        h.involuntary = now.usage.ru_nivcsw - start_.usage.ru_nivcsw;
        h.faults = now.usage.ru_minflt - start_.usage.ru_minflt;
        return h;
    }

private:
    struct Sample {
        std::chrono::steady_clock::time_point clock;
        double runNs = 0, waitNs = 0;
        rusage usage{};
    };
    static void read(Sample& s) {
        s.clock = std::chrono::steady_clock::now();
        ::getrusage(RUSAGE_THREAD, &s.usage);
        // "/proc/thread-self/schedstat": processor time, time waiting on a run queue, slices.
        if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
            unsigned long long run = 0, wait = 0;
            if (std::fscanf(f, "%llu %llu", &run, &wait) == 2) {
                s.runNs = double(run);
                s.waitNs = double(wait);
            }
            std::fclose(f);
        }
    }
    Sample start_;
};

void printHold(const char* label, const Hold& h) {
    std::printf("    %s: %s %.2f ms = %.2f own processor time + %.2f waiting for a processor + %.2f asleep; "
                "%ld involuntary and %ld voluntary context switches, %ld minor faults\n",
                label, h.what, h.ms, h.cpu, h.runQueue, h.asleep(), h.involuntary, h.voluntary, h.faults);
}

// The live chart: a background engine, its panes and their images.
struct LiveChart {
    static constexpr int kLoaded = 20'000;
    static constexpr int kShown = 300;
    static constexpr double kBarMs = 3'600'000.0;
    static constexpr double kWidth = 1200;

    class Scroll final : public ChartTimeMapping {
    public:
        qint64 left = 0;
        qint64 leftTime() const override { return left; }
        double pixelToTimeRatio() const override { return kBarMs * kShown / kWidth; }
    };

    std::vector<CandleStick> candles;
    std::vector<std::optional<QString>> panes;
    std::shared_ptr<Scroll> scroll = std::make_shared<Scroll>();
    std::vector<SubWindowSnapshot> snapshots;
    std::vector<QImage> images;
    std::unique_ptr<IndicatorsEngine> engine;
    int finished = 0;
    qint64 newest = 0;  // index of the newest shown candle
    // What the chart's series tells of its candles: a live update of the newest one moves it.
    IndicatorsEngine::CandlesKey candlesKey;

    LiveChart(const std::vector<IndicatorPtr>& catalogue, std::vector<std::optional<QString>> paneKeys,
              int loaded = kLoaded)
        : panes(std::move(paneKeys)) {
        candles = makeCandles(loaded, 11, 1'600'000'000'000, qint64(kBarMs));
        IndicatorsEngine::Dependencies deps;
        deps.catalogue = [catalogue] { return catalogue; };
        deps.debugPrint = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
        deps.inBackground = true;
        deps.runFinished = [this] { ++finished; };
        engine = std::make_unique<IndicatorsEngine>(std::move(deps));
        IndicatorsContext context;
        for (const IndicatorPtr& i : catalogue)
            context.contexts.push_back(std::make_shared<IndicatorContext>(i->key, i->author, i->name, i->version));
        engine->initialize(context);
        snapshots.resize(panes.size());
        images.assign(panes.size(), QImage(int(kWidth) + 70, 300, QImage::Format_ARGB32_Premultiplied));
    }

    // The clock and the thread's processor time of the last frame's steps: the build, the
    // extremes, the paint.
    struct Step {
        double ms = 0, cpu = 0;
    };
    Step steps[3];

    // A build of every pane, as the chart does at a frame: its request, its extremes, its paint.
    // Returns the time spent in the engine (the panes' own clearing left out).
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        auto stepStart = start;
        double stepCpu = threadCpuMs();
        auto endStep = [&](Step& step) {
            const auto now = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            step = {std::chrono::duration<double, std::milli>(now - stepStart).count(), cpu - stepCpu};
            stepStart = now;
            stepCpu = cpu;
        };
        double clearing = 0;
        scroll->left = candles[size_t(newest + kShown - 1)].time;
        std::vector<IndicatorsEngine::PaneRun> runs;
        for (size_t p = 0; p < panes.size(); ++p) {
            SubWindowSnapshot& s = snapshots[p];
            s.indicatorKey = panes[p];
            s.controller = scroll;
            s.height = s.maxHeight = 300;
            s.width = kWidth;
            s.candleWidth = kWidth / kShown;
            runs.push_back({&s, panes[p], newest, newest + kShown});
        }
        candlesKey = {&candles, candlesKey.revision, candles.size(), candles.front().time, candles.back().time};
        engine->executePanes(runs, candles.size(), [this](size_t i) -> const CandleStick& { return candles[i]; }, candlesKey);
        endStep(steps[0]);
        for (size_t p = 0; p < panes.size(); ++p) {
            const auto& key = panes[p];
            double low = key ? std::numeric_limits<double>::infinity() : 1e9;
            double high = key ? -std::numeric_limits<double>::infinity() : -1e9;
            for (qint64 i = newest; i < newest + kShown && !key; ++i) {
                low = std::min(low, candles[size_t(i)].low);
                high = std::max(high, candles[size_t(i)].high);
            }
            std::tie(low, high) = engine->getExtremes(candles[size_t(newest + kShown - 1)].time,
                                                      candles[size_t(newest)].time, key, low, high);
            const double span = std::isfinite(high - low) && high > low ? high - low : 1;
            snapshots[p].low = low - span * 0.1;
            snapshots[p].pricePerPixel = span * 1.2 / snapshots[p].height;
        }
        endStep(steps[1]);
        std::vector<std::unique_ptr<QPainter>> painters;
        std::vector<IndicatorsEngine::PaneCanvas> canvases;
        const auto clearStart = std::chrono::steady_clock::now();
        for (size_t p = 0; p < panes.size(); ++p) {
            images[p].fill(Qt::black);
            painters.push_back(std::make_unique<QPainter>(&images[p]));
            canvases.push_back({painters.back().get(), &snapshots[p]});
        }
        clearing = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clearStart).count();
        stepStart = std::chrono::steady_clock::now();
        stepCpu = threadCpuMs();
        engine->drawPanes(canvases);
        painters.clear();
        endStep(steps[2]);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - clearing;
    }

    // Pumps events until a run has filed its primitives; the longest single event handling.
    double pumpUntilFinished(int count, Hold* longestHold = nullptr) {
        double longest = 0;
        QElapsedTimer limit;
        limit.start();
        while (finished < count && limit.elapsed() < 60'000) {
            const HoldMeter meter;
            QElapsedTimer one;
            one.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const double ms = one.nsecsElapsed() / 1e6;
            if (ms > longest && longestHold) *longestHold = meter.end("the filing");
            longest = std::max(longest, ms);
            if (finished < count) QThread::usleep(100);
        }
        return longest;
    }
};

double elapsedMs(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Live updates: the newest candle moves (a tick), or a new bar opens and the view moves by one bar
// (newBars). What the interface thread is held for by the request (the build the update asks
// for), by the filing of the results and by the frame that shows them; and the time from the
// update until that frame is painted.
void benchLiveUpdates(LiveChart& chart, bool newBars) {
    std::vector<double> shown, requests, requestCpu, filings, frames, frameCpu;
    std::vector<LiveChart::Step> requestSteps[3], frameSteps[3];
    std::vector<Hold> holds;  // each update's longest
    for (int update = 0; update < 15; ++update) {
        if (newBars) {
            CandleStick next = chart.candles.front();
            next.time += qint64(LiveChart::kBarMs);
            next.open = next.close;
            next.close *= 1.0002;
            chart.candles.insert(chart.candles.begin(), next);
            ++chart.candlesKey.revision.newerBars;
        } else {
            chart.candles[0].close *= 1.0002;
            ++chart.candlesKey.revision.newestBar;
        }
        const int target = chart.finished + 1;
        const auto start = std::chrono::steady_clock::now();
        const double requestStart = threadCpuMs();
        const HoldMeter requestMeter;
        requests.push_back(chart.frame());  // asks for the run, which starts once the frame is done
        const Hold request = requestMeter.end("the request");
        requestCpu.push_back(threadCpuMs() - requestStart);
        for (int s = 0; s < 3; ++s) requestSteps[s].push_back(chart.steps[s]);
        Hold filing;
        filings.push_back(chart.pumpUntilFinished(target, &filing));
        const double cpu = threadCpuMs();
        const HoldMeter frameMeter;
        frames.push_back(chart.frame());
        const Hold shownFrame = frameMeter.end("the frame that shows it");
        frameCpu.push_back(threadCpuMs() - cpu);
        holds.push_back(std::max({request, filing, shownFrame},
                                 [](const Hold& a, const Hold& b) { return a.ms < b.ms; }));
        for (int s = 0; s < 3; ++s) frameSteps[s].push_back(chart.steps[s]);
        shown.push_back(elapsedMs(start));
    }
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    const double longestBlock = std::max({worst(requests), worst(filings), worst(frames)});
    const double typicalBlock = std::max({median(requests), median(filings), median(frames)});
    const char* what = newBars ? "new bar" : "live update";
    std::printf("%s: shown after %.2f ms median, %.2f ms worst, ratio to 100 ms: %.2f (target <= 1)\n", what,
                median(shown), worst(shown), median(shown) / 100.0);
    std::printf("  interface thread held by the indicators: %.2f ms median, %.2f ms at most, ratio of the median to 4 ms: "
                "%.2f (target <= 1), of the most: %.2f\n",
                typicalBlock, longestBlock, typicalBlock / 4.0, longestBlock / 4.0);
    std::printf("    the request %.2f ms median (%.2f worst), the filing %.2f (%.2f), the frame that shows it %.2f (%.2f; "
                "%.2f ms of processor time)\n",
                median(requests), worst(requests), median(filings), worst(filings), median(frames), worst(frames),
                median(frameCpu));
    // The clock counts the time other processes took the processor too: the thread's own time.
    std::printf("    the interface thread's own processor time at most: the request %.2f ms, the frame %.2f ms\n",
                worst(requestCpu), worst(frameCpu));
    // Each step's median and worst clock time, and its worst processor time.
    auto printSteps = [&](const char* label, const std::vector<LiveChart::Step>* steps) {
        std::printf("    %s:", label);
        const char* names[3] = {"build", "extremes", "paint"};
        for (int s = 0; s < 3; ++s) {
            std::vector<double> ms, cpu;
            for (const LiveChart::Step& step : steps[s]) {
                ms.push_back(step.ms);
                cpu.push_back(step.cpu);
            }
            std::printf(" %s %.2f ms median (%.2f worst; %.2f ms processor time at most)%s", names[s], median(ms), worst(ms),
                        worst(cpu), s < 2 ? "," : "\n");
        }
    };
    printSteps("the request's steps", requestSteps);
    printSteps("the frame's steps", frameSteps);
    // What the interface thread did in its longest holds: worked, waited for a processor, or slept.
    // (A frame's hold here counts the panes' clearing too.)
    double mostWaiting = 0;
    int preempted = 0;
    for (const Hold& h : holds) {
        mostWaiting = std::max(mostWaiting, h.runQueue);
        preempted += h.involuntary > 0;
    }
    std::printf("    each update's longest hold: %.2f ms waiting for a processor at most; in %d of %zu, a thread took "
                "the interface thread's processor\n",
                mostWaiting, preempted, holds.size());
    std::sort(holds.begin(), holds.end(), [](const Hold& a, const Hold& b) { return a.ms > b.ms; });
    printHold("longest hold", holds[0]);
    printHold("next longest", holds[1]);
    printHold("median update's longest", holds[holds.size() / 2]);
}

void benchLiveChart(const std::vector<IndicatorPtr>& catalogue, const std::vector<std::optional<QString>>& panes) {
    LiveChart chart(catalogue, panes);
    chart.frame();
    chart.pumpUntilFinished(1);
    chart.frame();  // the first paint of the primitives

    // Scrolling by one bar, back then forth: no run, the kept primitives painted anew.
    std::vector<double> scrolls, scrollCpu;
    for (int step = 0; step < 40; ++step) {
        chart.newest += step < 20 ? 1 : -1;
        const double cpu = threadCpuMs();
        scrolls.push_back(chart.frame());
        scrollCpu.push_back(threadCpuMs() - cpu);
    }
    const bool ranWhileScrolling = chart.engine->running() || chart.finished != 1;
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };

    std::printf("live chart: 14 built-ins, %zu panes, %d loaded candles, %d shown, %d processor threads\n", panes.size(),
                LiveChart::kLoaded, LiveChart::kShown, QThread::idealThreadCount());
    std::printf("scroll by one bar: frame %.2f ms median (%.2f ms of the interface thread's processor time), %.2f ms "
                "worst, ratio to 8 ms: %.2f (target <= 1)%s\n",
                median(scrolls), median(scrollCpu), worst(scrolls), median(scrolls) / 8.0,
                ranWhileScrolling ? "  (scripts ran: a fault)" : "");
    benchLiveUpdates(chart, false);
    benchLiveUpdates(chart, true);
}

// The processor time of every thread of the process per live run: the newest candle moves, the
// run ends and its frame is painted; every `opening`th update opens a new bar instead.
void benchRunCost(const std::vector<IndicatorPtr>& indicators, int loaded, const char* what, int updates = 60) {
    std::vector<std::optional<QString>> panes = {std::nullopt};
    for (const IndicatorPtr& i : indicators)
        if (i->needOwnSpace) panes.push_back(i->key);
    LiveChart chart(indicators, panes, loaded);
    chart.frame();
    chart.pumpUntilFinished(1);
    chart.frame();
    const int kUpdates = updates;
    constexpr int kOpening = 20;
    const double start = processCpuMs();
    const double startThread = threadCpuMs();
    for (int update = 1; update <= kUpdates; ++update) {
        if (update % kOpening == 0) {
            CandleStick next = chart.candles.front();
            next.time += qint64(LiveChart::kBarMs);
            next.open = next.close;
            chart.candles.insert(chart.candles.begin(), next);
            ++chart.candlesKey.revision.newerBars;
        } else {
            chart.candles[0].close *= 1.0002;
            ++chart.candlesKey.revision.newestBar;
        }
        const int target = chart.finished + 1;
        chart.frame();
        chart.pumpUntilFinished(target);
        chart.frame();
    }
    const double all = (processCpuMs() - start) / kUpdates, own = (threadCpuMs() - startThread) / kUpdates;
    std::printf("live run of %s over %d candles: %.3f ms of processor time (the interface thread %.3f, the others "
                "%.3f)\n",
                what, loaded, all, own, all - own);
}

// The script side of live runs alone, on this thread: each indicator's lane runs over the
// candles of a live update (the newest candle moved; a new bar every `opening`th update), as the
// chart's live stream hands them over, and the last run's primitives are let go when the next
// ones come. Prints the thread's processor time per update, the lanes together.
void benchLaneRuns(const std::vector<IndicatorPtr>& indicators, int loaded, int updates, int opening) {
    std::vector<CandleStick> newestFirst = makeCandles(loaded, 11, 1'600'000'000'000, 60'000);
    auto valuesOf = [](const CandleStick& c) {
        return std::array<double, IndicatorCandles::kValues>{double(c.time), c.open, c.close, c.high, c.low,
                                                             c.volume.value_or(0.0)};
    };
    auto series = std::make_shared<std::vector<double>>();
    for (auto c = newestFirst.rbegin(); c != newestFirst.rend(); ++c)
        for (const double v : valuesOf(*c)) series->push_back(v);
    IndicatorCandlesPtr candles = std::make_shared<const IndicatorCandles>(series);
    CandleStick newest = newestFirst.front();
    const QString core = readResourceAsset(QString::fromLatin1(kIndicatorCoreScript)).value_or(QString());
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(5000);
    std::vector<std::unique_ptr<IndicatorLane>> lanes;
    for (const IndicatorPtr& i : indicators) lanes.push_back(std::make_unique<IndicatorLane>(i, limits, core));
    const Json view{{"leftTime", double(newest.time) - 60'000.0 * 300},
                    {"msPerPixel", 60'000.0 * 300 / 1850},
                    {"low", 0.0},
                    {"pricePerPixel", 1.0},
                    {"height", 300},
                    {"width", 1850},
                    {"candleWidth", 6.0}};
    std::vector<std::vector<IndicatorDrawingCommandPtr>> shown(lanes.size());
    auto runAll = [&] {
        for (size_t l = 0; l < lanes.size(); ++l) {
            const Indicator& indicator = *lanes[l]->indicator();
            lanes[l]->run({candles, view, QString(), indicator.code,
                           indicator.needOwnSpace ? std::optional<QString>(indicator.key) : std::nullopt, nullptr});
            shown[l] = lanes[l]->takeCommands();  // the last run's go
            for (const IndicatorLane::Report& r : lanes[l]->takeReports())
                std::fprintf(stderr, "%s\n", qPrintable(r.text));
        }
    };
    runAll();
    runAll();
    std::vector<double> perUpdate;
    const double start = threadCpuMs();
    for (int update = 1; update <= updates; ++update) {
        std::vector<double> tail;
        if (update % opening == 0) {
            for (const double v : valuesOf(newest)) tail.push_back(v);
            newest.time += 60'000;
            newest.open = newest.close;
        } else {
            newest.close *= update % 2 ? 1.0002 : 0.9999;
            newest.high = std::max(newest.high, newest.close);
            newest.low = std::min(newest.low, newest.close);
        }
        for (const double v : valuesOf(newest)) tail.push_back(v);
        const size_t kept = candles->size() - IndicatorCandles::kValues;  // the last newest is given again
        candles = std::make_shared<const IndicatorCandles>(candles, kept, std::move(tail));
        const double before = threadCpuMs();
        runAll();
        perUpdate.push_back(threadCpuMs() - before);
    }
    const double mean = (threadCpuMs() - start) / updates;
    std::printf("script side of a live run of %s over %d candles: %.3f ms of processor time per update (mean), "
                "%.3f ms median\n",
                qPrintable(indicators.size() == 2 ? QStringLiteral("volume and RSI") : QStringLiteral("the built-ins")),
                loaded, mean, median(perUpdate));
}

}  // namespace

int main(int argc, char** argv) {
    zt::keepFreedMemory();  // as the application does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<IndicatorPtr> catalogue;
    for (auto& i : makeBuiltInIndicators(readResourceAsset)) catalogue.push_back(i);
    IndicatorsEngine::Dependencies deps;
    deps.catalogue = [&catalogue] { return catalogue; };
    deps.debugPrint = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    IndicatorsEngine engine(std::move(deps));
    IndicatorsContext context;
    for (const IndicatorPtr& i : catalogue)
        context.contexts.push_back(std::make_shared<IndicatorContext>(i->key, i->author, i->name, i->version));
    engine.initialize(context);

    // The main pane and one pane per indicator with a space of its own.
    std::vector<std::optional<QString>> panes = {std::nullopt};
    for (const IndicatorPtr& i : catalogue)
        if (i->needOwnSpace) panes.push_back(i->key);
    if (argc > 1 && QByteArray(argv[1]) == "runs") {
        std::vector<IndicatorPtr> volumeAndRsi;
        for (const IndicatorPtr& i : catalogue)
            if (i->key == QLatin1String(IndicatorVolume::indicatorKey) || i->key == QLatin1String("b1861b27-cea4-4cd5-b3bc-0c440538a5d7"))
                volumeAndRsi.push_back(i);
        // `runs lanes N`: the script side alone, volume and RSI, over N updates, a new bar every 1,000th.
        if (argc > 2 && QByteArray(argv[2]) == "lanes") {
            benchLaneRuns(volumeAndRsi, 10'000, argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 3000, 1000);
            return 0;
        }
        // `runs two N`: volume and RSI alone, over N updates (for a profile of the live runs alone).
        benchRunCost(volumeAndRsi, 10'000, "volume and RSI", argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 60);
        if (argc < 3 || QByteArray(argv[2]) != "two") benchRunCost(catalogue, 20'000, "the 14 built-ins");
        return 0;
    }
    // `indicators_bench live`: the live chart only.
    if (argc > 1 && QByteArray(argv[1]) == "live") {
        benchLiveChart(catalogue, panes);
        return 0;
    }

    std::vector<CandleStick> candles = makeCandles(kCandles, 7, 1'700'000'000'000, 3'600'000);
    auto mapping = std::make_shared<Mapping>();
    // Each pane paints into an image of its own, as the chart's panes do.
    std::vector<QImage> images(panes.size(), QImage(1270, 400, QImage::Format_ARGB32_Premultiplied));
    double runMs = 0, paintMs = 0;
    auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    auto frame = [&] {
        candles[0].close *= 1.0001;  // a live tick: the loaded candles changed
        const auto runStart = std::chrono::steady_clock::now();
        std::vector<SubWindowSnapshot> snapshots(panes.size());
        std::vector<IndicatorsEngine::PaneRun> runs;
        for (size_t p = 0; p < panes.size(); ++p) {
            SubWindowSnapshot& s = snapshots[p];
            s.indicatorKey = panes[p];
            s.controller = mapping;
            s.height = s.maxHeight = 400;
            s.width = 1200;
            s.candleWidth = 1;
            runs.push_back({&s, panes[p], 0, kVisible - 1});
        }
        engine.executePanes(runs, candles.size(), [&candles](size_t i) -> const CandleStick& { return candles[i]; });
        for (size_t p = 0; p < panes.size(); ++p) {
            const auto& key = panes[p];
            auto [low, high] = engine.getExtremes(candles[kVisible - 1].time, key,
                                                  key ? std::numeric_limits<double>::infinity() : 50,
                                                  key ? -std::numeric_limits<double>::infinity() : 200);
            const double span = high - low;
            snapshots[p].low = low - span * 0.1;
            snapshots[p].pricePerPixel = (span * 1.2) / snapshots[p].height;
        }
        runMs += since(runStart);
        const auto paintStart = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<QPainter>> painters;
        std::vector<IndicatorsEngine::PaneCanvas> canvases;
        for (size_t p = 0; p < panes.size(); ++p) {
            painters.push_back(std::make_unique<QPainter>(&images[p]));
            canvases.push_back({painters.back().get(), &snapshots[p]});
        }
        engine.drawPanes(canvases);
        painters.clear();
        paintMs += since(paintStart);
    };
    frame();  // warm-up: the core script is loaded once per runtime
    runMs = paintMs = 0;
    std::vector<double> times, cpuTimes;
    for (int r = 0; r < kRuns; ++r) {
        for (QImage& image : images) image.fill(Qt::black);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuMs();
        frame();
        cpuTimes.push_back(processCpuMs() - cpuStart);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double ours = median(times);

    // The same candles, scripts and panes for Node.js.
    Json input{{"core", readResourceAsset(QString::fromLatin1(kIndicatorCoreScript)).value_or(QString()).toStdString()},
               {"runs", kRuns},
               {"series", Json::array()},
               {"scripts", Json::array()},
               {"panes", Json::array()}};
    for (int i = kCandles - 1; i >= 0; --i) {
        const CandleStick& c = candles[size_t(i)];
        for (double v : {double(c.time), c.open, c.close, c.high, c.low, c.volume.value_or(0.0)}) input["series"].push_back(v);
    }
    for (const IndicatorPtr& i : catalogue) input["scripts"].push_back(i->code.toStdString());
    for (const auto& key : panes) {
        Json pane = Json::array();
        for (size_t i = 0; i < catalogue.size(); ++i)
            if (key ? catalogue[i]->key == *key : !catalogue[i]->needOwnSpace) pane.push_back(i);
        input["panes"].push_back(pane);
    }
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-e"), QString::fromLatin1(kNodeScript)});
    double nodeMs = std::nan("");
    if (node.waitForStarted()) {
        node.write(QByteArray::fromStdString(input.dump()));
        node.closeWriteChannel();
        if (node.waitForFinished(120000)) {
            const Json out = Json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
            if (out.is_object()) nodeMs = out["median"].get<double>();
        }
    }

    std::printf("indicators: 14 built-ins, %zu panes, %d visible candles, %d processor threads\n", panes.size(), kVisible,
                QThread::idealThreadCount());
    std::printf("full recompute (run, extremes, paint): %.2f ms, ratio to a %.0f ms frame: %.2f (target <= 1)\n", ours,
                kFrameMs, ours / kFrameMs);
    std::printf("  processor time of the recompute, all threads: %.2f ms\n", median(cpuTimes));
    std::printf("  of which runs and extremes %.2f ms, paints %.2f ms (means)\n", runMs / kRuns, paintMs / kRuns);
    std::printf("same scripts in Node.js: %.2f ms, ratio ours / Node.js: %.2f\n", nodeMs, ours / nodeMs);

    benchLiveChart(catalogue, panes);
    return 0;
}
