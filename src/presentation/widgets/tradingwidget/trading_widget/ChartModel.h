#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

#include "core/system/Clock.h"

namespace zt {

// What a change to a chart needs painted again, as a mask: a frame merges the changes of every
// message that came since the last one.
enum ChartInvalidation : unsigned {
    chartInvalidateNone = 0,
    // The newest bar changed in place: its candle and the last-price line and label.
    chartInvalidateLastBar = 1u << 0,
    // The panes that show indicators run them again (their inputs changed).
    chartInvalidateIndicators = 1u << 1,
    // Every pane's view again: bars moved (scroll, zoom, bars added, replay step).
    chartInvalidateAllPanes = 1u << 2,
    // The panes themselves again (added, removed, resized) and every pane's view.
    chartInvalidateLayout = 1u << 3,
    // A run of the indicators ended: the panes of their own that show them take its primitives
    // (their price range and picture); nothing runs for it.
    chartInvalidateIndicatorResults = 1u << 4,
    // A pane's price range moved a step towards its new values: the panes whose range moves
    // paint that step.
    chartInvalidateRangeStep = 1u << 5,
    // A run of the indicators ended, and indicators draw over the price: the price pane takes its
    // primitives. It repaints that pane: it goes with the changes from data.
    chartInvalidateOverlayResults = 1u << 6,
};
using ChartInvalidationMask = unsigned;

// The state of one chart view that is not a widget: what changed since the view last painted,
// and when it paints next. Changes are merged and handed to the view so that no pane repaints more
// than once per frame, whatever their rate: what repaints the price pane alone (the newest bar, a
// run's primitives drawn over the price) goes on the price pane's beat, a run's primitives in the
// panes of their own on theirs, so that a run's end does not move the newest bar's frame; what
// repaints every pane (bars moved, a price range's step) once both may repaint, with everything
// that waits. A run asked for goes at once; a gesture of the user's is handed over at once. A change of the newest bar alone runs the indicators again
// at most once per indicator frame, 80 ms, so that they show it within 100 ms (the candle and the
// last price follow every frame).
//
// It also counts what a chart view must not do per message: frames handed over, and resets of
// the engines (each parses the indicators' declarations again).
class ChartModel : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<Clock> clock = Clock::system();
        // Whole milliseconds: 17 keeps the frames at 60 a second at most, however late they come.
        std::chrono::milliseconds frame{17};
        std::chrono::milliseconds indicatorFrame{80};
    };

    explicit ChartModel(Dependencies deps, QObject* parent = nullptr);
    ~ChartModel() override;

    // A change from data: handed over with the next frame.
    void invalidate(ChartInvalidationMask mask);
    // A change that comes on a beat of its own, on a turn of the event loop that holds nothing
    // else (a series' timer, a run's end): when its frame is due it is handed over now and
    // painted now, without the turns a posted frame and a posted repaint cost; otherwise it waits
    // as invalidate's change does. The model's own timers hand their frames over the same way.
    void invalidateOnBeat(ChartInvalidationMask mask);
    // A change the user made: handed over now, with whatever waits.
    void invalidateNow(ChartInvalidationMask mask);
    // What the frame being handed over carries (outside a frame: all that waits); the view takes
    // it when it paints. What was not due yet waits for its own frame.
    ChartInvalidationMask takePending();
    ChartInvalidationMask pending() const { return pending_; }
    // The frame being handed over is painted at once, on this turn (a frame on a beat).
    bool paintsNow() const { return paintsNow_; }

    void countEngineReset() { ++engineResets_; }
    int engineResets() const { return engineResets_; }
    int frames() const { return frames_; }

signals:
    // A frame is due: the view takes the pending change and repaints what it names.
    void frameDue();

private:
    void merge(ChartInvalidationMask mask);
    // On a turn of the event loop of its own: what is due goes now, to be painted now.
    void handOverOnOwnTurn();
    void scheduleFrame();
    void scheduleIndicators();
    void onFrameTimer();
    void onIndicatorTimer();
    // What may be handed over at that time: what repaints a pane 17 ms after the last frame that
    // repainted it, a run asked for at once.
    ChartInvalidationMask dueAt(qint64 now) const;
    // When the panes last repainted then may repaint again.
    qint64 freeAt(const std::optional<qint64>& lastMs, qint64 now) const;
    std::optional<qint64> nextDue(qint64 now) const;
    void markHandedOver(ChartInvalidationMask due, qint64 at);
    void emitFrame(ChartInvalidationMask due);

    Dependencies deps_;
    ChartInvalidationMask pending_ = chartInvalidateNone;
    ChartInvalidationMask handing_ = ~ChartInvalidationMask(0);  // what takePending takes
    // Made once: a stream of data starts them at every frame.
    std::unique_ptr<ReusableTimer> frameTimer_;
    std::unique_ptr<ReusableTimer> indicatorTimer_;
    qint64 timerDueMs_ = 0;
    bool frameQueued_ = false;
    // The last frames that repainted the price pane, and the panes of their own.
    std::optional<qint64> lastPricePaneMs_;
    std::optional<qint64> lastOwnPanesMs_;
    std::optional<qint64> lastIndicatorsMs_;
    bool indicatorsBehind_ = false;
    bool paintsNow_ = false;
    int engineResets_ = 0;
    int frames_ = 0;
};

}  // namespace zt
