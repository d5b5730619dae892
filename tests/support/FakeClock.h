#pragma once

#include "core/system/Clock.h"

#include <optional>
#include <vector>

namespace zt::test {

// A clock whose time moves only when the test says so; its timers fire in due order.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 startMs = 1'700'000'000'000);

    qint64 nowMs() const override { return now_; }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay,
                                           std::function<void()> onFire) override;
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;
    // A timer that a stand-in's own wait runs on: it counts as a sleep for advanceToNextSleep.
    std::unique_ptr<ClockTimer> startSleepTimer(std::chrono::milliseconds delay, std::function<void()> onFire) override;

    // Moves time forward by delta, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds delta);
    // Jumps to the next pending timer and fires it; false when none is pending.
    bool advanceToNext();
    // Milliseconds until the next pending timer, or none.
    std::optional<qint64> nextDueIn() const;
    int pendingCount() const;
    // Whether a coroutine waits in sleep; advanceToNextSleep moves time to the earliest one,
    // firing every timer due before it.
    bool hasPendingSleep() const;
    bool advanceToNextSleep();
    // Every delay a timer was started with, in order.
    const std::vector<qint64>& requestedDelays() const { return requested_; }

private:
    struct Entry {
        qint64 due;
        quint64 sequence;
        std::function<void()> onFire;
        std::shared_ptr<bool> live;
        bool isSleep = false;
    };
    std::optional<size_t> nextIndex() const;
    void fire(size_t index);

    qint64 now_;
    quint64 sequence_ = 0;
    std::vector<Entry> pending_;
    std::vector<qint64> requested_;
    bool startingSleep_ = false;
};

}  // namespace zt::test
