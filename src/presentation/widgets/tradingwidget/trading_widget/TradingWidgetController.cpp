/*
 * Implements the per-view controller that the chart view and its state read and change. setCandles
 * swaps in the shared series, resets the scroll and listens to the series through a weak pointer.
 * It refreshes the snapshot once the first load completes. Series events become a Change whose
 * invalidation comes from the revision delta. notify publishes a Change only while changed() is
 * being emitted, so handlers read it through change(). View commands edit the zoom and scroll
 * fields and announce all panes without new inputs. Replay calls go to the attached engine, or do
 * nothing when there is none.
 */
#include "presentation/widgets/tradingwidget/trading_widget/TradingWidgetController.h"

#include <algorithm>
#include <cmath>

namespace zt {

TradingWidgetController::TradingWidgetController(CandleListSource candleSource)
    : candleSource_(std::move(candleSource)) {}

TradingWidgetController::~TradingWidgetController() = default;

void TradingWidgetController::setChartingContext(ChartingContextPtr context) {
    chartingContext_ = std::move(context);
    // onControllerChanged already emits once with a default Change; the extra emit below runs
    // after notify has reset change_, so handlers again read the default (layout, inputs).
    onControllerChanged();
    emit changed();
}

InstrumentTimeframe TradingWidgetController::timeframe() const {
    // With no chart set the timeframe reads as d1.
    return chartingContext_ ? chartingContext_->currentTimeframe() : InstrumentTimeframe::d1;
}

void TradingWidgetController::attach(ReplayEngine* engine) {
    // replayEngine is a QPointer, so it reads null again once the engine object is destroyed.
    replayEngine = engine;
    if (engine) engine->controller = this;
}

QCoro::Task<> TradingWidgetController::setCandles(InstrumentPtr instrument, InstrumentTimeframe timeframe) {
    // Cancelling first means events of the previous series stop reaching onCandlesListEvent before
    // the new list is subscribed.
    candlesSubscription_.cancel();
    dragStartX = 0;
    dragStartIndex = defaultScrollIndex;
    scrollIndex = defaultScrollIndex;
    auto list = candleSource_(instrument, timeframe);
    // candles is assigned before the first co_await, so callers see the new series while it is
    // still loading.
    candles = list;
    if (list) seen_ = list->revision();
    // The listener and the rest of this coroutine may run after the controller is gone; each locks
    // the weak pointer and skips the work when it is empty.
    std::weak_ptr<TradingWidgetController> weak = weak_from_this();
    candlesSubscription_ = list->events().listen([weak](const CandlesStickListEvent& event) {
        if (auto self = weak.lock()) self->onCandlesListEvent(event);
    });
    co_await list->initialize();
    if (auto self = weak.lock()) self->onControllerChanged();
}

QCoro::Task<> TradingWidgetController::retryCandles() {
    auto list = candles;
    if (!list) co_return;
    std::weak_ptr<TradingWidgetController> weak = weak_from_this();
    co_await list->retry();
    if (auto self = weak.lock()) self->onControllerChanged();
}

void TradingWidgetController::onCandlesListEvent(const CandlesStickListEvent& event) {
    // An initialized event, or an event with no series, announces a full default Change (layout,
    // inputs), so the state sets its engines up again.
    if (event.type == CandlesStickListEventType::initialized || !candles) {
        notify(Change{});
        return;
    }
    // Bars were added or the newest changed: which, from the series' revision.
    const CandleStickListChange bars = candles->changesSince(seen_);
    seen_ = candles->revision();
    ChartInvalidationMask invalidation = chartInvalidateNone;
    if (bars.newestBarOnly()) invalidation = chartInvalidateLastBar;
    else if (bars.any()) invalidation = chartInvalidateAllPanes;
    notify({invalidation, false, true, candles->announcingOnBeat()});
}

void TradingWidgetController::refreshSnapshot() {
    if (chartingContext_) {
        snapshot->symbolInformation.instrument = chartingContext_->currentInstrument();
        snapshot->symbolInformation.timeframe = chartingContext_->currentTimeframe();
    }
    if (candles) snapshot->symbolInformation.candles = candles;
}

void TradingWidgetController::onControllerChanged() {
    refreshSnapshot();
    notify(Change{});
}

// change_ holds the change only during the emit and is put back to the default after it, so
// change() read outside a handler gives the default.
void TradingWidgetController::notify(Change change) {
    change_ = change;
    emit changed();
    change_ = Change{};
}

void TradingWidgetController::moveAt(qint64 time) {
    const qint64 tf = InstrumentTimeframeExtension::toDuration(timeframe()).count();
    // first() is the newest bar, index 0.
    const qint64 newest = candles->first().time;
    // Example: a time 40 timeframes older than the newest bar gives index 40, so scrollIndex
    // becomes 10 and that bar sits 30 slots left of the bar at the right edge.
    scrollIndex = static_cast<int>(std::llround(static_cast<double>(newest - time) / static_cast<double>(tf))) - 30;
    refreshSnapshot();
    notifyView();
}

void TradingWidgetController::resetView() {
    candleWidth = defaultCandleWidth;
    if (chartingContext_ && !chartingContext_->subWindowsContext.empty())
        chartingContext_->subWindowsContext.front()->setPriceAutoFit();
    dragStartX = 0;
    dragStartIndex = defaultScrollIndex;
    scrollIndex = defaultScrollIndex;
    // The time mapping is zeroed until the next updateTimeRatio.
    leftTime_ = 0;
    pixelToTimeRatio_ = 0;
    notifyView();
}

void TradingWidgetController::setPriceAutoFit() {
    if (chartingContext_ && !chartingContext_->subWindowsContext.empty())
        chartingContext_->subWindowsContext.front()->setPriceAutoFit();
    notifyView();
}

void TradingWidgetController::zoomIn() {
    // Steps of 2 pixels; from 19 the width becomes 20, the maximum.
    candleWidth = std::min(candleWidth + 2, maxCandleWidth);
    notifyView();
}

void TradingWidgetController::zoomOut() {
    candleWidth = std::max(candleWidth - 2, minCandleWidth);
    notifyView();
}

void TradingWidgetController::updateTimeRatio(double w, double cw) {
    const qint64 tf = InstrumentTimeframeExtension::toDuration(timeframe()).count();
    // t is the time of the bar at the right edge, or of the newest bar when scrollIndex is
    // negative.
    const qint64 t = (*candles)[static_cast<size_t>(std::max(scrollIndex, 0))].time;
    // Example: w=600, cw=6, scrollIndex=-10 gives floor(0.5-100+10) = -90, so leftTime is 90
    // timeframes before the newest bar, and one pixel covers tf/6 of time.
    const double slotCount = std::floor(0.5 - w / cw - std::min(scrollIndex, 0));
    leftTime_ = t + static_cast<qint64>(slotCount) * tf;
    pixelToTimeRatio_ = static_cast<double>(tf) / cw;
}

// ---- replay

double TradingWidgetController::replaySpeed() const { return replayEngine ? replayEngine->speed() : 1; }

void TradingWidgetController::setReplaySpeed(double speed) {
    if (replayEngine) replayEngine->setSpeed(speed);
}

bool TradingWidgetController::replayIsPlaying() const { return replayEngine && replayEngine->isPlaying(); }

ReplayMode TradingWidgetController::replayMode() const {
    return replayEngine ? replayEngine->mode() : ReplayMode::selectDate;
}

void TradingWidgetController::setReplayMode(ReplayMode mode) {
    if (replayEngine) replayEngine->setMode(mode);
}

bool TradingWidgetController::replayIsEnabled() const { return replayEngine && replayEngine->enabled(); }

void TradingWidgetController::setReplayIsEnabled(bool enabled) {
    if (replayEngine) replayEngine->setEnabled(enabled);
}

void TradingWidgetController::replayEnabled(bool enabled) {
    if (!replayEngine) return;
    ReplayEngine& engine = *replayEngine;
    engine.setEnabled(enabled);
    // With no bars the range collapses to the clock's current time.
    qint64 newest = engine.clock().nowMs();
    qint64 oldest = newest;
    if (candles && !candles->isEmpty()) {
        newest = candles->first().time;
        oldest = candles->last().time;
    }
    engine.setRange(oldest, newest);
    // The engine seeks to the newest bar, then steps back 100, so replay starts 100 bars before
    // the end.
    engine.seekTo(newest);
    engine.backward(100);
}

void TradingWidgetController::replayStepForward() {
    if (replayEngine) replayEngine->forward();
}

void TradingWidgetController::replayStepBackward() {
    if (replayEngine) replayEngine->backward();
}

void TradingWidgetController::replaySwitchPlayPause() {
    if (!replayEngine) return;
    if (replayEngine->isPlaying()) replayEngine->pause();
    else replayEngine->play();
}

void TradingWidgetController::replaySeekTo(qint64 time) {
    if (replayEngine) replayEngine->seekTo(time);
}

std::optional<qint64> TradingWidgetController::replayCurrentTime() const {
    // No engine and a disabled engine both read as no replay time.
    if (!replayEngine || !replayEngine->enabled()) return std::nullopt;
    return replayEngine->currentTime();
}

}  // namespace zt
