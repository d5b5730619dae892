#pragma once

#include <QString>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QThreadPool>
#include <QTransform>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/concurrency/InterfaceProcessor.h"
#include "core/concurrency/ParallelJobs.h"
#include "core/js_engine/JSRuntimeSyncNative.h"
#include "models/candles/CandleStick.h"
#include "models/candles/CandleStickList.h"
#include "models/user_context/IndicatorsContext.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorCandles.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLane.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLayerPainter.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorMessages.h"
#include "services/indicators/BuiltInIndicators.h"
#include "services/indicators/Indicator.h"
#include "services/indicators/PropertiesParser.h"

class QPainter;
class QTimer;

namespace zt {

class SubWindowSnapshot;

// The asset of the library every indicator script runs with.
inline constexpr const char* kIndicatorCoreScript = "jscore/core.js";

// The bounds of one indicator script's evaluation: 1 s of its thread's processor time and 128 MB.
JsSyncLimits indicatorScriptLimits();
// The processor time the calling thread has used, in ms: the clock of that limit.
qint64 indicatorScriptThreadMs();

// Runs the indicator scripts of one chart. A run feeds every loaded candle of the chart (the
// oldest first, none later than the replay's time) and each indicator's property values into
// the indicator's script runtime and evaluates the scripts; what they draw arrives as messages
// and is filed as drawing primitives under the key of the pane they belong to (none for the
// main pane, else the key of the indicator it shows), in the order of the chart's indicators.
// A value at a bar thus depends only on the loaded candles up to it, never on what is shown.
//
// A run is asked for by every build of a pane, and happens only when the loaded candles or the
// chart's indicators changed since the last one (a build that names its series' revision
// compares that, not the candles): scrolling and zooming re-run nothing, the
// primitives being kept in time and price and painted for the new view. In the background
// (the chart's way), the scripts run off the calling thread, on threads woken once the calling
// thread is back in its event loop, and the chart keeps painting the last finished primitives
// until a new run ends, then `runFinished` is called; while a run is
// in progress, changes of the candles are merged into one run that starts when it ends, with
// the newest candles. A change of the indicators cancels the run in progress.
//
// Every script runs under the runtime's time and memory limits: one that exceeds them is
// stopped, its error printed once, what it drew in that run dropped, and it is left out of the
// runs until the chart's indicators change; meanwhile its pane shows its error at the top left.
// A script too long to parse is not run either and shows the same way. Property names and
// values reach scripts as JSON literals, the candles as a Float64Array: nothing a value holds
// can change the code that runs.
//
// The engine is used from one thread, the user-interface thread. Each indicator has a runtime
// of its own, so the scripts of a run run side by side on a pool of threads, and the primitives
// of different indicators paint side by side into layers that are then laid over the canvas in
// order. What scripts print or log is passed on from the engine's thread, in the indicators'
// order, once the run has ended.
class IndicatorsEngine {
public:
    struct Dependencies {
        // The indicator catalogue; none gives an empty one.
        std::function<std::vector<IndicatorPtr>()> catalogue;
        // Reads the core script (the application's resources when none).
        AssetReader readAsset;
        // The replay's current time while replay runs, else none.
        std::function<std::optional<qint64>()> replayCurrentTime;
        // Bounds of each script's evaluation.
        JsSyncLimits limits = indicatorScriptLimits();
        // The error log (LogService when none) and the debug console (qDebug when none).
        std::function<void(const QString&)> logError;
        std::function<void(const QString&)> debugPrint;
        // Whether runs go off the calling thread; else a run ends before the call that asked
        // for it returns.
        bool inBackground = false;
        // Called on the engine's thread when a background run has filed its primitives.
        std::function<void()> runFinished;
    };

    IndicatorsEngine() : IndicatorsEngine(Dependencies{}) {}
    explicit IndicatorsEngine(Dependencies dependencies);
    ~IndicatorsEngine();
    IndicatorsEngine(const IndicatorsEngine&) = delete;
    IndicatorsEngine& operator=(const IndicatorsEngine&) = delete;

    // Chooses the visible indicators of the chart that the catalogue knows, in the chart's
    // order, and parses their property declarations. When they, their scripts or their property
    // values differ from the last ones, stopped scripts run again and the next build runs;
    // otherwise nothing changes.
    void initialize(const IndicatorsContext& context);
    const std::vector<IndicatorPtr>& activeIndicators() const { return activeIndicators_; }

    // A build of a pane showing the candles of indices from (the newest shown) to `to` (one past
    // the oldest shown); the candle list is newest first. Keeps the pane's numbers for the
    // scripts' `chartView` and runs the scripts over every loaded candle when they or the
    // indicators changed since the last run.
    void executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                           const CandleStickList& candles, qint64 from, qint64 to);
    using CandleAt = std::function<const CandleStick&(size_t index)>;
    void executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                           size_t candleCount, const CandleAt& candleAt, qint64 from, qint64 to);

    // What tells the loaded candles of one build from another's without reading them: the
    // series, its revision, its length and the times at its ends. Equal keys, equal candles.
    struct CandlesKey {
        const void* series = nullptr;
        CandleStickListRevision revision;
        size_t count = 0;
        qint64 newestTime = 0;
        qint64 oldestTime = 0;
        bool operator==(const CandlesKey&) const = default;
    };
    static CandlesKey keyOf(const CandleStickList& candles);

    // Builds of several panes of the chart over the same candles: at most one run.
    struct PaneRun {
        const SubWindowSnapshot* snapshot = nullptr;
        std::optional<QString> indicatorKey;
        qint64 from = 0;
        qint64 to = 0;
    };
    void executePanes(const std::vector<PaneRun>& panes, const CandleStickList& candles);
    // Without a key the candles are read and compared at every build.
    void executePanes(const std::vector<PaneRun>& panes, size_t candleCount, const CandleAt& candleAt,
                      const std::optional<CandlesKey>& key = std::nullopt);

    // The starting pair merged with the price extremes of the pane's primitives later than
    // `from`, and not later than `to` when given (the newest shown candle's time); NaN on
    // either side gives NaN.
    std::pair<double, double> getExtremes(qint64 from, const std::optional<QString>& indicatorKey, double minimum,
                                          double maximum) const;
    std::pair<double, double> getExtremes(qint64 from, qint64 to, const std::optional<QString>& indicatorKey,
                                          double minimum, double maximum) const;

    // Whether a background run is in progress.
    bool running() const { return running_ != nullptr; }
    // How many runs started (for checks of what asks for one).
    int runsStarted() const { return runsStarted_; }

    // Moves whenever the pane's primitives may have changed: a run that drew for a pane just
    // what it had leaves it as it was, so that the pane need not be painted again.
    quint64 primitivesRevision(const std::optional<QString>& indicatorKey) const;

    std::vector<IndicatorDrawingCommandPtr>& getDrawingCommandsFor(const std::optional<QString>& indicatorKey);
    void clearDrawingCommandsFor(const std::optional<QString>& indicatorKey);

    // Paints the primitives of the snapshot's pane, in the order they were sent.
    void draw(QPainter& canvas, const SubWindowSnapshot& snapshot) const;
    // The part of the pane's kept layer (in pixels of a pane of that size, at ratio 1) that runs
    // changed since it was last laid whole over that picture or since this was last asked; none
    // when not known, the pane is then painted whole. Asking takes it.
    std::optional<QRect> takeLayerChange(const std::optional<QString>& indicatorKey, QSize paneSize,
                                         const QPaintDevice* picture);
    // How the runs' threads painted the kept layers of the panes so far: whole, or only the
    // columns where the runs' primitives differ from those the shown picture was painted with.
    // And how often a frame moved a kept layer for a view moved by whole pixels (a new bar),
    // painting only the columns the move uncovered.
    struct LayerPaints {
        int whole = 0;
        int columns = 0;
        int moved = 0;
    };
    LayerPaints layerPaints() const { return layerPaints_; }
    // Paints several panes, each onto its own canvas, side by side (a pane named twice paints
    // onto both canvases, a canvas named twice takes both panes in turn).
    struct PaneCanvas {
        QPainter* canvas = nullptr;
        const SubWindowSnapshot* snapshot = nullptr;
    };
    void drawPanes(const std::vector<PaneCanvas>& panes) const;
    // A kept layer's move for a new bar: jobs that may run side by side on any threads, while
    // nothing else reads or changes the engine's layers and primitives, then its end, on the
    // engine's thread once every job has ended. Empty: nothing to move.
    struct LayerMove {
        std::vector<std::function<void()>> jobs;
        size_t leading = 1;  // how many of the jobs, the longest, go before those of every other move
        std::function<void()> end;
        explicit operator bool() const { return bool(end); }
    };
    // A canvas that last took the pane's kept layer whole, and shows it still, is to show the
    // view a new bar moved by whole pixels: the move that returns makes the kept layer as a
    // paint onto the canvas would move it, and nothing is painted onto the canvas; the canvas,
    // moved by as many pixels and painted again where the view's ends changed, then shows what
    // laying the layer whole shows (a pane without primitives needs no move: empty). None,
    // touching nothing, when the layer must be laid whole.
    std::optional<LayerMove> shownLayerMove(const PaneCanvas& pane);
    // Makes the moves: their jobs on the painting pool and the calling thread, then their ends.
    void makeLayerMoves(std::vector<LayerMove> moves) const;
    // The moves' jobs, the longest first, to be run side by side before the moves' ends.
    static std::vector<std::function<void()>> takeLayerMoveJobs(std::vector<LayerMove>& moves);
    // On the interface thread: the threads the panes' layers are painted on, which keep off
    // the processor this thread runs on now.
    Workers paintWorkers() const;

    // The editor's test run: the script in a fresh runtime over one test candle, then the parse
    // of its declarations. A faulty declaration gives an error with line 0 and the parser's text.
    JsEvaluationResult compile(Indicator& indicator, const QString& code);

    // The property values of an indicator as the script text that fills the stores.
    QString propertyValuesScript(const Indicator& indicator) const;
    // Whether the indicator was stopped by a limit since the chart's indicators last changed.
    bool isStopped(const Indicator& indicator) const;

private:
    // What a pane's painted primitives depend on: the pane's numbers, the canvas and the
    // primitives themselves (by identity).
    struct PaneLayerKey {
        IndicatorPixelMapping mapping;
        double candleWidth = 0;
        double maxHeight = 0;
        QSize size;
        qreal ratio = 1;
        QTransform transform;
        std::optional<QRectF> clip;
        int hints = 0;
        quint64 generation = 0;
        size_t count = 0;
        size_t fingerprint = 0;
        QString font;
        bool operator==(const PaneLayerKey&) const = default;
    };
    // A pane's primitives kept painted while what they depend on stays (live updates of the
    // candles repaint the pane, not the indicators): kept once a paint repeats its key.
    struct PaneLayer {
        PaneLayerKey key;
        QImage image;
        std::optional<QPainterPath> clip;  // of the canvas it was painted for
        bool painted = false;
        QImage spare;  // the image it showed before, for the next run to paint into
        // The wider pixels a new bar's move made the image a window into (while it still is one).
        std::shared_ptr<QImage> store;
        int storeOffset = 0;
        const uchar* movedBits = nullptr;  // the pixels a new bar's move left the image in
        const QPaintDevice* shownOn = nullptr;  // the picture it was last laid whole over
        std::optional<QRect> changed;           // by runs since then; none: not known
        // The primitives the image was painted with (shared with the runs, which let go of them),
        // and where the spare, painted for the same view, differs from the image (none: not known).
        std::shared_ptr<const std::vector<IndicatorDrawingCommandPtr>> shownCommands;
        std::optional<QRect> spareDiffers;
    };
    // The part of the pane this layer was painted for that the canvas is a window into, when
    // the canvas differs from that pane's only by its place (a part a live bar repaints).
    static std::optional<QRect> windowInto(const PaneLayer& layer, const PaneLayerKey& key, const QPainter& canvas);
    LayerMove layerMove(PaneLayer& layer, const PaneLayerKey& key, const PaneCanvas& pane,
                                    const std::vector<IndicatorDrawingCommandPtr>& commands) const;
    // Painting clipped to a few columns more than those it keeps: pixels at a clip's edge may
    // differ from a whole paint's.
    static constexpr int kClipGuard = 8;
    // A pane's kept layer painted again on the run's thread with the run's primitives, for the
    // view it was last painted for: a live update then shows without painting on this thread.
    // When the primitives differ from those the shown picture was painted with only in a few
    // columns (a live bar's), the earlier image is brought up to the shown one and just those
    // columns are painted again; else it is painted whole.
    struct Prepaint {
        std::optional<QString> pane;
        PaneLayerKey key;  // of the last paint; its primitives' part is set at filing
        std::optional<QPainterPath> clip;
        QImage image;  // an earlier image of the pane, painted over when its size fits
        std::vector<IndicatorDrawingCommandPtr> commands;  // what it painted, in order
        std::optional<size_t> keptRuns;  // the run signature of the pane's primitives at the start
        bool painted = false;
        QImage shown;  // the picture the pane's layer showed at the start, when its changes are followed
        std::optional<QRect> shownChange;  // what the new image changes of it, found on the run's thread
        // What the shown picture was painted with, and where the earlier image differs from it.
        std::shared_ptr<const std::vector<IndicatorDrawingCommandPtr>> shownCommands;
        std::optional<QRect> spareDiffers;
        // Painted only where the primitives changed: those columns of the shown picture, in a strip
        // of its height laid into it once the run is filed (the earlier image is left as it was).
        bool columnsOnly = false;
        QImage strip;
        QRect stripArea;  // where the strip lies in the picture; empty: nothing changed
        std::optional<std::pair<int, int>> rows;  // that the picture's paints touch, the strip's included
    };
    // The primitives of one lane within a pane's list: up to `end`.
    struct Segment {
        size_t end = 0;
        std::weak_ptr<IndicatorLane> lane;
    };
    // One run of the lanes over the same candles.
    struct Job {
        // What one run of a lane for one pane left, taken on the thread it ran on.
        struct Outcome {
            std::vector<IndicatorDrawingCommandPtr> commands;
            std::vector<IndicatorLane::Report> reports;
            size_t fingerprint = 0;  // of what it drew
            bool ran = false;
            bool limitExceeded = false;
            QString stopReason;
        };
        struct Entry {
            std::shared_ptr<IndicatorLane> lane;
            IndicatorLane::Run run;
            Outcome outcome;
        };
        // The runs, in the chart's order of indicators; a lane may run for two panes.
        std::vector<Entry> entries;
        std::vector<Prepaint> prepaints;
        IndicatorCandlesPtr candles;  // the runs read it where it lies
        std::map<std::optional<QString>, std::pair<double, double>> extremesWindows;  // of each pane
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
        // Small enough, as the last runs went, for one thread to run and paint it all in turn.
        bool inTurn = false;
    };
    // A run whose scripts and paints took less than this in all the last time goes on one thread:
    // waking more costs more processor time than it saves of a few ms.
    static constexpr double kInTurnRunMs = 8.0;

    CandleSeries loadedCandles(size_t candleCount, const CandleAt& candleAt, std::optional<qint64> replayTime) const;
    IndicatorCandlesPtr newestTail(size_t candleCount, const CandleAt& candleAt, const std::optional<CandlesKey>& key,
                            std::optional<qint64> replayTime) const;
    void keepPaneView(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey);
    void request(size_t candleCount, const CandleAt& candleAt, const std::optional<CandlesKey>& key);
    void start();
    void launch(std::shared_ptr<Job> job, std::vector<std::function<void()>> scripts);
    void finish(std::shared_ptr<Job> job);
    void releaseLeftovers();
    void apply(Job& job, std::vector<IndicatorDrawingCommandPtr>& retired);
    // What a pane's primitives came from: the runs for it (their lanes and what they drew) and
    // the notices of its stopped indicators.
    struct PaneSignature {
        size_t runs = 0;
        size_t notices = 0;
        bool operator==(const PaneSignature&) const = default;
    };
    static size_t runsSignature(const Job& job, const std::optional<QString>& pane);
    size_t noticesSignature(const std::optional<QString>& pane) const;
    void touch(const std::optional<QString>& pane);
    std::vector<Prepaint> prepaintsToMake();
    void prepaint(Job& job, QThreadPool* pool);  // none: in turn on this thread
    static void warmExtremes(Job& job);
    void paintWhole(Prepaint& p, const SubWindowSnapshot& snapshot);
    bool paintChangedColumns(Prepaint& p, const SubWindowSnapshot& snapshot);
    static std::optional<QRect> changedColumns(const Prepaint& p, const SubWindowSnapshot& snapshot);
    void keepPrepaints(Job& job);
    void keepColumns(Prepaint& p, QImage shownAtStart);
    static bool sameLayerView(const PaneLayerKey& run, const PaneLayerKey& kept);
    void showRunCommands(PaneLayer& layer, Prepaint& p, const std::vector<IndicatorDrawingCommandPtr>& filed);
    void cancelRun();
    void clearPrimitives();
    void clearPanes(const std::set<std::optional<QString>>& panes);  // their primitives let go of on the pool
    void clearPanes(const std::set<std::optional<QString>>& panes, std::vector<IndicatorDrawingCommandPtr>& retired);
    static std::optional<QString> paneOf(const Indicator& indicator);
    std::vector<QString> valueScripts() const;  // of the active indicators, in order
    void file(const std::optional<QString>& indicatorKey, const std::shared_ptr<IndicatorLane>& lane,
              const Job::Outcome& outcome);
    void passOn(const IndicatorLane& lane, const Job::Outcome& outcome);
    void fileNotices(const std::optional<QString>& indicatorKey);
    // Whether the indicator runs in the pane of that key (none: the main pane).
    static bool belongs(const Indicator& indicator, const std::optional<QString>& paneKey);
    void drawRound(const std::vector<PaneCanvas>& panes) const;  // panes of distinct keys
    std::optional<PaneLayerKey> paneLayerKey(const PaneCanvas& pane) const;
    const QString& applicationFontKey() const;
    void report(const JsEvaluationResult& result);
    void logNumberError(const QString& indicatorKey, const QString& channel, const QString& error);
    void print(const QString& line) const;

    Dependencies deps_;
    QString coreScript_;
    PropertiesParser propertiesParser_;
    std::vector<IndicatorPtr> activeIndicators_;
    std::vector<std::shared_ptr<IndicatorLane>> lanes_;  // one per active indicator, same order
    IndicatorsContext indicatorsContext_;
    std::vector<std::pair<const Indicator*, QString>> scripts_;  // active indicators and their code
    std::vector<QString> values_;  // their property values as scripts, in the same order
    std::map<std::optional<QString>, std::vector<IndicatorDrawingCommandPtr>> drawingCommands_;
    std::map<std::optional<QString>, std::vector<Segment>> segments_;
    std::map<std::optional<QString>, Json> paneViews_;  // the numbers of each pane's last build
    std::map<const Indicator*, QString> stopped_;        // and why
    std::set<std::pair<QString, QString>> numberErrorsLogged_;  // indicator key, channel
    IndicatorCandlesPtr candles_;  // of the last run asked for
    std::optional<CandlesKey> candlesKey_;  // what they were read from, when the build said
    std::optional<qint64> candlesReplayTime_;  // and the replay's time they were cut at
    bool indicatorsChanged_ = true;  // since the last run asked for
    std::shared_ptr<Job> running_;
    bool runWanted_ = false;       // once the run in progress ends
    int runsStarted_ = 0;
    // Where the interface thread was last seen, which the engine's threads leave to it; shared
    // with the runs, which may end after the engine.
    std::shared_ptr<InterfaceProcessor> interfaceProcessor_ = std::make_shared<InterfaceProcessor>();
    // The pool's threads keep off the interface thread's processor.
    Workers offInterface(QThreadPool& pool) const;
    mutable QThreadPool pool_;     // painting
    std::unique_ptr<QThreadPool> scriptPool_ = std::make_unique<QThreadPool>();  // the scripts of a run
    std::unique_ptr<QThreadPool> runner_ = std::make_unique<QThreadPool>();      // one thread: the run in progress
    // What a background run reaches the engine through once its scripts have ended: nothing once
    // the engine has gone. An engine that goes while its run still runs leaves its threads there.
    struct RunLink {
        std::mutex mutex;
        IndicatorsEngine* engine = nullptr;
        int running = 0;  // runs started on the runner and not yet ended
        std::vector<std::unique_ptr<QThreadPool>> leftBehind;
    };
    const std::shared_ptr<RunLink> runLink_ = std::make_shared<RunLink>();
    static void endRun(RunLink& link, std::shared_ptr<Job> job, QThreadPool* pool);
    // How long an engine that goes waits for its run, interrupted, to end.
    static constexpr int kRunEndWaitMs = 200;
    // What finished runs left and the primitives they replaced, until a thread lets go of them.
    std::vector<std::shared_ptr<void>> leftovers_;
    static constexpr int kLeftoversWaitMs = 500;
    QTimer* leftoversTimer_ = nullptr;  // a child of the receiver
    std::unique_ptr<QObject> receiver_;  // of the runs' ends, on the engine's thread
    mutable IndicatorLayerPainter layerPainter_;
    mutable IndicatorLayerClearing layerClearing_;  // of the kept layers
    // The times each pane last asked for extremes over.
    mutable std::map<std::optional<QString>, std::pair<double, double>> extremesWindows_;
    mutable std::map<std::optional<QString>, PaneLayer> paneLayers_;  // of a background engine's panes
    mutable QFont keyedFont_;  // the application font the layers were last keyed with, and its key
    mutable QString keyedFontKey_;
    quint64 primitivesGeneration_ = 0;  // moves whenever the primitives may have changed
    std::map<std::optional<QString>, quint64> paneRevisions_;  // the generation of each pane's last change
    std::map<std::optional<QString>, PaneSignature> paneSignatures_;  // of the panes filed by the last run
    mutable LayerPaints layerPaints_;
};

}  // namespace zt
