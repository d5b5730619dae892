#pragma once

#include <QPointF>
#include <functional>
#include <memory>

#include "core/system/Clock.h"

namespace zt {

// Turns the presses, moves and releases of one pointer into pans, taps and double taps, as a
// touch-and-mouse toolkit does:
// - every press is a pan down; moving more than 2 px while pressed makes it a pan (updates,
//   then an end at the release) and no tap;
// - a press released without a pan is a tap: tap down (100 ms into a held press, or when the
//   tap is decided), tap up and tap, once no second press came within 300 ms;
// - a second press within 300 ms and 100 px of a tap is a double tap down, and neither press
//   makes a tap.
// Timeouts run on the injected clock.
class PointerGestures {
public:
    static constexpr double panSlop = 2;
    static constexpr double doubleTapSlop = 100;
    static constexpr int pressTimeoutMs = 100;
    static constexpr int doubleTapTimeoutMs = 300;

    struct Handlers {
        std::function<void(QPointF)> onPanDown;
        std::function<void(QPointF position, QPointF delta)> onPanUpdate;
        std::function<void()> onPanEnd;
        std::function<void()> onTapDown;
        std::function<void()> onTapUp;
        std::function<void()> onTap;
        std::function<void()> onDoubleTapDown;
    };

    PointerGestures(std::shared_ptr<Clock> clock, Handlers handlers);
    ~PointerGestures();

    void press(QPointF position);
    void move(QPointF position);
    void release(QPointF position);
    // The pointer is gone (the view lost it): a pan ends, a pending tap is dropped.
    void cancel();

    bool isPressed() const { return pressed_; }
    bool isPanning() const { return panning_; }

private:
    void fireTapDown();
    void decideTap();

    std::shared_ptr<Clock> clock_;
    Handlers handlers_;
    bool pressed_ = false;
    bool panning_ = false;
    bool secondTap_ = false;
    bool tapDownSent_ = false;
    QPointF pressAt_;
    QPointF last_;
    std::optional<QPointF> pendingTapAt_;  // a released tap that waits for a second press
    std::unique_ptr<ClockTimer> pressTimer_;
    std::unique_ptr<ClockTimer> tapTimer_;
};

}  // namespace zt
