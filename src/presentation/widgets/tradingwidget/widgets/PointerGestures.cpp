/*
 * Tracks one pointer across press, move and release and turns it into gesture callbacks. A press
 * always reports pan down and starts a 100-ms timer for tap down. Moving past the slop switches to
 * panning and drops that timer. A release without a pan parks the tap in pendingTapAt_ until the
 * 300-ms timer or a distant press decides it, while a near press makes it a double tap.
 */
#include "presentation/widgets/tradingwidget/widgets/PointerGestures.h"

#include <QLineF>
#include <optional>

namespace zt {

PointerGestures::PointerGestures(std::shared_ptr<Clock> clock, Handlers handlers)
    : clock_(std::move(clock)), handlers_(std::move(handlers)) {}

PointerGestures::~PointerGestures() = default;

void PointerGestures::press(QPointF position) {
    pressed_ = true;
    panning_ = false;
    pressAt_ = last_ = position;
    // Computed before pendingTapAt_ is cleared; e.g. a tap at (0,0) then a press at (60,80) is 100
    // px away, a double tap, while (61,80) decides the first tap now.
    secondTap_ = pendingTapAt_ && QLineF(*pendingTapAt_, position).length() <= doubleTapSlop;
    if (pendingTapAt_ && !secondTap_) decideTap();  // too far: the first tap stands alone
    pendingTapAt_.reset();
    tapTimer_.reset();
    if (handlers_.onPanDown) handlers_.onPanDown(position);
    if (secondTap_) {
        if (handlers_.onDoubleTapDown) handlers_.onDoubleTapDown();
        return;
    }
    // Cleared per press, so tap down is sent once whether the timer or decideTap gets there first.
    tapDownSent_ = false;
    pressTimer_ = clock_->startTimer(std::chrono::milliseconds(pressTimeoutMs), [this] {
        // The state is checked when the timer fires, since the press may have become a pan or been
        // released.
        if (pressed_ && !panning_) fireTapDown();
    });
}

void PointerGestures::move(QPointF position) {
    if (!pressed_) return;
    if (!panning_) {
        // Within the slop the press may still be a tap; the first update then carries the
        // whole way from the press.
        if (QLineF(pressAt_, position).length() <= panSlop) return;
        panning_ = true;
        pressTimer_.reset();
    }
    const QPointF delta = position - last_;
    last_ = position;
    if (handlers_.onPanUpdate) handlers_.onPanUpdate(position, delta);
}

void PointerGestures::release(QPointF position) {
    if (!pressed_) return;
    pressed_ = false;
    pressTimer_.reset();
    if (panning_) {
        panning_ = false;
        if (handlers_.onPanEnd) handlers_.onPanEnd();
        return;
    }
    // The second press of a double tap ends without any tap.
    if (secondTap_) {
        secondTap_ = false;
        return;
    }
    pendingTapAt_ = position;
    tapTimer_ = clock_->startTimer(std::chrono::milliseconds(doubleTapTimeoutMs), [this] { decideTap(); });
}

void PointerGestures::cancel() {
    pressTimer_.reset();
    tapTimer_.reset();
    pendingTapAt_.reset();
    const bool wasPanning = panning_;
    pressed_ = panning_ = secondTap_ = false;
    // A cancel never sends tap callbacks; only an ongoing pan gets its end.
    if (wasPanning && handlers_.onPanEnd) handlers_.onPanEnd();
}

void PointerGestures::fireTapDown() {
    if (tapDownSent_) return;
    tapDownSent_ = true;
    if (handlers_.onTapDown) handlers_.onTapDown();
}

void PointerGestures::decideTap() {
    pendingTapAt_.reset();
    fireTapDown();
    if (handlers_.onTapUp) handlers_.onTapUp();
    if (handlers_.onTap) handlers_.onTap();
}

}  // namespace zt
