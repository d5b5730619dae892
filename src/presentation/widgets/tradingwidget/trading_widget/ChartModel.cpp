#include "presentation/widgets/tradingwidget/trading_widget/ChartModel.h"

#include <QMetaObject>
#include <utility>

namespace zt {

namespace {
constexpr ChartInvalidationMask runsIndicators =
    chartInvalidateIndicators | chartInvalidateAllPanes | chartInvalidateLayout;
}

ChartModel::ChartModel(Dependencies deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
    if (!deps_.clock) deps_.clock = Clock::system();
    frameTimer_ = deps_.clock->makeTimer([this] { onFrame(); });
    indicatorTimer_ = deps_.clock->makeTimer([this] { onIndicatorTimer(); });
}

ChartModel::~ChartModel() = default;

void ChartModel::invalidate(ChartInvalidationMask mask) {
    if (mask == chartInvalidateNone) return;
    pending_ |= mask;
    if ((mask & chartInvalidateLastBar) && !(mask & runsIndicators)) {
        indicatorsBehind_ = true;
        scheduleIndicators();
    }
    scheduleFrame();
}

void ChartModel::invalidateNow(ChartInvalidationMask mask) {
    pending_ |= mask;
    if (pending_ == chartInvalidateNone) return;
    ++frames_;
    emit frameDue();
}

ChartInvalidationMask ChartModel::takePending() {
    const ChartInvalidationMask taken = std::exchange(pending_, chartInvalidateNone);
    if (taken & runsIndicators) {
        lastIndicatorsMs_ = deps_.clock->nowMs();
        indicatorsBehind_ = false;
    }
    return taken;
}

void ChartModel::scheduleFrame() {
    if (frameQueued_ || frameTimer_->isActive()) return;
    const qint64 now = deps_.clock->nowMs();
    const qint64 due = lastFrameMs_ ? *lastFrameMs_ + deps_.frame.count() : now;
    if (due <= now) {
        // A frame is due already: the next turn of the event loop, after the rest of this one.
        // Its time counts from now, so that data coming on a beat of one frame (a series that
        // announces once per frame) finds the next one due, not a millisecond away.
        frameQueued_ = true;
        lastFrameMs_ = now;
        QMetaObject::invokeMethod(
            this,
            [this] {
                frameQueued_ = false;
                emitFrame();
            },
            Qt::QueuedConnection);
        return;
    }
    frameTimer_->start(std::chrono::milliseconds(due - now));
}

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
    scheduleFrame();
}

void ChartModel::onFrame() {
    if (pending_ == chartInvalidateNone) return;
    lastFrameMs_ = deps_.clock->nowMs();
    emitFrame();
}

void ChartModel::emitFrame() {
    if (pending_ == chartInvalidateNone) return;
    ++frames_;
    emit frameDue();
}

}  // namespace zt
