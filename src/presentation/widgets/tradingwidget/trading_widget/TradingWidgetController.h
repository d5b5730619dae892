#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "models/addin/ChartTimeMapping.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/candles/CandleStickList.h"
#include "models/user_context/ChartingContext.h"
#include "presentation/widgets/tradingwidget/replayengine/ReplayEngine.h"
#include "presentation/widgets/tradingwidget/trading_widget/ChartModel.h"

namespace zt {

// The state of one chart view: the chart shown, its candle series, the horizontal view state
// (candle width, scroll index, pan origin), the time mapping derived from them, the chart-wide
// snapshot the drawing and order layers share, and the view's replay engine. It emits changed()
// when the view must be rebuilt; change() tells, while it is handled, what changed.
//
// Bars are indexed from the newest (index 0); scrollIndex is the index of the bar at the right
// edge of the chart area, -n leaving n empty slots right of the newest bar. The chart view
// changes the scroll and zoom fields directly while the user pans and zooms.
//
// Shared (the sub-window snapshots hold it as their time mapping): make it with make_shared.
class TradingWidgetController : public QObject,
                                public ChartTimeMapping,
                                public std::enable_shared_from_this<TradingWidgetController> {
    Q_OBJECT
public:
    // The shared series of an instrument and timeframe (the candle list factory's create).
    using CandleListSource =
        std::function<std::shared_ptr<CandleStickList>(const InstrumentPtr&, InstrumentTimeframe)>;

    static constexpr double defaultCandleWidth = 6;
    static constexpr double minCandleWidth = 2;
    static constexpr double maxCandleWidth = 20;
    static constexpr int defaultScrollIndex = -10;

    // What a notification announces: what the view must paint again, whether the engines'
    // inputs (the chart, the series) changed, and whether it comes from data (live bars,
    // batches of older bars), which the view merges per frame.
    struct Change {
        ChartInvalidationMask invalidation = chartInvalidateLayout;
        bool inputs = true;
        bool fromData = false;
        // Data on the series' own beat, on a turn of the event loop of its own.
        bool onBeat = false;
    };

    explicit TradingWidgetController(CandleListSource candleSource);
    ~TradingWidgetController() override;

    double candleWidth = defaultCandleWidth;  // kept within [2, 20] by every operation
    std::shared_ptr<CandleStickList> candles;
    const std::shared_ptr<ChartingSnapshot> snapshot = std::make_shared<ChartingSnapshot>();
    double dragStartX = 0;
    int dragStartIndex = defaultScrollIndex;
    int scrollIndex = defaultScrollIndex;
    QPointer<ReplayEngine> replayEngine;

    qint64 leftTime() const override { return leftTime_; }
    double pixelToTimeRatio() const override { return pixelToTimeRatio_; }

    const ChartingContextPtr& chartingContext() const { return chartingContext_; }
    // Stores the chart, refreshes the snapshot (which notifies) and notifies once more.
    void setChartingContext(ChartingContextPtr context);
    InstrumentTimeframe timeframe() const;
    std::shared_ptr<const ChartTimeMapping> timeMapping() const { return shared_from_this(); }

    // The engine's controller becomes this one.
    void attach(ReplayEngine* engine);

    // Replaces the series (shared per broker, symbol and timeframe) and resets the scroll
    // position; completes after its first load, then refreshes the snapshot. The series is set
    // before the first wait.
    QCoro::Task<> setCandles(InstrumentPtr instrument, InstrumentTimeframe timeframe);
    // Loads the series' first bars again when its broker could not be reached.
    QCoro::Task<> retryCandles();
    // The given time 30 slots left of the right edge. Needs a series with a bar.
    void moveAt(qint64 time);
    void resetView();
    void setPriceAutoFit();
    void zoomIn();
    void zoomOut();
    // Recomputes leftTime and pixelToTimeRatio for a chart area w pixels wide at candle width
    // cw; no notification. Needs a bar at index max(scrollIndex, 0).
    void updateTimeRatio(double w, double cw);

    // Replay, forwarded to the engine. Without one the readers answer neutrally and the
    // commands do nothing.
    double replaySpeed() const;
    void setReplaySpeed(double speed);
    bool replayIsPlaying() const;
    ReplayMode replayMode() const;
    void setReplayMode(ReplayMode mode);
    bool replayIsEnabled() const;
    void setReplayIsEnabled(bool enabled);
    // Turns replay on or off, with the range of the loaded bars and the time 100 bars back.
    void replayEnabled(bool enabled);
    void replayStepForward();
    void replayStepBackward();
    void replaySwitchPlayPause();
    void replaySeekTo(qint64 time);
    std::optional<qint64> replayCurrentTime() const;

    // Copies the chart's instrument, timeframe and series into the snapshot, then notifies.
    void onControllerChanged();
    void notifyListeners() { notify(Change{}); }
    // The change being announced, read while changed() is handled; everything otherwise.
    const Change& change() const { return change_; }

signals:
    void changed();

private:
    void onCandlesListEvent(const CandlesStickListEvent& event);
    void refreshSnapshot();
    void notify(Change change);
    void notifyView() { notify({chartInvalidateAllPanes, false, false}); }

    CandleListSource candleSource_;
    ChartingContextPtr chartingContext_;
    StreamSubscription candlesSubscription_;
    CandleStickListRevision seen_;  // of the series, at the last notification of its changes
    Change change_;
    qint64 leftTime_ = 0;
    double pixelToTimeRatio_ = 0;
};

using TradingWidgetControllerPtr = std::shared_ptr<TradingWidgetController>;

}  // namespace zt
