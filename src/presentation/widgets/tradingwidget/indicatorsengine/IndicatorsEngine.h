#pragma once

#include <QString>
#include <QThreadPool>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/js_engine/JSRuntimeSyncNative.h"
#include "models/candles/CandleStick.h"
#include "models/user_context/IndicatorsContext.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorDrawingCommand.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLane.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLayerPainter.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorMessages.h"
#include "services/indicators/BuiltInIndicators.h"
#include "services/indicators/Indicator.h"
#include "services/indicators/PropertiesParser.h"

class QPainter;

namespace zt {

class CandleStickList;
class SubWindowSnapshot;

// The asset of the library every indicator script runs with.
inline constexpr const char* kIndicatorCoreScript = "jscore/core.js";

// The bounds of one indicator script's evaluation: 1 s and 128 MB.
JsSyncLimits indicatorScriptLimits();

// Runs the indicator scripts of one chart. A run of a pane feeds the pane's candles and each
// indicator's property values into the indicator's script runtime and evaluates the scripts
// that belong to the pane; what they draw arrives as messages and is filed as drawing
// primitives under the pane's key (none for the main pane, else the key of the indicator it
// shows), in the order of the chart's indicators.
//
// Every script runs under the runtime's time and memory limits: one that exceeds them is
// stopped, its error printed, what it drew in that run dropped, and it is left out of the runs
// until the next initialize; meanwhile its pane shows its error at the top left. A script too
// long to parse is not run either and shows the same way. Property
// names and values reach scripts as JSON literals, the candles as a Float64Array: nothing a value
// holds can change the code that runs.
//
// The engine is used from the user-interface thread. Each indicator has a runtime of its own,
// so the scripts of a run (of one pane or of several) run side by side on a pool of threads, and
// the primitives of different indicators paint side by side into layers that are then laid
// over the canvas in order. What scripts print or log is passed on from the calling thread, in
// the indicators' order, once the run has ended.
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
    };

    IndicatorsEngine() : IndicatorsEngine(Dependencies{}) {}
    explicit IndicatorsEngine(Dependencies dependencies);
    ~IndicatorsEngine();
    IndicatorsEngine(const IndicatorsEngine&) = delete;
    IndicatorsEngine& operator=(const IndicatorsEngine&) = delete;

    // Chooses the visible indicators of the chart that the catalogue knows, in the chart's
    // order, and parses their property declarations. Stopped scripts run again.
    void initialize(const IndicatorsContext& context);
    const std::vector<IndicatorPtr>& activeIndicators() const { return activeIndicators_; }

    // One run of a pane over the candles of indices from (the newest shown) to `to` (one past
    // the oldest shown), plus up to 40 older ones for the scripts' warm-up; the candle list is
    // newest first.
    void executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                           const CandleStickList& candles, qint64 from, qint64 to);
    using CandleAt = std::function<const CandleStick&(size_t index)>;
    void executeIndicators(const SubWindowSnapshot& snapshot, const std::optional<QString>& indicatorKey,
                           size_t candleCount, const CandleAt& candleAt, qint64 from, qint64 to);

    // Runs of several panes of the chart over the same candles, all scripts side by side.
    struct PaneRun {
        const SubWindowSnapshot* snapshot = nullptr;
        std::optional<QString> indicatorKey;
        qint64 from = 0;
        qint64 to = 0;
    };
    // A pane named twice runs once.
    void executePanes(const std::vector<PaneRun>& panes, size_t candleCount, const CandleAt& candleAt);

    // The starting pair merged with the price extremes of the pane's primitives later than
    // `from`; NaN on either side gives NaN.
    std::pair<double, double> getExtremes(qint64 from, const std::optional<QString>& indicatorKey, double minimum,
                                          double maximum) const;

    std::vector<IndicatorDrawingCommandPtr>& getDrawingCommandsFor(const std::optional<QString>& indicatorKey);
    void clearDrawingCommandsFor(const std::optional<QString>& indicatorKey);

    // Paints the primitives of the snapshot's pane, in the order they were sent.
    void draw(QPainter& canvas, const SubWindowSnapshot& snapshot) const;
    // Paints several panes, each onto its own canvas, side by side (a pane named twice paints
    // onto both canvases, a canvas named twice takes both panes in turn).
    struct PaneCanvas {
        QPainter* canvas = nullptr;
        const SubWindowSnapshot* snapshot = nullptr;
    };
    void drawPanes(const std::vector<PaneCanvas>& panes) const;

    // The editor's test run: the script in a fresh runtime over one test candle, then the parse
    // of its declarations. A faulty declaration gives an error with line 0 and the parser's text.
    JsEvaluationResult compile(Indicator& indicator, const QString& code);

    // The property values of an indicator as the script text that fills the stores.
    QString propertyValuesScript(const Indicator& indicator) const;
    // Whether the indicator was stopped by a limit since the last initialize.
    bool isStopped(const Indicator& indicator) const;

private:
    // The primitives of one lane within a pane's list: up to `end`.
    struct Segment {
        size_t end = 0;
        std::weak_ptr<IndicatorLane> lane;
    };

    CandleSeries candleSeries(size_t candleCount, const CandleAt& candleAt, qint64 from, qint64 to) const;
    void file(const std::optional<QString>& indicatorKey, const std::shared_ptr<IndicatorLane>& lane);
    void fileNotices(const std::optional<QString>& indicatorKey);
    // Whether the indicator runs in the pane of that key (none: the main pane).
    static bool belongs(const Indicator& indicator, const std::optional<QString>& paneKey);
    void drawRound(const std::vector<PaneCanvas>& panes) const;  // panes of distinct keys
    void report(const JsEvaluationResult& result);
    void logNumberError(const QString& indicatorKey, const QString& channel, const QString& error);
    void print(const QString& line) const;

    Dependencies deps_;
    QString coreScript_;
    PropertiesParser propertiesParser_;
    std::vector<IndicatorPtr> activeIndicators_;
    std::vector<std::shared_ptr<IndicatorLane>> lanes_;  // one per active indicator, same order
    IndicatorsContext indicatorsContext_;
    std::map<std::optional<QString>, std::vector<IndicatorDrawingCommandPtr>> drawingCommands_;
    std::map<std::optional<QString>, std::vector<Segment>> segments_;
    std::map<const Indicator*, QString> stopped_;  // and why
    std::set<std::pair<QString, QString>> numberErrorsLogged_;  // indicator key, channel
    mutable QThreadPool pool_;
    mutable IndicatorLayerPainter layerPainter_;
};

}  // namespace zt
