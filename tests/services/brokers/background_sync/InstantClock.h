#pragma once

#include <QMutex>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/system/Clock.h"

namespace zt::test {

// A clock for code on other threads: a timer fires at the next turn of the event loop of the
// thread that started it, and time jumps to the moment it was due. Long timers can be held: a
// timer of at least the threshold waits until released or cancelled (unless let through), so a
// worker can be caught in its long pause. Safe to use from any thread.
class InstantClock final : public Clock {
public:
    explicit InstantClock(qint64 startMs = 1'700'000'000'000) : now_(startMs) {}
    ~InstantClock() override;

    qint64 nowMs() const override { return now_.load(); }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> onFire) override;

    // Timers of at least threshold are held.
    void holdLongTimers(std::chrono::milliseconds threshold);
    // The next count timers of exactly that delay fire although long.
    void passTimers(std::chrono::milliseconds delay, int count);
    // Held timers (of that delay) not cancelled or released yet.
    int heldCount(std::optional<std::chrono::milliseconds> delay = std::nullopt) const;
    // Fires the held timers of that delay, each on its own thread.
    void releaseHeld(std::chrono::milliseconds delay);
    // Every delay asked for, in order.
    std::vector<qint64> requestedDelays() const;

    struct Held;

private:
    class HeldTimer;
    void advanceTo(qint64 due);

    std::atomic<qint64> now_;
    mutable QMutex mutex_;
    std::vector<qint64> requested_;
    std::vector<std::shared_ptr<Held>> held_;
    std::optional<qint64> holdThreshold_;
    std::map<qint64, int> passes_;
};

}  // namespace zt::test
