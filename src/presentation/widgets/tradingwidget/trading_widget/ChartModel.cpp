#include "presentation/widgets/tradingwidget/trading_widget/ChartModel.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace zt {

namespace {
constexpr ChartInvalidationMask runsIndicators =
    chartInvalidateIndicators | chartInvalidateAllPanes | chartInvalidateLayout;
// What repaints the price pane alone: the newest bar, a run's primitives drawn over the price.
constexpr ChartInvalidationMask pricePane = chartInvalidateLastBar | chartInvalidateOverlayResults;
// What repaints the panes of their own alone: a run's primitives there. They go on a beat of their
// own, so that a run's end does not move the newest bar's frame.
constexpr ChartInvalidationMask ownPanes = chartInvalidateIndicatorResults;
// A run asked for of the newest bar alone comes 80 ms apart already, and paints nothing itself:
// it goes as soon as it is asked for, moving neither beat.
constexpr ChartInvalidationMask runRequest = chartInvalidateIndicators;
constexpr ChartInvalidationMask everything = ~ChartInvalidationMask(0);
// The rest repaints every pane: bars moved, panes laid out again, a price range's step.
constexpr ChartInvalidationMask allPanes = everything & ~(pricePane | ownPanes | runRequest);
}

ChartModel::ChartModel(Dependencies deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
    if (!deps_.clock) deps_.clock = Clock::system();
    frameTimer_ = deps_.clock->makeTimer([this] { onFrameTimer(); });
    indicatorTimer_ = deps_.clock->makeTimer([this] { onIndicatorTimer(); });
}

ChartModel::~ChartModel() = default;

void ChartModel::merge(ChartInvalidationMask mask) {
    pending_ |= mask;
    if ((mask & chartInvalidateLastBar) && !(mask & runsIndicators)) {
        indicatorsBehind_ = true;
        scheduleIndicators();
    }
}

void ChartModel::invalidate(ChartInvalidationMask mask) {
    if (mask == chartInvalidateNone) return;
    merge(mask);
    scheduleFrame();
}

void ChartModel::invalidateOnBeat(ChartInvalidationMask mask) {
    if (mask == chartInvalidateNone) return;
    merge(mask);
    handOverOnOwnTurn();
}

void ChartModel::handOverOnOwnTurn() {
    // A frame posted for this turn's end takes what came with the rest.
    if (frameQueued_) return;
    const qint64 now = deps_.clock->nowMs();
    const ChartInvalidationMask due = dueAt(now);
    if (pending_ & due) {
        frameTimer_->cancel();
        markHandedOver(due, now);
        paintsNow_ = true;
        emitFrame(due);
        paintsNow_ = false;
    }
    scheduleFrame();  // what was not due waits for its time
}

void ChartModel::invalidateNow(ChartInvalidationMask mask) {
    pending_ |= mask;
    emitFrame(everything);
}

ChartInvalidationMask ChartModel::takePending() {
    const ChartInvalidationMask taken = pending_ & handing_;
    pending_ &= ~taken;
    if (taken & runsIndicators) {
        lastIndicatorsMs_ = deps_.clock->nowMs();
        indicatorsBehind_ = false;
    }
    return taken;
}

qint64 ChartModel::freeAt(const std::optional<qint64>& lastMs, qint64 now) const {
    return lastMs ? std::max(now, *lastMs + deps_.frame.count()) : now;
}

ChartInvalidationMask ChartModel::dueAt(qint64 now) const {
    const bool priceFree = freeAt(lastPricePaneMs_, now) <= now;
    const bool ownFree = freeAt(lastOwnPanesMs_, now) <= now;
    // A change of every pane goes once every pane may repaint, and takes the others with it; they
    // wait with it, so that it does not wait for ever behind them.
    if (pending_ & allPanes) return priceFree && ownFree ? everything : chartInvalidateNone;
    ChartInvalidationMask due = chartInvalidateNone;
    if (priceFree) due |= pricePane;
    if (ownFree) due |= ownPanes;
    // A run asked for waits with the newest bar's change when that waits: its frame runs it.
    if (!(pending_ & pricePane & ~due)) due |= runRequest;
    return due;
}

std::optional<qint64> ChartModel::nextDue(qint64 now) const {
    if (pending_ & allPanes) return std::max(freeAt(lastPricePaneMs_, now), freeAt(lastOwnPanesMs_, now));
    std::optional<qint64> next;
    auto consider = [&next](qint64 at) {
        if (!next || at < *next) next = at;
    };
    if (pending_ & pricePane) consider(freeAt(lastPricePaneMs_, now));
    else if (pending_ & runRequest) consider(now);
    if (pending_ & ownPanes) consider(freeAt(lastOwnPanesMs_, now));
    return next;
}

void ChartModel::markHandedOver(ChartInvalidationMask due, qint64 at) {
    const ChartInvalidationMask handed = pending_ & due;
    if (handed & (pricePane | allPanes)) lastPricePaneMs_ = at;
    if (handed & (ownPanes | allPanes)) lastOwnPanesMs_ = at;
}

void ChartModel::scheduleFrame() {
    if (frameQueued_) return;
    const qint64 now = deps_.clock->nowMs();
    const ChartInvalidationMask due = dueAt(now);
    if (pending_ & due) {
        // Due already: the next turn of the event loop, after the rest of this one. Its time
        // counts from now, so that data coming on a beat of one frame (a series announces once
        // per frame) finds the next one due, not a millisecond away.
        frameTimer_->cancel();
        frameQueued_ = true;
        markHandedOver(due, now);
        QMetaObject::invokeMethod(
            this,
            [this, due, now] {
                frameQueued_ = false;
                markHandedOver(due, now);
                emitFrame(due);
                scheduleFrame();  // what was not due waits for its time
            },
            Qt::QueuedConnection);
        return;
    }
    const std::optional<qint64> next = nextDue(now);
    if (!next || (frameTimer_->isActive() && timerDueMs_ <= *next)) return;
    timerDueMs_ = *next;
    frameTimer_->start(std::chrono::milliseconds(*next - now));
}

void ChartModel::onFrameTimer() { handOverOnOwnTurn(); }

void ChartModel::scheduleIndicators() {
    if (indicatorTimer_->isActive()) return;
    const qint64 now = deps_.clock->nowMs();
    const qint64 due = lastIndicatorsMs_ ? *lastIndicatorsMs_ + deps_.indicatorFrame.count() : now;
    if (due <= now) {
        pending_ |= chartInvalidateIndicators;
        return;
    }
    indicatorTimer_->start(std::chrono::milliseconds(due - now));
}

void ChartModel::onIndicatorTimer() {
    if (!indicatorsBehind_) return;
    pending_ |= chartInvalidateIndicators;
    handOverOnOwnTurn();
}

void ChartModel::emitFrame(ChartInvalidationMask due) {
    if (!(pending_ & due)) return;
    handing_ = due;
    ++frames_;
    emit frameDue();
    handing_ = everything;
}

}  // namespace zt
