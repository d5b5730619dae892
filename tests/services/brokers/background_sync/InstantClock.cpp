/*
 * Fakes time for code that runs on worker threads. startTimer records each delay and normally
 * schedules the callback for the next event-loop turn of the calling thread, moving the clock to
 * the timer's due moment just before it runs. Once holdLongTimers has set a threshold, a delay at
 * or above it is parked in held_ instead, until releaseHeld posts it back to the thread that
 * started it; passTimers lets a set number of timers of one delay skip holding. mutex_ guards the
 * recorded delays, the held list, the threshold and the passes, while now_ is an atomic that only
 * moves forward.
 */
#include "InstantClock.h"

#include <QMutexLocker>
#include <QObject>
#include <algorithm>

namespace zt::test {

// A held timer: its callback and an object on the thread that started it.
struct InstantClock::Held {
    // Created on the starting thread in startTimer and deleted by the HeldTimer's destructor;
    // releaseHeld queues the callback onto it so that it runs on that thread, and skips entries
    // whose context is already null.
    QObject* context = nullptr;
    std::function<void()> onFire;
    // Absolute clock time at which the timer was due; the released callback moves now_ here before
    // it runs.
    qint64 due = 0;
    qint64 delay = 0;
    // Cleared by cancel or on firing; heldCount ignores entries with it cleared, and startTimer
    // prunes them.
    bool live = true;
};

class InstantClock::HeldTimer final : public ClockTimer {
public:
    HeldTimer(InstantClock& clock, std::shared_ptr<Held> held) : clock_(clock), held_(std::move(held)) {}
    // On the thread that started the timer.
    ~HeldTimer() override {
        // Cancelling first means a release already queued for this timer finds live false and does
        // nothing.
        cancel();
        QMutexLocker lock(&clock_.mutex_);
        // Deleted under the same mutex that releaseHeld holds while it reads context, so a release
        // never queues onto an object being freed.
        delete held_->context;
        held_->context = nullptr;
    }
    void cancel() override {
        QMutexLocker lock(&clock_.mutex_);
        held_->live = false;
    }
    bool isActive() const override {
        QMutexLocker lock(&clock_.mutex_);
        return held_->live;
    }

private:
    InstantClock& clock_;
    std::shared_ptr<Held> held_;
};

InstantClock::~InstantClock() = default;

// Moves time forward only. compare_exchange_weak reloads now on failure, so with now 1000, due
// 1500 and a racing write of 2000, the loop ends and 2000 is kept.
void InstantClock::advanceTo(qint64 due) {
    qint64 now = now_.load();
    while (now < due && !now_.compare_exchange_weak(now, due)) {
    }
}

std::unique_ptr<ClockTimer> InstantClock::startTimer(std::chrono::milliseconds delay, std::function<void()> onFire) {
    // A negative delay counts as zero for the due time, but the raw count is what gets recorded
    // and compared with the threshold.
    const qint64 due = nowMs() + std::max<qint64>(0, delay.count());
    {
        QMutexLocker lock(&mutex_);
        requested_.push_back(delay.count());
        // Holding applies only after holdLongTimers. Each pass left for that exact delay lets one
        // timer through instead: passTimers(5h, 1) lets the first 5 h timer fire at once and holds
        // the second.
        if (holdThreshold_ && delay.count() >= *holdThreshold_) {
            if (passes_[delay.count()] > 0) {
                --passes_[delay.count()];
            } else {
                auto held = std::make_shared<Held>();
                held->context = new QObject();
                held->onFire = std::move(onFire);
                held->due = due;
                held->delay = delay.count();
                // Entries already cancelled or fired are dropped here, so held_ does not grow
                // cycle after cycle.
                std::erase_if(held_, [](const std::shared_ptr<Held>& h) { return !h->live; });
                held_.push_back(held);
                // The HeldTimer shares this entry with held_, so cancel and isActive see the same
                // live flag that releaseHeld checks.
                return std::make_unique<HeldTimer>(*this, held);
            }
        }
    }
    // A system timer of no delay fires from this thread's event loop.
    return Clock::system()->startTimer(std::chrono::milliseconds(0), [this, due, onFire = std::move(onFire)] {
        // Time jumps to the due moment before the callback, so a nowMs read inside it sees the
        // full delay as passed.
        advanceTo(due);
        onFire();
    });
}

void InstantClock::holdLongTimers(std::chrono::milliseconds threshold) {
    QMutexLocker lock(&mutex_);
    holdThreshold_ = threshold.count();
}

void InstantClock::passTimers(std::chrono::milliseconds delay, int count) {
    QMutexLocker lock(&mutex_);
    passes_[delay.count()] = count;
}

int InstantClock::heldCount(std::optional<std::chrono::milliseconds> delay) const {
    QMutexLocker lock(&mutex_);
    return int(std::count_if(held_.begin(), held_.end(), [&](const std::shared_ptr<Held>& h) {
        return h->live && (!delay || h->delay == delay->count());
    }));
}

void InstantClock::releaseHeld(std::chrono::milliseconds delay) {
    QMutexLocker lock(&mutex_);
    for (const auto& held : held_) {
        // Skips timers that were cancelled or fired, those whose HeldTimer is gone, and timers of
        // any other delay.
        if (!held->live || !held->context || held->delay != delay.count()) continue;
        // Only a weak reference goes into the queued call; if startTimer prunes the entry before
        // the call runs, lock fails and nothing fires.
        std::weak_ptr<Held> weak = held;
        QMetaObject::invokeMethod(
            held->context,
            [this, weak] {
                auto alive = weak.lock();
                std::function<void()> onFire;
                {
                    QMutexLocker inner(&mutex_);
                    // Live is checked again on the target thread: a cancel made between release
                    // and this turn wins, and releasing twice fires once.
                    if (!alive || !alive->live) return;
                    alive->live = false;
                    // The callback is copied out and run after the lock is dropped, so it can
                    // start or cancel timers on this clock without blocking on the non-recursive
                    // mutex.
                    onFire = alive->onFire;
                }
                advanceTo(alive->due);
                onFire();
            },
            Qt::QueuedConnection);
    }
}

std::vector<qint64> InstantClock::requestedDelays() const {
    QMutexLocker lock(&mutex_);
    return requested_;
}

}  // namespace zt::test
