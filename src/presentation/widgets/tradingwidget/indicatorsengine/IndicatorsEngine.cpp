#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"


#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <tuple>
#include <limits>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#endif

#include "core/concurrency/ParallelJobs.h"
#include "core/drawing/IconFonts.h"
#include "core/js_engine/JSFactory.h"
#include "core/log/LogService.h"
#include "core/math/NumberText.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/dynamic/PropertyValues.h"
#include "models/candles/CandleStickList.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommandKinds.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLayerPainter.h"

namespace zt {

namespace {

// A text as a JavaScript string literal: JSON with every character outside ASCII escaped, so
// that no character of it can end the literal or the line.
QString jsLiteral(const QString& text) {
    return QString::fromStdString(Json(text.toStdString()).dump(-1, ' ', true, Json::error_handler_t::replace));
}

// "0x" and eight lowercase hexadecimal digits: alpha, red, green, blue.
QString colorText(const Color& color) {
    auto channel = [](double v) { return QStringLiteral("%1").arg(int(v * 255) & 0xff, 2, 16, QLatin1Char('0')); };
    return QStringLiteral("0x") + channel(color.a) + channel(color.r) + channel(color.g) + channel(color.b);
}

template <typename T>
void put(std::vector<std::pair<QString, T>>& entries, const QString& name, T value) {
    for (auto& entry : entries) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    entries.emplace_back(name, std::move(value));
}

// Background scripts yield the processor to the interface thread and to painting: the calling
// thread takes a lower scheduling weight (a nice value; Qt's thread priorities do not change
// the weight of ordinary threads on Linux) and the batch policy, under which a thread that is
// woken never takes the processor from a running one: the interface thread that wakes a run
// is not held for a script's time slice. The threads serve scripts only, so it stays.
void lowerIndicatorScriptThread() {
#ifdef Q_OS_LINUX
    constexpr int kScriptNice = 5;
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    const auto thread = id_t(::syscall(SYS_gettid));
    const sched_param none{};
    ::sched_setscheduler(pid_t(thread), SCHED_BATCH, &none);  // keeps the nice value
    if (::getpriority(PRIO_PROCESS, thread) < kScriptNice) ::setpriority(PRIO_PROCESS, thread, kScriptNice);
#endif
}

// A pane's time mapping as it was at a paint, for painting it again on another thread.
class FrozenTimeMapping final : public ChartTimeMapping {
public:
    FrozenTimeMapping(qint64 left, double ratio) : left_(left), ratio_(ratio) {}
    qint64 leftTime() const override { return left_; }
    double pixelToTimeRatio() const override { return ratio_; }

private:
    qint64 left_;
    double ratio_;
};

// A hash of the primitives' identities, in order.
size_t indicatorCommandsFingerprint(const std::vector<IndicatorDrawingCommandPtr>& commands) {
    size_t fingerprint = 0;
    for (const IndicatorDrawingCommandPtr& command : commands)
        fingerprint = fingerprint * 1000003u ^ std::hash<const void*>{}(command.get());
    return fingerprint;
}

}  // namespace

// A script's time limit counts what the script itself used: a busy machine, or the lower weight
// of the scripts' threads, stretches a run's wall time without making the script any longer.
qint64 indicatorScriptThreadMs() {
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1'000'000;
}

JsSyncLimits indicatorScriptLimits() {
    JsSyncLimits limits;
    limits.timeLimit = std::chrono::milliseconds(1000);
    limits.clockMs = indicatorScriptThreadMs;
    limits.clockTrailsSteadyTime = true;
    limits.memoryLimit = 128u * 1024u * 1024u;
    return limits;
}

IndicatorsEngine::IndicatorsEngine(Dependencies dependencies)
    : deps_(std::move(dependencies)), receiver_(std::make_unique<QObject>()) {
    const AssetReader read = deps_.readAsset ? deps_.readAsset : AssetReader(readResourceAsset);
    if (auto text = read(QString::fromLatin1(kIndicatorCoreScript))) coreScript_ = *text;
    if (coreScript_.isEmpty()) print(QStringLiteral("The indicators' core script could not be read"));
    // The calling thread takes part in every batch.
    pool_.setMaxThreadCount(std::max(0, QThread::idealThreadCount() - 1));
    // The painting threads wait between a chart's frames rather than being made again for each.
    pool_.setExpiryTimeout(10 * 60 * 1000);
    scriptPool_->setMaxThreadCount(std::max(0, QThread::idealThreadCount() - 1));
    runner_->setMaxThreadCount(1);
    runLink_->engine = this;
    // One timer, owned by the receiver, whatever the number of runs that end meanwhile.
    leftoversTimer_ = new QTimer(receiver_.get());
    leftoversTimer_->setSingleShot(true);
    leftoversTimer_->setInterval(kLeftoversWaitMs);
    QObject::connect(leftoversTimer_, &QTimer::timeout, receiver_.get(), [this] {
        if (!running_) releaseLeftovers();
    });
    // Room for a script's own stack limit and the painting beside it, whatever the platform's default.
    const uint stack = uint(deps_.limits.maxStackSize + 8u * 1024u * 1024u);
    for (QThreadPool* pool : {&pool_, scriptPool_.get(), runner_.get()}) pool->setStackSize(stack);
    // Fonts are registered here, on this thread, before any paint needs them elsewhere.
    IconFonts::materialIconsFamily();
}

// The run in progress is interrupted: its scripts stop at their next step. It is waited for a
// moment only: one that does not end by then (a script in a loop of the script engine's own that
// heeds no interruption) is left to end on its own, its threads with it, and reaches nothing of
// the engine; closing a chart or the application never waits for a script.
IndicatorsEngine::~IndicatorsEngine() {
    cancelRun();
    {
        const std::lock_guard lock(runLink_->mutex);
        runLink_->engine = nullptr;
    }
    if (runner_->waitForDone(kRunEndWaitMs)) return;
    const std::lock_guard lock(runLink_->mutex);
    if (runLink_->running == 0) return;  // it has just ended
    runLink_->leftBehind.push_back(std::move(runner_));
    runLink_->leftBehind.push_back(std::move(scriptPool_));
}

void IndicatorsEngine::initialize(const IndicatorsContext& context) {
    indicatorsContext_ = context;
    std::vector<IndicatorPtr> chosen;
    const std::vector<IndicatorPtr> catalogue = deps_.catalogue ? deps_.catalogue() : std::vector<IndicatorPtr>{};
    for (const IndicatorContextPtr& placed : context.contexts) {
        if (!placed || !placed->isVisible) continue;
        const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const IndicatorPtr& i) { return i && i->key == placed->key; });
        if (found != catalogue.end()) chosen.push_back(*found);
    }
    std::vector<std::pair<const Indicator*, QString>> scripts;
    for (const IndicatorPtr& indicator : chosen) scripts.emplace_back(indicator.get(), indicator->code);
    if (scripts == scripts_ && chosen == activeIndicators_) {
        // The same scripts: only their property values may have changed.
        std::vector<QString> values = valueScripts();
        if (values == values_) return;
        values_ = std::move(values);
    } else {
        scripts_ = std::move(scripts);
        activeIndicators_ = std::move(chosen);
        std::vector<std::shared_ptr<IndicatorLane>> previous = std::move(lanes_);
        lanes_.clear();
        stopped_.clear();
        for (const IndicatorPtr& indicator : activeIndicators_) {
            // An indicator that stays keeps its runtime, and with it the candles it was given.
            const auto kept = std::find_if(previous.begin(), previous.end(),
                                           [&](const auto& lane) { return lane && lane->indicator() == indicator; });
            if (kept != previous.end())
                lanes_.push_back(std::move(*kept));
            else
                lanes_.push_back(std::make_shared<IndicatorLane>(indicator, deps_.limits, coreScript_));
            try {
                propertiesParser_.parse(*indicator, indicator->code);
            } catch (const ScriptTooLongError& e) {
                // Too long to run on the chart: it shows why instead.
                stopped_[indicator.get()] = QString::fromUtf8(e.what());
                print(QStringLiteral("%1: %2").arg(indicator->name, QString::fromUtf8(e.what())));
            } catch (const std::exception& e) {
                // The script still runs, each declaration giving its own default.
                print(QStringLiteral("%1: %2").arg(indicator->name, QString::fromUtf8(e.what())));
            }
        }
        values_ = valueScripts();
    }
    // The chart's indicators changed: what was stopped runs again, and what runs is out of date.
    for (auto it = stopped_.begin(); it != stopped_.end();) {
        const bool tooLong = it->first->code.size() > PropertiesParser::kMaxScriptLength;
        it = tooLong ? std::next(it) : stopped_.erase(it);
    }
    numberErrorsLogged_.clear();
    indicatorsChanged_ = true;
    cancelRun();
}

std::vector<QString> IndicatorsEngine::valueScripts() const {
    std::vector<QString> values;
    for (const IndicatorPtr& indicator : activeIndicators_) values.push_back(propertyValuesScript(*indicator));
    return values;
}

void IndicatorsEngine::executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                                         const CandleStickList& candles, qint64 from, qint64 to) {
    executePanes({PaneRun{&snapshot, indicatorKey, from, to}}, candles);
}

IndicatorsEngine::CandlesKey IndicatorsEngine::keyOf(const CandleStickList& candles) {
    CandlesKey key{&candles, candles.revision(), candles.length(), 0, 0};
    if (key.count > 0) {
        key.newestTime = candles[0].time;
        key.oldestTime = candles[key.count - 1].time;
    }
    return key;
}

void IndicatorsEngine::executePanes(const std::vector<PaneRun>& panes, const CandleStickList& candles) {
    executePanes(panes, candles.length(), [&candles](size_t i) -> const CandleStick& { return candles[i]; },
                 keyOf(candles));
}

void IndicatorsEngine::executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                                         size_t candleCount, const CandleAt& candleAt, qint64 from, qint64 to) {
    executePanes({PaneRun{&snapshot, indicatorKey, from, to}}, candleCount, candleAt);
}

void IndicatorsEngine::executePanes(const std::vector<PaneRun>& panes, size_t candleCount, const CandleAt& candleAt,
                                    const std::optional<CandlesKey>& key) {
    for (const PaneRun& pane : panes) keepPaneView(*pane.snapshot, pane.indicatorKey);
    request(candleCount, candleAt, key);
}

void IndicatorsEngine::keepPaneView(const SubWindowSnapshot& s, const std::optional<QString>& indicatorKey) {
    // A pane named after an indicator that draws over the price takes a run of its own.
    if (indicatorKey && !paneViews_.count(indicatorKey))
        for (const IndicatorPtr& indicator : activeIndicators_)
            if (!indicator->needOwnSpace && indicator->key == *indicatorKey) indicatorsChanged_ = true;
    paneViews_[indicatorKey] = Json{{"leftTime", s.leftTime()},
                                    {"msPerPixel", s.pixelToTimeRatio()},
                                    {"low", s.low},
                                    {"pricePerPixel", s.pricePerPixel},
                                    {"height", s.height},
                                    {"width", s.width},
                                    {"candleWidth", s.candleWidth}};
}

void IndicatorsEngine::request(size_t candleCount, const CandleAt& candleAt, const std::optional<CandlesKey>& key) {
    if (activeIndicators_.empty() || coreScript_.isEmpty()) {
        cancelRun();
        clearPrimitives();
        candles_.reset();
        candlesKey_.reset();
        return;
    }
    const std::optional<qint64> replayTime =
        deps_.replayCurrentTime ? deps_.replayCurrentTime() : std::optional<qint64>{};
    const bool sameSource = key && candlesKey_ == key && candlesReplayTime_ == replayTime;
    if (!indicatorsChanged_ && candles_ && sameSource) return;
    // A live bar reads only the bars that changed; the history is shared, never copied.
    // A tail read is the last candles with their newest given again: the same exactly when those are.
    IndicatorCandlesPtr candles = newestTail(candleCount, candleAt, key, replayTime);
    bool same = candles && candles->sameAs(candles_);
    if (!candles) {
        candles = std::make_shared<const IndicatorCandles>(loadedCandles(candleCount, candleAt, replayTime));
        same = candles_ && candles->size() == candles_->size() && *candles->series() == *candles_->series();
    }
    candlesKey_ = key;
    candlesReplayTime_ = replayTime;
    if (!indicatorsChanged_ && candles_ && same) return;
    candles_ = std::move(candles);
    indicatorsChanged_ = false;
    if (running_)
        runWanted_ = true;
    else
        start();
}

std::optional<QString> IndicatorsEngine::paneOf(const Indicator& indicator) {
    return indicator.needOwnSpace ? std::optional<QString>(indicator.key) : std::nullopt;
}

void IndicatorsEngine::start() {
    runWanted_ = false;
    ++runsStarted_;
    auto job = std::make_shared<Job>();
    for (size_t l = 0; l < lanes_.size(); ++l) {
        const std::shared_ptr<IndicatorLane>& lane = lanes_[l];
        const Indicator& indicator = *lane->indicator();
        if (stopped_.count(&indicator)) continue;
        // Its own pane, and a pane named after it that a stored layout may hold besides.
        std::vector<std::optional<QString>> panes{paneOf(indicator)};
        if (!indicator.needOwnSpace && paneViews_.count(indicator.key)) panes.emplace_back(indicator.key);
        for (const std::optional<QString>& pane : panes) {
            const auto view = paneViews_.find(pane);
            job->entries.push_back({lane,
                                    IndicatorLane::Run{nullptr, view != paneViews_.end() ? view->second : Json::object(),
                                                       values_[l], indicator.code, pane, job->cancel},
                                    {}});
        }
    }
    // One job per lane, its panes in turn; the longest first, as the last runs went, so that
    // none is left to start last.
    std::vector<std::vector<Job::Entry*>> byLane;
    for (Job::Entry& entry : job->entries) {
        auto same = std::find_if(byLane.begin(), byLane.end(), [&](const auto& l) { return l.front()->lane == entry.lane; });
        if (same == byLane.end())
            byLane.push_back({&entry});
        else
            same->push_back(&entry);
    }
    std::stable_sort(byLane.begin(), byLane.end(),
                     [](const auto& a, const auto& b) { return a.front()->lane->runCost() > b.front()->lane->runCost(); });
    // Lanes that never ran have no cost yet: the first run goes side by side.
    double lastCost = 0;
    bool known = true;
    for (const std::vector<Job::Entry*>& entries : byLane) {
        const IndicatorLane& lane = *entries.front()->lane;
        known = known && lane.runCost() > 0;
        lastCost += lane.runCost() + lane.paintCost();
    }
    job->inTurn = known && lastCost < kInTurnRunMs;
    std::vector<std::function<void()>> scripts;
    const bool background = deps_.inBackground;
    for (std::vector<Job::Entry*>& entries : byLane) {
        scripts.push_back([entries = std::move(entries), background] {
            if (background) lowerIndicatorScriptThread();
            for (Job::Entry* entry : entries) {
                IndicatorLane& lane = *entry->lane;
                lane.run(entry->run);
                if (lane.cancelled()) return;
                entry->outcome = {lane.takeCommands(), lane.takeReports(), lane.drawnFingerprint(), true,
                                  lane.limitExceeded(), lane.stopReason()};
                if (lane.limitExceeded()) return;  // it runs no more
            }
        });
    }
    job->candles = candles_;
    running_ = job;
    for (Job::Entry& entry : job->entries) entry.run.candles = job->candles;
    if (!deps_.inBackground) {
        runInParallel(*scriptPool_, std::move(scripts));
        finish(job);
        return;
    }
    // The run's threads are woken once the frame that asks for it is back in the event loop:
    // woken at once, they take every processor while that frame still paints, and one that
    // shares the interface thread's processor holds it for a whole time slice.
    QMetaObject::invokeMethod(
        receiver_.get(), [this, job, scripts = std::move(scripts)]() mutable { launch(std::move(job), std::move(scripts)); },
        Qt::QueuedConnection);
}

// Wakes a background run's threads: the scripts, then the extremes and the layers the frames
// since the request asked for.
void IndicatorsEngine::launch(std::shared_ptr<Job> job, std::vector<std::function<void()>> scripts) {
    if (job->cancel->load()) {
        finish(std::move(job));
        return;
    }
    interfaceProcessor_->note();
    job->prepaints = prepaintsToMake();
    job->extremesWindows = extremesWindows_;
    // A small run takes one thread, which lets go of what the last runs left once it has handed
    // the run over; else the first thread that has no script left to run does.
    QThreadPool* pool = job->inTurn ? nullptr : scriptPool_.get();
    std::vector<std::shared_ptr<void>> leftovers = std::exchange(leftovers_, {});
    if (pool) scripts.push_back([leftovers = std::exchange(leftovers, {})]() mutable { leftovers.clear(); });
    std::optional<Workers> helpers;
    if (pool) helpers = offInterface(*pool);
    auto run = [link = runLink_, job, pool, helpers = std::move(helpers), scripts = std::move(scripts),
                leftovers = std::move(leftovers), processor = interfaceProcessor_]() mutable {
        processor->keepOff();
        if (helpers) {
            runInParallel(*helpers, std::move(scripts));
        } else {
            for (const std::function<void()>& script : scripts) script();
            scripts.clear();
        }
        endRun(*link, std::move(job), pool);
        leftovers.clear();
    };
    {
        const std::lock_guard lock(runLink_->mutex);
        ++runLink_->running;
    }
    runner_->start(std::move(run));
}

// On the run's thread once its scripts have ended: the extremes and the layers, then the run is
// handed to the engine's thread; the engine cannot go meanwhile. An engine gone leaves nothing to
// do but let go of the threads it left behind, on the application's thread: a pool waits for its
// threads as it goes.
void IndicatorsEngine::endRun(RunLink& link, std::shared_ptr<Job> job, QThreadPool* pool) {
    std::unique_lock lock(link.mutex);
    --link.running;
    IndicatorsEngine* engine = link.engine;
    if (!engine) {
        if (link.running > 0 || link.leftBehind.empty()) return;
        // Owned by nothing on this thread, whichever ends first: this call or their deletion.
        auto* pools = new std::vector<std::unique_ptr<QThreadPool>>(std::move(link.leftBehind));
        link.leftBehind.clear();
        lock.unlock();
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [pools] { delete pools; }, Qt::QueuedConnection);
        return;  // without an application they are kept: no thread to let go of them from
    }
    if (!job->cancel->load()) {
        warmExtremes(*job);
        engine->prepaint(*job, pool);
    }
    // The receiver goes with the engine, and with it this call when it comes too late.
    QMetaObject::invokeMethod(
        engine->receiver_.get(), [engine, job = std::move(job)]() mutable { engine->finish(std::move(job)); },
        Qt::QueuedConnection);
}

void IndicatorsEngine::finish(std::shared_ptr<Job> job) {
    if (running_ == job) running_.reset();
    const bool cancelled = job->cancel->load();
    std::vector<IndicatorDrawingCommandPtr> retired;
    if (!cancelled) apply(*job, retired);
    for (Prepaint& p : job->prepaints) p.shown = QImage();  // the next runs paint into it
    // What the run left and the primitives it replaced are let go of off this thread, in one go.
    leftovers_.push_back(std::make_shared<std::vector<IndicatorDrawingCommandPtr>>(std::move(retired)));
    leftovers_.push_back(std::move(job));
    if (deps_.inBackground) {
        // By the next run's threads, rather than by a thread woken now beside the frame that
        // shows this run; a chart that gets no new run lets go of them a little later.
        if (!leftoversTimer_->isActive()) leftoversTimer_->start();
    } else {
        releaseLeftovers();
    }
    if (runWanted_ && !running_) start();
    if (!cancelled && deps_.inBackground && deps_.runFinished) deps_.runFinished();
}

void IndicatorsEngine::releaseLeftovers() {
    if (leftovers_.empty()) return;
    scriptPool_->start([leftovers = std::exchange(leftovers_, {})]() mutable { leftovers.clear(); });
}

// On the run's thread: the new primitives' extremes over the times each pane last asked for,
// which the frame that shows them asks for again.
void IndicatorsEngine::warmExtremes(Job& job) {
    for (Job::Entry& entry : job.entries) {
        const auto window = job.extremesWindows.find(entry.run.paneKey);
        if (!entry.outcome.ran || window == job.extremesWindows.end()) continue;
        for (const IndicatorDrawingCommandPtr& command : entry.outcome.commands)
            command->getExtremes(window->second.first, window->second.second);
    }
}

// The kept layers, to be painted with the run's primitives as they were last painted.
std::vector<IndicatorsEngine::Prepaint> IndicatorsEngine::prepaintsToMake() {
    std::vector<Prepaint> prepaints;
    for (auto& [pane, layer] : paneLayers_)
        if (layer.painted) {
            std::optional<size_t> keptRuns;
            if (const auto kept = paneSignatures_.find(pane); kept != paneSignatures_.end()) keptRuns = kept->second.runs;
            Prepaint& p = prepaints.emplace_back();
            p.pane = pane;
            p.key = layer.key;
            p.clip = layer.clip;
            p.image = std::exchange(layer.spare, {});
            p.keptRuns = keptRuns;
            p.shown = layer.image;  // shared, never written by the run
            p.shownCommands = layer.shownCommands;
            p.spareDiffers = layer.spareDiffers;
        }
    return prepaints;
}

namespace {
QRect differingPixelsBounds(const QImage& a, const QImage& b, std::optional<QRect> within = std::nullopt,
                            QPoint bOrigin = QPoint());
void copyLayerPixels(const QImage& from, const QRect& area, QImage& to, QPoint shift = QPoint());
// The image of that size whose pixels are the store's from column `offset` on.
QImage storeWindow(const std::shared_ptr<QImage>& store, int offset, QSize size, qreal ratio);

// The run's primitives painted, antialiased, with the painter as the layer set it up, which
// then ends; the rows their paint may have touched.
std::optional<std::pair<int, int>> paintLayerCommands(IndicatorLayerPainter& layerPainter,
                                                      std::span<const IndicatorDrawingCommandPtr> commands,
                                                      const SubWindowSnapshot& snapshot, QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    IndicatorLayerPainter::Canvas canvas{&painter, &snapshot, {{commands, 0, 0}}};
    layerPainter.paintInTurn(canvas);
    const std::optional<std::pair<int, int>> rows = IndicatorLayerClearing::rowsOf(commands, snapshot, painter);
    painter.end();
    return rows;
}
}  // namespace

// On the run's thread, once the scripts ended: each kept layer painted with what the run drew
// for its pane, as the engine's thread would paint it there.
void IndicatorsEngine::prepaint(Job& job, QThreadPool* pool) {
    std::vector<std::function<void()>> paints;
    for (Prepaint& p : job.prepaints) {
        if (p.keptRuns && *p.keptRuns == runsSignature(job, p.pane)) continue;  // the pane keeps its primitives
        bool stopped = false;
        for (const Job::Entry& entry : job.entries) {
            if (entry.run.paneKey != p.pane || !entry.outcome.ran) continue;
            stopped = stopped || entry.outcome.limitExceeded;
            p.commands.insert(p.commands.end(), entry.outcome.commands.begin(), entry.outcome.commands.end());
        }
        if (stopped || p.commands.empty()) continue;  // its notice or its emptiness is painted as usual
        paints.push_back([this, &p] {
            const PaneLayerKey& key = p.key;
            SubWindowSnapshot snapshot;
            snapshot.controller = std::make_shared<FrozenTimeMapping>(key.mapping.leftTime, key.mapping.msPerPixel);
            snapshot.low = key.mapping.low;
            snapshot.pricePerPixel = key.mapping.pricePerPixel;
            snapshot.height = key.mapping.height;
            snapshot.width = key.mapping.width;
            snapshot.candleWidth = key.candleWidth;
            snapshot.maxHeight = key.maxHeight;
            snapshot.indicatorKey = p.pane;
            if (!paintChangedColumns(p, snapshot)) paintWhole(p, snapshot);
        });
    }
    if (pool) {
        runInParallel(offInterface(*pool), std::move(paints));
        return;
    }
    for (const std::function<void()>& paint : paints) paint();
}

// The kept layer's image cleared and painted whole with the run's primitives.
void IndicatorsEngine::paintWhole(Prepaint& p, const SubWindowSnapshot& snapshot) {
    const PaneLayerKey& key = p.key;
    // The memory of an earlier image is written again rather than taken afresh.
    if (p.image.size() != key.size || p.image.format() != QImage::Format_ARGB32_Premultiplied)
        p.image = QImage(key.size, QImage::Format_ARGB32_Premultiplied);
    p.image.setDevicePixelRatio(key.ratio);
    // Only the rows its last paint here touched, when it is as that paint left it.
    layerClearing_.clear(p.image);
    QPainter painter(&p.image);
    painter.setRenderHints(QPainter::RenderHints(key.hints));
    painter.setTransform(key.transform);
    if (p.clip) painter.setClipPath(*p.clip);
    const std::optional<std::pair<int, int>> rows = paintLayerCommands(layerPainter_, p.commands, snapshot, painter);
    layerClearing_.painted(p.image, rows);
    p.painted = true;
    if (p.shown.size() == p.image.size() && p.shown.format() == p.image.format())
        p.shownChange = differingPixelsBounds(p.shown, p.image);
}

// The pixel columns of the kept layer where the run's primitives paint otherwise than those the
// shown picture was painted with, for the same view; empty when nowhere, none when not told or
// when they are so many that painting whole costs no more.
std::optional<QRect> IndicatorsEngine::changedColumns(const Prepaint& p, const SubWindowSnapshot& snapshot) {
    if (!p.shownCommands || p.shownCommands->size() != p.commands.size()) return std::nullopt;
    IndicatorColumns span;
    for (size_t i = 0; i < p.commands.size(); ++i) {
        const IndicatorDrawingCommand& now = *p.commands[i];
        const IndicatorDrawingCommand& was = *(*p.shownCommands)[i];
        if (now.indicatorKey != was.indicatorKey || now.ownSpace != was.ownSpace) return std::nullopt;
        const std::optional<IndicatorColumns> changed = now.columnsChangedSince(was, snapshot);
        if (!changed) return std::nullopt;
        span.add(*changed);
    }
    const QRect image(QPoint(0, 0), p.key.size);
    if (span.empty() || !(span.right >= 0) || !(span.left < image.width())) return QRect();
    // A column more on each side for rounding.
    const int left = int(std::max(-1.0, std::floor(span.left) - 1));
    const int right = int(std::min(double(image.width()), std::ceil(span.right) + 1));
    const QRect columns = QRect(QPoint(left, 0), QPoint(right, image.height() - 1)) & image;
    if (columns.width() * 2 > image.width()) return std::nullopt;
    return columns;
}

// The run's primitives painted only where they changed, into a strip of the pane's height laid
// into the shown picture once the run is filed: the strip is clipped a few columns wider than
// those and the extra columns are taken back from the shown picture, so every pixel kept lies away
// from the clip's edges, where the painter's clipping could make it differ from a whole paint's.
// False, touching nothing, when the view, the images or the primitives do not allow it.
bool IndicatorsEngine::paintChangedColumns(Prepaint& p, const SubWindowSnapshot& snapshot) {
    constexpr QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    const PaneLayerKey& key = p.key;
    if (key.ratio != 1 || !key.transform.isIdentity() || p.shown.size() != key.size || p.shown.format() != format ||
        p.shown.devicePixelRatio() != 1)
        return false;
    const std::optional<QRect> columns = changedColumns(p, snapshot);
    if (!columns) return false;
    std::optional<std::pair<int, int>> rows = layerClearing_.touched(p.shown);
    p.stripArea = QRect();
    p.shownChange = QRect();
    if (!columns->isEmpty()) {
        const QRect painted = columns->adjusted(-kClipGuard, 0, kClipGuard, 0) & p.shown.rect();
        p.strip = QImage(painted.size(), format);
        p.strip.fill(Qt::transparent);
        QPainter painter(&p.strip);
        painter.setRenderHints(QPainter::RenderHints(key.hints));
        // Whole pixels over: every primitive lands on the strip's pixels as on the picture's.
        painter.translate(-painted.left(), 0);
        if (p.clip) {
            painter.setClipPath(*p.clip);
            painter.setClipRect(painted, Qt::IntersectClip);
        } else {
            painter.setClipRect(painted);
        }
        const std::optional<std::pair<int, int>> own = paintLayerCommands(layerPainter_, p.commands, snapshot, painter);
        rows = rows && own ? std::optional(std::pair(std::min(rows->first, own->first), std::max(rows->second, own->second)))
                           : std::nullopt;
        const QPoint origin = painted.topLeft();
        auto keepShown = [&](const QRect& area) { copyLayerPixels(p.shown, area & painted, p.strip, -origin); };
        keepShown(QRect(painted.topLeft(), QPoint(columns->left() - 1, painted.bottom())));
        keepShown(QRect(QPoint(columns->right() + 1, painted.top()), painted.bottomRight()));
        p.stripArea = painted;
        p.shownChange = differingPixelsBounds(p.shown, p.strip, *columns, origin);
    }
    p.rows = rows;
    p.painted = true;
    p.columnsOnly = true;
    return true;
}

namespace {

// The bounds of the pixels that differ between two images of the same format, within the area
// when given, in the first one's pixels: the second one's pixel (x, y) lies at (x, y) + bOrigin
// in the first. A row is looked into only where it may widen the bounds.
QRect differingPixelsBounds(const QImage& a, const QImage& b, std::optional<QRect> within, QPoint bOrigin) {
    const size_t pixelBytes = size_t(a.depth() / 8);
    const QRect area = (within ? *within & a.rect() : a.rect()) & b.rect().translated(bOrigin);
    if (area.isEmpty()) return {};
    const int begin = area.left(), end = area.right() + 1;
    const std::ptrdiff_t shift = std::ptrdiff_t(bOrigin.x()) * std::ptrdiff_t(pixelBytes);
    auto differ = [pixelBytes, shift](const uchar* ra, const uchar* rb, int from, int to) {  // pixels [from, to)
        return from < to && std::memcmp(ra + size_t(from) * pixelBytes, rb + (std::ptrdiff_t(from) * std::ptrdiff_t(pixelBytes) - shift),
                                        size_t(to - from) * pixelBytes) != 0;
    };
    int top = -1, bottom = -1, left = end, right = begin - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y - bOrigin.y());
        if (!differ(ra, rb, begin, end)) continue;
        if (top < 0) top = y;
        bottom = y;
        if (differ(ra, rb, begin, left)) {
            int first = begin;
            while (!differ(ra, rb, first, first + 1)) ++first;
            left = first;
        }
        if (differ(ra, rb, right + 1, end)) {
            int last = end - 1;
            while (!differ(ra, rb, last, last + 1)) --last;
            right = last;
        }
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage storeWindow(const std::shared_ptr<QImage>& store, int offset, QSize size, qreal ratio) {
    // The window keeps its store for as long as it or a copy of it lives, on whatever thread.
    auto* kept = new std::shared_ptr<QImage>(store);
    QImage window(store->bits() + qsizetype(offset) * (store->depth() / 8), size.width(), size.height(),
                  store->bytesPerLine(), store->format(),
                  [](void* info) { delete static_cast<std::shared_ptr<QImage>*>(info); }, kept);
    window.setDevicePixelRatio(ratio);
    return window;
}

// Copies the area's pixels of one image into another of the same format, moved by the shift.
void copyLayerPixels(const QImage& from, const QRect& area, QImage& to, QPoint shift) {
    const QRect within = area & from.rect() & to.rect().translated(-shift);
    if (within.isEmpty()) return;
    const size_t pixelBytes = size_t(from.depth() / 8);
    const size_t bytes = size_t(within.width()) * pixelBytes, offset = size_t(within.left()) * pixelBytes;
    const size_t toOffset = size_t(within.left() + shift.x()) * pixelBytes;
    for (int y = within.top(); y <= within.bottom(); ++y)
        std::memcpy(to.scanLine(y + shift.y()) + toOffset, from.constScanLine(y) + offset, bytes);
}

}  // namespace

// Whether a run's layer was painted for the view a kept layer shows, whatever primitives each holds.
bool IndicatorsEngine::sameLayerView(const PaneLayerKey& run, const PaneLayerKey& kept) {
    PaneLayerKey view = run;
    view.generation = kept.generation;
    view.count = kept.count;
    view.fingerprint = kept.fingerprint;
    return view == kept;
}

// The layers painted on the run's thread are kept where the pane holds just what they painted.
void IndicatorsEngine::keepPrepaints(Job& job) {
    for (Prepaint& p : job.prepaints) {
        if (p.painted) ++(p.columnsOnly ? layerPaints_.columns : layerPaints_.whole);
        if (p.painted && p.columnsOnly) {
            keepColumns(p, std::exchange(p.shown, {}));
            continue;
        }
        // The shown picture is let go of here: the next run paints into it once it is spare.
        const QImage shown = std::exchange(p.shown, {});
        const auto found = drawingCommands_.find(p.pane);
        const auto existing = paneLayers_.find(p.pane);
        // Whether the layer still shows the picture the run was given, for the run's view: the
        // run's image then differs from it just where the run found.
        bool sameView = false, sameShown = false;
        if (existing != paneLayers_.end()) {
            const PaneLayer& layer = existing->second;
            sameView = sameLayerView(p.key, layer.key) && layer.image.size() == p.image.size() && layer.image.format() == p.image.format();
            sameShown = sameView && !shown.isNull() && shown.cacheKey() == layer.image.cacheKey();
        }
        const std::optional<QRect> imageDiffers = p.painted ? p.shownChange : p.spareDiffers;
        if (!p.painted || found == drawingCommands_.end() || found->second != p.commands) {
            // Its memory waits for the next run.
            if (existing != paneLayers_.end() && existing->second.spare.isNull()) {
                existing->second.spare = std::move(p.image);
                existing->second.spareDiffers = sameShown ? imageDiffers : std::nullopt;
            }
            continue;
        }
        PaneLayer& layer = paneLayers_[p.pane];
        // What the run changed of the picture the layer last showed, for the same view.
        if (layer.changed && sameView)
            layer.changed = *layer.changed | (sameShown && imageDiffers ? *imageDiffers : differingPixelsBounds(layer.image, p.image));
        else
            layer.changed.reset();
        layer.spareDiffers = sameShown ? imageDiffers : std::nullopt;
        showRunCommands(layer, p, found->second);
        layer.spare = std::exchange(layer.image, std::move(p.image));
        layer.clip = std::move(p.clip);
        layer.painted = true;
    }
}

// A run's changed columns laid into the pane's picture, when it still shows the one they were
// painted over and the run's primitives are filed; the earlier image goes back as it was.
void IndicatorsEngine::keepColumns(Prepaint& p, QImage shownAtStart) {
    const auto existing = paneLayers_.find(p.pane);
    if (existing == paneLayers_.end()) return;
    PaneLayer& layer = existing->second;
    const bool sameShown = layer.painted && sameLayerView(p.key, layer.key) && !shownAtStart.isNull() &&
                           shownAtStart.cacheKey() == layer.image.cacheKey();
    shownAtStart = QImage();  // the picture is written in place below, not copied
    const auto found = drawingCommands_.find(p.pane);
    const bool filed = found != drawingCommands_.end() && found->second == p.commands;
    const bool lay = sameShown && filed;
    if (layer.spare.isNull()) {
        layer.spare = std::move(p.image);
        layer.spareDiffers = sameShown && p.spareDiffers
                                 ? std::optional(lay ? *p.spareDiffers | *p.shownChange : *p.spareDiffers)
                                 : std::nullopt;
    }
    if (!lay) return;  // the pane shows another picture by now, painted anew when shown
    if (!p.stripArea.isEmpty()) {
        copyLayerPixels(p.strip, p.strip.rect(), layer.image, p.stripArea.topLeft());
        layerClearing_.painted(layer.image, p.rows);
    }
    if (layer.changed) layer.changed = *layer.changed | *p.shownChange;
    showRunCommands(layer, p, found->second);
}

// The layer now shows the run's primitives, filed as `filed`, painted for the run's view.
void IndicatorsEngine::showRunCommands(PaneLayer& layer, Prepaint& p, const std::vector<IndicatorDrawingCommandPtr>& filed) {
    // Taken rather than copied: the pane may hold many; the list it replaces goes with the run.
    p.shownCommands = std::exchange(layer.shownCommands,
                                    std::make_shared<const std::vector<IndicatorDrawingCommandPtr>>(std::move(p.commands)));
    layer.key = p.key;
    layer.key.generation = primitivesRevision(p.pane);
    layer.key.count = filed.size();
    layer.key.fingerprint = indicatorCommandsFingerprint(filed);
}

// Files the run's primitives in place of the earlier ones, which go to `retired`. A pane whose
// runs drew just what they drew last time keeps its primitives (and its pictures).
void IndicatorsEngine::apply(Job& job, std::vector<IndicatorDrawingCommandPtr>& retired) {
    std::set<std::optional<QString>> panes;
    for (const Job::Entry& entry : job.entries) {
        if (entry.outcome.ran) passOn(*entry.lane, entry.outcome);
        panes.insert(entry.run.paneKey);
    }
    for (const auto& [indicator, why] : stopped_) panes.insert(paneOf(*indicator));
    std::set<std::optional<QString>> changed;
    std::map<std::optional<QString>, PaneSignature> signatures;
    for (const std::optional<QString>& pane : panes) {
        const PaneSignature signature{runsSignature(job, pane), noticesSignature(pane)};
        const auto kept = paneSignatures_.find(pane);
        if (kept == paneSignatures_.end() || !(kept->second == signature)) changed.insert(pane);
        signatures.emplace(pane, signature);
    }
    for (const auto& [pane, commands] : drawingCommands_)
        if (!panes.count(pane) && !commands.empty()) changed.insert(pane);
    clearPanes(changed, retired);
    // What the runs drew again for the panes that keep theirs goes too.
    for (Job::Entry& entry : job.entries) {
        if (!entry.outcome.ran) continue;
        if (changed.count(entry.run.paneKey))
            file(entry.run.paneKey, entry.lane, entry.outcome);
        else
            std::move(entry.outcome.commands.begin(), entry.outcome.commands.end(), std::back_inserter(retired));
        entry.outcome.commands.clear();
    }
    for (const std::optional<QString>& pane : panes)
        if (changed.count(pane)) fileNotices(pane);
    paneSignatures_ = std::move(signatures);
    keepPrepaints(job);
}

size_t IndicatorsEngine::runsSignature(const Job& job, const std::optional<QString>& pane) {
    size_t seed = 0;
    auto mix = [&seed](size_t h) { seed ^= h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    for (const Job::Entry& entry : job.entries) {
        if (entry.run.paneKey != pane) continue;
        const Job::Outcome& o = entry.outcome;
        mix(std::hash<const void*>{}(entry.lane.get()));
        mix(size_t(o.ran) | size_t(o.limitExceeded) << 1);
        mix(o.fingerprint);
        mix(o.commands.size());
    }
    return seed;
}

size_t IndicatorsEngine::noticesSignature(const std::optional<QString>& pane) const {
    size_t seed = 0;
    for (const std::shared_ptr<IndicatorLane>& lane : lanes_) {
        const Indicator& indicator = *lane->indicator();
        const auto stopped = stopped_.find(&indicator);
        if (stopped == stopped_.end() || !belongs(indicator, pane)) continue;
        seed = seed * 1000003u ^ std::hash<const void*>{}(&indicator) ^ std::hash<QString>{}(stopped->second);
    }
    return seed;
}

void IndicatorsEngine::touch(const std::optional<QString>& pane) { paneRevisions_[pane] = ++primitivesGeneration_; }

quint64 IndicatorsEngine::primitivesRevision(const std::optional<QString>& indicatorKey) const {
    const auto found = paneRevisions_.find(indicatorKey);
    return found == paneRevisions_.end() ? 0 : found->second;
}

void IndicatorsEngine::clearPrimitives() {
    std::set<std::optional<QString>> panes;
    for (const auto& [key, commands] : drawingCommands_) panes.insert(key);
    clearPanes(panes);
    paneSignatures_.clear();
}

void IndicatorsEngine::clearPanes(const std::set<std::optional<QString>>& panes) {
    auto retired = std::make_shared<std::vector<IndicatorDrawingCommandPtr>>();
    clearPanes(panes, *retired);
    if (!retired->empty()) scriptPool_->start([retired] { retired->clear(); });
}

void IndicatorsEngine::clearPanes(const std::set<std::optional<QString>>& panes,
                                  std::vector<IndicatorDrawingCommandPtr>& retired) {
    for (const std::optional<QString>& pane : panes) {
        touch(pane);
        segments_.erase(pane);
        const auto found = drawingCommands_.find(pane);
        if (found == drawingCommands_.end()) continue;
        std::move(found->second.begin(), found->second.end(), std::back_inserter(retired));
        found->second.clear();
    }
}

void IndicatorsEngine::cancelRun() {
    if (running_) running_->cancel->store(true);
}

bool IndicatorsEngine::belongs(const Indicator& indicator, const std::optional<QString>& paneKey) {
    return paneKey ? indicator.key == *paneKey : !indicator.needOwnSpace;
}

// The error of every stopped indicator of the pane, one line each at the pane's top left.
void IndicatorsEngine::fileNotices(const std::optional<QString>& indicatorKey) {
    std::vector<IndicatorDrawingCommandPtr>& commands = drawingCommands_[indicatorKey];
    int line = 0;
    for (const std::shared_ptr<IndicatorLane>& lane : lanes_) {
        const Indicator& indicator = *lane->indicator();
        const auto stopped = stopped_.find(&indicator);
        if (stopped == stopped_.end() || !belongs(indicator, indicatorKey)) continue;
        auto notice = std::make_shared<IndicatorDrawingCommandNotice>();
        notice->text = QStringLiteral("%1: %2").arg(indicator.name, stopped->second);
        notice->line = line++;
        notice->indicatorKey = indicatorKey;
        notice->ownSpace = indicator.needOwnSpace;
        commands.push_back(std::move(notice));
    }
}

CandleSeries IndicatorsEngine::loadedCandles(size_t candleCount, const CandleAt& candleAt,
                                             std::optional<qint64> replayTime) const {
    auto series = std::make_shared<std::vector<double>>();
    series->resize(candleCount * 6);
    size_t at = 0;
    for (size_t i = candleCount; i-- > 0;) {
        const CandleStick& c = candleAt(i);
        if (c.isFiller || (replayTime && c.time > *replayTime)) continue;
        for (const double v : {double(c.time), c.open, c.close, c.high, c.low, c.volume.value_or(0.0)}) (*series)[at++] = v;
    }
    series->resize(at);
    return series;
}

// The last candles with only their newest end read again, when the key tells that nothing but
// the newest bar changed or bars opened after it (live data): the bars from the last newest on.
// None when that cannot be told; the candles are then read whole.
IndicatorCandlesPtr IndicatorsEngine::newestTail(size_t candleCount, const CandleAt& candleAt,
                                                 const std::optional<CandlesKey>& key,
                                                 std::optional<qint64> replayTime) const {
    constexpr size_t kValues = IndicatorCandles::kValues;
    if (!key || !candlesKey_ || !candles_ || replayTime || candlesReplayTime_) return nullptr;
    const CandlesKey& last = *candlesKey_;
    const CandleStickListRevision& was = last.revision;
    const CandleStickListRevision& now = key->revision;
    if (key->series != last.series || now.olderBars != was.olderBars || now.newerBars < was.newerBars) return nullptr;
    const size_t opened = size_t(now.newerBars - was.newerBars);
    // Bars opened at the newest end move every position: the previous newest is at `opened`.
    if (opened > 64 || candleCount != last.count + opened || key->oldestTime != last.oldestTime ||
        candles_->size() < kValues || opened >= candleCount)
        return nullptr;
    const CandleStick& previousNewest = candleAt(opened);
    if (previousNewest.isFiller || double(previousNewest.time) != candles_->newest()[0]) return nullptr;
    std::vector<double> tail;
    tail.reserve((opened + 1) * kValues);
    for (size_t i = opened + 1; i-- > 0;) {
        const CandleStick& c = candleAt(i);
        if (c.isFiller) continue;
        for (const double v : {double(c.time), c.open, c.close, c.high, c.low, c.volume.value_or(0.0)}) tail.push_back(v);
    }
    return std::make_shared<const IndicatorCandles>(candles_, candles_->size() - kValues, std::move(tail));
}

// Passes on what a lane's run printed and logged, and notes a script stopped by a limit.
void IndicatorsEngine::passOn(const IndicatorLane& lane, const Job::Outcome& outcome) {
    const Indicator& indicator = *lane.indicator();
    for (const IndicatorLane::Report& r : outcome.reports) {
        if (r.kind == IndicatorLane::Report::Kind::print)
            print(r.text);
        else
            logNumberError(indicator.key, r.channel, r.text);
    }
    if (outcome.limitExceeded) {
        // What it drew is dropped with the run; the pane shows why instead.
        stopped_[&indicator] = outcome.stopReason;
        print(QStringLiteral("%1 is stopped until the chart's indicators change").arg(indicator.name));
    }
}

// Files what a lane's run drew under the pane.
void IndicatorsEngine::file(const std::optional<QString>& indicatorKey, const std::shared_ptr<IndicatorLane>& lane,
                            const Job::Outcome& outcome) {
    std::vector<IndicatorDrawingCommandPtr>& commands = drawingCommands_[indicatorKey];
    commands.insert(commands.end(), outcome.commands.begin(), outcome.commands.end());
    segments_[indicatorKey].push_back({commands.size(), lane});
}

QString IndicatorsEngine::propertyValuesScript(const Indicator& indicator) const {
    IndicatorContextPtr placed;
    for (const IndicatorContextPtr& c : indicatorsContext_.contexts) {
        if (c && c->key == indicator.key) {
            placed = c;
            break;
        }
    }
    std::vector<std::pair<QString, QString>> options, bools, ints, doubles, lines, colors;
    for (const PropertyPtr& declared : indicator.properties) {
        PropertyPtr property = declared;
        if (placed) {
            for (const PropertyPtr& own : placed->properties) {
                if (own && own->name == declared->name) {
                    property = own;
                    break;
                }
            }
        }
        const QString& name = declared->name;
        if (auto v = property->valueAs<OptionsValue>())
            put(options, name, jsLiteral(v->value));
        else if (auto v = property->valueAs<BoolValue>())
            put(bools, name, QString::fromLatin1(v->value ? "true" : "false"));
        else if (auto v = property->valueAs<IntValue>())
            put(ints, name, QString::number(v->number));
        else if (auto v = property->valueAs<DoubleValue>())
            put(doubles, name, QString::fromStdString(NumberText::real(v->number)));
        else if (auto v = property->valueAs<BorderValue>())
            put(lines, name, QStringLiteral("p.strokeWidth = %1;p.color = %2;").arg(v->thickness).arg(colorText(v->color)));
        else if (auto v = property->valueAs<RGBAColorValue>())
            put(colors, name, QStringLiteral("p.color = %1;").arg(colorText(v->color)));
    }
    QString text;
    auto setters = [&text](const char* store, const std::vector<std::pair<QString, QString>>& entries) {
        for (const auto& [name, value] : entries)
            text += QStringLiteral("Property.%1.set(%2,%3);\n").arg(QLatin1String(store), jsLiteral(name), value);
    };
    auto paints = [&text](const char* store, const std::vector<std::pair<QString, QString>>& entries) {
        for (const auto& [name, fields] : entries)
            text += QStringLiteral("{var p = new Paint();%1Property.%2.set(%3, p);\n}")
                        .arg(fields, QLatin1String(store), jsLiteral(name));
    };
    setters("_mapOptions", options);
    setters("_mapBool", bools);
    setters("_mapInt", ints);
    setters("_mapDouble", doubles);
    paints("_mapLine", lines);
    paints("_mapRGBA", colors);
    return text;
}

bool IndicatorsEngine::isStopped(const Indicator& indicator) const { return stopped_.count(&indicator) > 0; }

std::pair<double, double> IndicatorsEngine::getExtremes(qint64 from, const std::optional<QString>& indicatorKey,
                                                        double minimum, double maximum) const {
    return getExtremes(from, std::numeric_limits<qint64>::max(), indicatorKey, minimum, maximum);
}

std::pair<double, double> IndicatorsEngine::getExtremes(qint64 from, qint64 to, const std::optional<QString>& indicatorKey,
                                                        double minimum, double maximum) const {
    const double until = to == std::numeric_limits<qint64>::max() ? std::numeric_limits<double>::infinity() : double(to);
    extremesWindows_[indicatorKey] = {double(from), until};
    const auto found = drawingCommands_.find(indicatorKey);
    if (found == drawingCommands_.end()) return {minimum, maximum};
    for (const IndicatorDrawingCommandPtr& command : found->second) {
        const bool belongs = indicatorKey ? command->indicatorKey == indicatorKey : !command->ownSpace;
        if (!belongs) continue;
        const auto [low, high] = command->getExtremes(double(from), until);
        if (std::isnan(minimum) || std::isnan(low) || std::isnan(maximum) || std::isnan(high)) {
            minimum = maximum = std::nan("");
        } else {
            minimum = std::min(minimum, low);
            maximum = std::max(maximum, high);
        }
    }
    return {minimum, maximum};
}

std::vector<IndicatorDrawingCommandPtr>& IndicatorsEngine::getDrawingCommandsFor(
    const std::optional<QString>& indicatorKey) {
    // The caller may change them.
    touch(indicatorKey);
    paneSignatures_.erase(indicatorKey);
    return drawingCommands_[indicatorKey];
}

void IndicatorsEngine::clearDrawingCommandsFor(const std::optional<QString>& indicatorKey) {
    touch(indicatorKey);
    paneSignatures_.erase(indicatorKey);
    const auto found = drawingCommands_.find(indicatorKey);
    if (found != drawingCommands_.end()) found->second.clear();
}

void IndicatorsEngine::draw(QPainter& canvas, const SubWindowSnapshot& snapshot) const {
    drawPanes({PaneCanvas{&canvas, &snapshot}});
}

void IndicatorsEngine::drawPanes(const std::vector<PaneCanvas>& panes) const {
    // A pane's primitives, and a canvas, take one thread at a time: a pane or a canvas named
    // again waits for a later round.
    std::vector<PaneCanvas> round, later;
    for (const PaneCanvas& pane : panes) {
        const bool taken = std::any_of(round.begin(), round.end(), [&](const PaneCanvas& p) {
            return p.snapshot->indicatorKey == pane.snapshot->indicatorKey || p.canvas == pane.canvas;
        });
        (taken ? later : round).push_back(pane);
    }
    drawRound(round);
    if (!later.empty()) drawPanes(later);
}

const QString& IndicatorsEngine::applicationFontKey() const {
    // The key is made again only when the font changes (the same font shares its data).
    const QFont font = QGuiApplication::font();
    if (!(font == keyedFont_) || keyedFontKey_.isEmpty()) {
        keyedFont_ = font;
        keyedFontKey_ = font.key();
    }
    return keyedFontKey_;
}

std::optional<IndicatorsEngine::PaneLayerKey> IndicatorsEngine::paneLayerKey(const PaneCanvas& pane) const {
    const QPainter& canvas = *pane.canvas;
    if (!canvas.device() || canvas.device()->devType() != QInternal::Image ||
        canvas.compositionMode() != QPainter::CompositionMode_SourceOver || canvas.opacity() != 1.0)
        return std::nullopt;
    const auto& device = static_cast<const QImage&>(*canvas.device());
    const SubWindowSnapshot& s = *pane.snapshot;
    PaneLayerKey key{IndicatorPixelMapping::of(s), s.candleWidth, s.maxHeight, device.size(), device.devicePixelRatio(),
                     canvas.transform(), std::nullopt, int(canvas.renderHints()), primitivesRevision(s.indicatorKey), 0, 0,
                     applicationFontKey()};
    if (canvas.hasClipping()) key.clip = canvas.clipBoundingRect();
    const auto found = drawingCommands_.find(s.indicatorKey);
    if (found != drawingCommands_.end()) {
        key.count = found->second.size();
        key.fingerprint = indicatorCommandsFingerprint(found->second);
    }
    return key;
}

std::optional<QRect> IndicatorsEngine::takeLayerChange(const std::optional<QString>& indicatorKey, QSize paneSize,
                                                       const QPaintDevice* picture) {
    const auto found = paneLayers_.find(indicatorKey);
    if (found == paneLayers_.end()) return std::nullopt;
    PaneLayer& layer = found->second;
    const std::optional<QRect> changed = std::exchange(layer.changed, std::nullopt);
    if (!changed || layer.shownOn != picture || !layer.painted || layer.key.ratio != 1 || !layer.key.transform.isIdentity() ||
        layer.key.size != paneSize || layer.image.size() != paneSize ||
        layer.key.generation != primitivesRevision(indicatorKey))
        return std::nullopt;
    layer.changed = QRect();
    return changed;
}

std::optional<QRect> IndicatorsEngine::windowInto(const PaneLayer& layer, const PaneLayerKey& key,
                                                  const QPainter& canvas) {
    if (!layer.painted || key.ratio != 1 || layer.key.ratio != 1 || !layer.key.transform.isIdentity() ||
        key.transform.type() > QTransform::TxTranslate || layer.clip.has_value() != canvas.hasClipping())
        return std::nullopt;
    const QPointF offset(-key.transform.dx(), -key.transform.dy());
    if (offset != QPointF(offset.toPoint())) return std::nullopt;
    PaneLayerKey same = key;
    same.size = layer.key.size;
    same.transform = layer.key.transform;
    const QRect window(offset.toPoint(), key.size);
    if (!(same == layer.key) || layer.image.size() != layer.key.size || !layer.image.rect().contains(window))
        return std::nullopt;
    // The same clip where the pane is.
    if (layer.clip && canvas.clipPath() != *layer.clip) return std::nullopt;
    return window;
}

namespace {
// Whether the path is a rectangle with sides along the axes.
bool isRectanglePath(const QPainterPath& path) {
    const QRectF box = path.boundingRect();
    if (path.elementCount() < 4 || path.elementCount() > 5) return false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo() || (e.x != box.left() && e.x != box.right()) || (e.y != box.top() && e.y != box.bottom()))
            return false;
    }
    return true;
}
}  // namespace

// A kept layer painted for a view that the pane's times moved by a whole number of pixels to the
// left (a new bar), with the same primitives, all moving with time: its pixels are moved by as
// many and the columns the move uncovers at the chart area's right end painted, clipped a few
// columns wider, those extra columns left out (into another picture when a run still reads this
// one). None, touching nothing, when the view moved otherwise or the primitives do not allow it.
// The pixels are moved in bands of rows and each end is painted into a picture of its own (by
// groups of primitives, for many), side by side; the end lays the ends' pictures into the moved
// layer.
IndicatorsEngine::LayerMove IndicatorsEngine::layerMove(PaneLayer& layer, const PaneLayerKey& key, const PaneCanvas& pane,
                                                  const std::vector<IndicatorDrawingCommandPtr>& commands) const {
    const SubWindowSnapshot& snapshot = *pane.snapshot;
    if (!layer.painted || key.ratio != 1 || !key.transform.isIdentity() || layer.clip.has_value() != key.clip.has_value() ||
        layer.image.size() != key.size || layer.image.format() != QImage::Format_ARGB32_Premultiplied)
        return LayerMove{};
    // A clip moves nothing but what it shows: a rectangle from the left end on, the same one.
    double clipRight = std::numeric_limits<double>::infinity();
    if (layer.clip) {
        const QRectF box = layer.clip->boundingRect();
        if (!isRectanglePath(*layer.clip) || box.left() > 0 || pane.canvas->clipPath() != *layer.clip) return LayerMove{};
        clipRight = box.right();
    }
    PaneLayerKey same = key;
    same.mapping.leftTime = layer.key.mapping.leftTime;
    if (!(same == layer.key) || !(key.mapping.msPerPixel > 0)) return LayerMove{};
    const double moved = double(key.mapping.leftTime - layer.key.mapping.leftTime) / key.mapping.msPerPixel;
    const int shift = int(std::lround(moved));
    const QRect image(QPoint(0, 0), key.size);
    if (moved != double(shift) || shift <= 0 || shift * 4 > image.width()) return LayerMove{};
    for (const IndicatorDrawingCommandPtr& command : commands)
        if (!command->movesWithTime()) return LayerMove{};
    // The columns a whole paint for the new view paints otherwise: from the area's right end, as
    // far as the move brings in, a column more for rounding, to the image's end; and the first few,
    // where what lies just beyond the area's left end may show (a bar's last column).
    constexpr int kLeftEdge = 4;
    const int areaRight = int(std::floor(std::min({key.mapping.width, clipRight, double(image.width())})));
    const QRect right = QRect(QPoint(areaRight - shift - 1, 0), image.bottomRight()) & image;
    const QRect left = QRect(0, 0, kLeftEdge, image.height()) & image;
    if (right.isEmpty() || left.right() + 2 * kClipGuard >= right.left()) return LayerMove{};
    // A layer of many primitives has its ends painted by groups of them side by side, each group
    // into pictures of its own, laid one over another in order.
    constexpr size_t kGroupCommands = 384;
    const size_t groups = std::clamp<size_t>(commands.size() / kGroupCommands, 1, 3);
    struct Moving {
        QImage source, moved;  // when a run still reads the layer: what it reads, and the moved picture
        std::shared_ptr<QImage> store;  // the moved layer's pixels, when it is a window into them
        int offset = 0;                 // and its first column in them
        std::optional<std::pair<int, int>> rows;  // those the layer's last paint touched
        QRect areas[2];                           // each end as painted, a few columns wider
        QRect keptAreas[2];                       // and what of it is kept
        std::vector<std::array<QImage, 2>> ends;  // of each group
        std::vector<std::array<std::optional<std::pair<int, int>>, 2>> endRows;
        std::optional<QPainterPath> clip;
    };
    auto moving = std::make_shared<Moving>();
    moving->rows = layerClearing_.touched(layer.image);
    moving->clip = layer.clip;
    moving->areas[0] = left.adjusted(0, 0, kClipGuard, 0) & image;
    moving->areas[1] = right.adjusted(-kClipGuard, 0, 0, 0) & image;
    moving->keptAreas[0] = left;
    moving->keptAreas[1] = right;
    moving->ends.resize(groups);
    moving->endRows.resize(groups);
    // A layer whose pixels last from one new bar to the next (no run paints it anew in between)
    // becomes a window into wider pixels, its store: a move then slides the window along the store,
    // and only when it reaches the store's end are the pixels copied back to its start. Others are
    // moved in place (or into another picture when a run still reads them).
    constexpr size_t pixelBytes = 4;
    const bool inPlace = layer.image.isDetached();
    const bool window =
        inPlace && layer.store && layer.store->height() == image.height() &&
        layer.image.bytesPerLine() == layer.store->bytesPerLine() &&
        layer.image.constBits() == layer.store->constBits() + qsizetype(layer.storeOffset) * qsizetype(pixelBytes);
    const bool lasting = inPlace && !window && layer.image.constBits() == layer.movedBits;
    std::vector<std::function<void()>> bands;
    uchar* to = nullptr;
    qsizetype toLine = 0;
    if (window && layer.storeOffset + shift + image.width() <= layer.store->width()) {
        moving->store = layer.store;
        moving->offset = layer.storeOffset + shift;
    } else if (window || lasting) {
        moving->store = window ? layer.store : nullptr;
        if (!moving->store) {
            const int slack = std::max(64, image.width() / 2);
            moving->store = std::make_shared<QImage>(image.width() + slack, image.height(), layer.image.format());
        }
        to = moving->store->bits();
        toLine = moving->store->bytesPerLine();
    } else if (inPlace) {
        to = layer.image.bits();
        toLine = layer.image.bytesPerLine();
    } else {
        moving->source = layer.image;
        moving->moved = QImage(image.size(), layer.image.format());
        moving->moved.setDevicePixelRatio(layer.image.devicePixelRatio());
        to = moving->moved.bits();
        toLine = moving->moved.bytesPerLine();
    }
    if (to) {
        const size_t kept = size_t(image.width() - shift) * pixelBytes;
        const QImage& source = moving->source.isNull() ? layer.image : moving->source;
        const uchar* from = source.constBits() + size_t(shift) * pixelBytes;
        const qsizetype fromLine = layer.image.bytesPerLine();
        constexpr int kBandRows = 160;
        for (int top = 0; top < image.height(); top += kBandRows) {
            const int bottom = std::min(image.height(), top + kBandRows);
            bands.push_back([moving, from, to, fromLine, toLine, kept, top, bottom] {
                for (int y = top; y < bottom; ++y) std::memmove(to + y * toLine, from + y * fromLine, kept);
            });
        }
    }
    LayerMove move;
    // Each end on its own, on a clear picture no larger than it: a primitive clipped to a few
    // columns paints only the points near them, and a filled area is rasterised within it. The
    // two ends in one job: a primitive keeps what it worked out for the view as it paints. The
    // longest jobs go first, for the first threads free to take them.
    const qreal ratio = layer.image.devicePixelRatio();
    const QImage::Format format = layer.image.format();
    for (size_t group = 0; group < groups; ++group) {
        const size_t first = commands.size() * group / groups, last = commands.size() * (group + 1) / groups;
        const std::span<const IndicatorDrawingCommandPtr> part(commands.data() + first, last - first);
        move.jobs.push_back([this, moving, group, part, ratio, format, hints = key.hints, &snapshot] {
            for (int end = 0; end < 2; ++end) {
                const QRect area = moving->areas[end];
                QImage& picture = moving->ends[group][end];
                picture = QImage(area.size(), format);
                picture.fill(0);
                picture.setDevicePixelRatio(ratio);
                QPainter painter(&picture);
                painter.setRenderHints(QPainter::RenderHints(hints));
                painter.translate(-QPointF(area.topLeft()));
                if (moving->clip) painter.setClipPath(*moving->clip);
                painter.setClipRegion(QRegion(area), moving->clip ? Qt::IntersectClip : Qt::ReplaceClip);
                moving->endRows[group][end] = paintLayerCommands(layerPainter_, part, snapshot, painter);
            }
        });
    }
    move.leading = groups;
    std::move(bands.begin(), bands.end(), std::back_inserter(move.jobs));
    move.end = [this, moving, &layer, key, ratio] {
        if (moving->store) layer.image = storeWindow(moving->store, moving->offset, key.size, ratio);
        else if (!moving->moved.isNull()) layer.image = std::move(moving->moved);
        layer.store = moving->store;
        layer.storeOffset = moving->offset;
        layer.movedBits = layer.image.constBits();
        moving->source = QImage();
        std::optional<std::pair<int, int>> own = std::pair(std::numeric_limits<int>::max(), 0);
        for (int end = 0; end < 2; ++end) {
            QImage& laid = moving->ends.front()[end];
            if (moving->ends.size() > 1) {
                QPainter painter(&laid);
                painter.resetTransform();
                for (size_t group = 1; group < moving->ends.size(); ++group)
                    painter.drawImage(QPointF(0, 0), moving->ends[group][end]);
            }
            copyLayerPixels(laid, moving->keptAreas[end].translated(-moving->areas[end].topLeft()), layer.image,
                            moving->areas[end].topLeft());
            for (const auto& groupRows : moving->endRows) {
                const std::optional<std::pair<int, int>>& rows = groupRows[end];
                own = own && rows ? std::optional(std::pair(std::min(own->first, rows->first), std::max(own->second, rows->second)))
                                  : std::nullopt;
            }
        }
        const std::optional<std::pair<int, int>> rows =
            moving->rows && own ? std::optional(std::pair(std::min(moving->rows->first, own->first),
                                                          std::max(moving->rows->second, own->second)))
                                : std::nullopt;
        layerClearing_.painted(layer.image, rows);
        layer.key = key;
        layer.spareDiffers.reset();  // the spare shows the earlier view
    };
    return move;
}

std::optional<IndicatorsEngine::LayerMove> IndicatorsEngine::shownLayerMove(const PaneCanvas& pane) {
    const auto found = drawingCommands_.find(pane.snapshot->indicatorKey);
    if (found == drawingCommands_.end() || found->second.empty()) return LayerMove{};
    const auto kept = paneLayers_.find(pane.snapshot->indicatorKey);
    if (!deps_.inBackground || kept == paneLayers_.end()) return std::nullopt;
    PaneLayer& layer = kept->second;
    // The canvas shows the layer as it is: laid whole over it, and no run changed it since.
    if (!layer.painted || layer.shownOn != pane.canvas->device() || !layer.changed || !layer.changed->isEmpty())
        return std::nullopt;
    const std::optional<PaneLayerKey> key = paneLayerKey(pane);
    if (!key) return std::nullopt;
    LayerMove move = layerMove(layer, *key, pane, found->second);
    if (!move) return std::nullopt;
    ++layerPaints_.moved;
    return move;
}

std::vector<std::function<void()>> IndicatorsEngine::takeLayerMoveJobs(std::vector<LayerMove>& moves) {
    // Each move's leading jobs are its longest: those of every move go first.
    std::vector<std::function<void()>> jobs;
    for (LayerMove& move : moves) {
        const size_t leading = std::min(move.leading, move.jobs.size());
        std::move(move.jobs.begin(), move.jobs.begin() + qsizetype(leading), std::back_inserter(jobs));
    }
    for (LayerMove& move : moves) {
        const size_t leading = std::min(move.leading, move.jobs.size());
        std::move(move.jobs.begin() + qsizetype(leading), move.jobs.end(), std::back_inserter(jobs));
        move.jobs.clear();
    }
    return jobs;
}

Workers IndicatorsEngine::offInterface(QThreadPool& pool) const {
    return Workers(pool, [processor = interfaceProcessor_] { processor->keepOff(); });
}

Workers IndicatorsEngine::paintWorkers() const {
    interfaceProcessor_->note();
    return offInterface(pool_);
}

void IndicatorsEngine::makeLayerMoves(std::vector<LayerMove> moves) const {
    runInParallel(paintWorkers(), takeLayerMoveJobs(moves));
    for (const LayerMove& move : moves) move.end();
}

void IndicatorsEngine::drawRound(const std::vector<PaneCanvas>& panes) const {
    std::vector<IndicatorLayerPainter::Canvas> canvases;
    std::vector<std::vector<std::shared_ptr<IndicatorLane>>> lanes;  // of each part
    // Panes painted into their kept layer this time, then laid over their canvas.
    std::vector<std::pair<PaneLayer*, QPainter*>> keeping;
    // Canvases that are windows into a kept layer's pane: the window's part is laid over them.
    std::vector<std::tuple<const PaneLayer*, QPainter*, QRect>> windows;
    std::vector<std::unique_ptr<QPainter>> layerPainters;
    std::set<const QPainter*> clearing;  // the layers' painters
    std::vector<LayerMove> moves;  // of kept layers, one pane each
    for (const PaneCanvas& given : panes) {
        const auto found = drawingCommands_.find(given.snapshot->indicatorKey);
        if (found == drawingCommands_.end() || found->second.empty()) {
            // The canvas shows no layer: what runs change of it is no longer known.
            if (const auto layer = paneLayers_.find(given.snapshot->indicatorKey); layer != paneLayers_.end()) {
                layer->second.changed.reset();
                layer->second.shownOn = nullptr;
            }
            continue;
        }
        PaneCanvas pane = given;
        if (deps_.inBackground) {
            if (const std::optional<PaneLayerKey> key = paneLayerKey(given)) {
                PaneLayer& layer = paneLayers_[given.snapshot->indicatorKey];
                if (layer.painted && layer.key == *key) {
                    keeping.emplace_back(&layer, given.canvas);  // laid over as it is
                    continue;
                }
                if (const std::optional<QRect> window = windowInto(layer, *key, *given.canvas)) {
                    windows.emplace_back(&layer, given.canvas, *window);
                    continue;
                }
                if (LayerMove move = layerMove(layer, *key, given, found->second)) {
                    moves.push_back(std::move(move));
                    keeping.emplace_back(&layer, given.canvas);
                    continue;
                }
                // Painted into the layer, which a later frame of the same view (a live tick, the
                // frame after a scroll) lays over as it is and a run paints again off this thread.
                // The painting thread clears it.
                layer.key = *key;
                // A picture a run still compares with is left to it rather than copied.
                if (layer.image.size() != key->size || !layer.image.isDetached())
                    layer.image = QImage(key->size, QImage::Format_ARGB32_Premultiplied);
                layer.image.setDevicePixelRatio(key->ratio);
                auto painter = std::make_unique<QPainter>(&layer.image);
                painter->setRenderHints(given.canvas->renderHints());
                painter->setTransform(given.canvas->transform());
                layer.clip.reset();
                if (given.canvas->hasClipping()) layer.clip = given.canvas->clipPath();
                layer.shownCommands = std::make_shared<const std::vector<IndicatorDrawingCommandPtr>>(found->second);
                layer.spareDiffers.reset();
                if (layer.clip) painter->setClipPath(*layer.clip);
                layer.painted = true;
                keeping.emplace_back(&layer, given.canvas);
                pane.canvas = painter.get();
                clearing.insert(pane.canvas);
                layerPainters.push_back(std::move(painter));
            }
        }
        const std::vector<IndicatorDrawingCommandPtr>& commands = found->second;
        IndicatorLayerPainter::Canvas canvas{pane.canvas, pane.snapshot, {}, clearing.count(pane.canvas) > 0};
        std::vector<std::shared_ptr<IndicatorLane>> partLanes;
        size_t begin = 0;
        auto addPart = [&](size_t end, std::shared_ptr<IndicatorLane> lane) {
            if (end <= begin) return;
            canvas.parts.push_back({std::span(commands).subspan(begin, end - begin), lane ? lane->paintCost() : 0.0});
            partLanes.push_back(std::move(lane));
            begin = end;
        };
        if (const auto s = segments_.find(pane.snapshot->indicatorKey); s != segments_.end())
            for (const Segment& segment : s->second) addPart(std::min(segment.end, commands.size()), segment.lane.lock());
        addPart(commands.size(), nullptr);  // what was filed by other means
        canvases.push_back(std::move(canvas));
        lanes.push_back(std::move(partLanes));
    }
    // Side by side: each converts its primitives for the new view.
    layerPaints_.moved += int(moves.size());
    makeLayerMoves(std::move(moves));
    for (const auto& [layer, canvas, window] : windows) {
        canvas->save();
        canvas->setClipping(false);
        canvas->drawImage(QPointF(window.topLeft()), layer->image, QRectF(window));
        canvas->restore();
    }
    if (canvases.empty() && keeping.empty()) return;
    for (IndicatorLayerPainter::Canvas& c : canvases) {
        c.canvas->save();
        c.canvas->setRenderHint(QPainter::Antialiasing, true);
    }
    layerPainter_.paint(paintWorkers(), canvases);
    for (size_t c = 0; c < canvases.size(); ++c) {
        canvases[c].canvas->restore();
        for (size_t p = 0; p < canvases[c].parts.size(); ++p)
            if (lanes[c][p]) lanes[c][p]->setPaintCost(canvases[c].parts[p].measured);
    }
    layerPainters.clear();  // their images are complete
    // Here, not on the pool: its threads may be waiting for a processor (a run keeps them busy),
    // and this thread would wait for them.
    for (const auto& [layer, canvas] : keeping) {
        canvas->save();
        canvas->resetTransform();
        canvas->setClipping(false);
        canvas->drawImage(QPointF(0, 0), layer->image);
        canvas->restore();
        layer->shownOn = canvas->device();
        layer->changed = QRect();
    }
}

JsEvaluationResult IndicatorsEngine::compile(Indicator& indicator, const QString& code) {
    // A runtime of its own, without message handlers: the test run draws nowhere and leaves
    // the chart's runtime as it was.
    std::unique_ptr<JSRuntimeSync> runtime = JSFactory::createSync(deps_.limits);
    runtime->installSeriesFunctions();
    report(runtime->loadLibrary(coreScript_));
    report(runtime->evaluate(QStringLiteral("var candles = [new Candle(0,2,3,5,1,10000)];")));
    JsEvaluationResult result;
    try {
        // Wrapped as a chart run wraps it: what compiles here runs there.
        result = runtime->evaluate(code, false);
        runtime->complete();
    } catch (const std::exception& e) {
        throw std::runtime_error("ERRO: " + std::string(e.what()));
    }
    try {
        propertiesParser_.parse(indicator, code);
    } catch (const PropertiesParseError& e) {
        const QString text = QString::fromUtf8(e.what());
        JsEvaluationResult failure = JsEvaluationResult::failure(text);
        failure.message = text;
        failure.line = 0;
        return failure;
    }
    return result;
}

void IndicatorsEngine::report(const JsEvaluationResult& result) {
    if (result.isError && !result.message.isEmpty()) print(result.message);
}

void IndicatorsEngine::logNumberError(const QString& indicatorKey, const QString& channel, const QString& error) {
    if (!numberErrorsLogged_.insert({indicatorKey, channel}).second) return;
    if (deps_.logError) {
        deps_.logError(QString::fromLatin1(kIndicatorExecutionError));
        deps_.logError(error);
    } else {
        LogService::error(QString::fromLatin1(kIndicatorExecutionError));
        LogService::error(error);
    }
}

void IndicatorsEngine::print(const QString& line) const {
    if (deps_.debugPrint)
        deps_.debugPrint(line);
    else
        qDebug().noquote() << line;
}

}  // namespace zt
