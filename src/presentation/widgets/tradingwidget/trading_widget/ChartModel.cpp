#include "presentation/widgets/tradingwidget/trading_widget/ChartModel.h"

#include <QMetaObject>
#include <utility>

namespace zt {

namespace {
constexpr ChartInvalidationMask runsIndicators =
    chartInvalidateIndicators | chartInvalidateAllPanes | chartInvalidateLayout;
// A finished run's primitives repaint the indicator panes alone: they go on a beat of their own,
// so that a run's end does not move the next frame of data.
constexpr ChartInvalidationMask runResults = chartInvalidateIndicatorResults;
// A run asked for of the newest bar alone comes 80 ms apart already, and paints nothing itself:
// it goes as soon as it is asked for, moving neither beat.
constexpr ChartInvalidationMask runRequest = chartInvalidateIndicators;
constexpr ChartInvalidationMask everything = ~ChartInvalidationMask(0);
constexpr ChartInvalidationMask fromData = everything & ~(runResults | runRequest);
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

ChartInvalidationMask ChartModel::dueAt(qint64 now) const {
    ChartInvalidationMask due = chartInvalidateNone;
    // A run asked for waits with changes from data that wait: their frame runs it.
    if (!lastDataFrameMs_ || *lastDataFrameMs_ + deps_.frame.count() <= now) due |= fromData | runRequest;
    else if (!(pending_ & fromData)) due |= runRequest;
    if (!lastResultsFrameMs_ || *lastResultsFrameMs_ + deps_.frame.count() <= now) due |= runResults;
    return due;
}

std::optional<qint64> ChartModel::nextDue(qint64 now) const {
    std::optional<qint64> next;
    auto consider = [&](const std::optional<qint64>& last) {
        const qint64 at = last ? *last + deps_.frame.count() : now;
        if (!next || at < *next) next = at;
    };
    if (pending_ & fromData) consider(lastDataFrameMs_);
    else if (pending_ & runRequest) consider(std::nullopt);
    if (pending_ & runResults) consider(lastResultsFrameMs_);
    return next;
}

void ChartModel::markHandedOver(ChartInvalidationMask due, qint64 at) {
    if (pending_ & due & fromData) lastDataFrameMs_ = at;
    if (pending_ & due & runResults) lastResultsFrameMs_ = at;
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
