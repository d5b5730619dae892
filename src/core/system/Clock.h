#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace zt {

// A one-shot timer started by a Clock. Destroying the handle cancels the timer.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// A timer started again and again with the same callback (a frame's timer, 60 times a second):
// one object serves every start. Destroying it cancels it.
class ReusableTimer {
public:
    virtual ~ReusableTimer() = default;
    // Calls the callback once after delay (a negative delay counts as zero); a start while it
    // waits replaces that wait.
    virtual void start(std::chrono::milliseconds delay) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// The time source and the timers that behaviour depends on (retries, breakers, periods).
// Production code takes the system clock; tests pass a fake one and move time by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the epoch (UTC).
    virtual qint64 nowMs() const = 0;
    // The current time as a local date-time.
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

    // Calls onFire once after delay, unless the returned handle is cancelled or destroyed first.
    virtual std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay,
                                                   std::function<void()> onFire) = 0;

    // A timer that calls onFire at each start's end; the clock must outlive it. Built on
    // startTimer unless the clock has a cheaper way.
    virtual std::unique_ptr<ReusableTimer> makeTimer(std::function<void()> onFire);

    // Completes after delay (a negative delay counts as zero); built on startTimer.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds delay);
    // The timer of a wait made without sleep (one that a cancellation may end early): startTimer
    // unless the clock tells waits apart from other timers.
    virtual std::unique_ptr<ClockTimer> startSleepTimer(std::chrono::milliseconds delay, std::function<void()> onFire) {
        return startTimer(delay, std::move(onFire));
    }

    // The process-wide system clock (stateless apart from Qt's timers).
    static std::shared_ptr<Clock> system();
};

}  // namespace zt
