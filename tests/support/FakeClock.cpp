/*
 * Implements a virtual clock for tests. startTimer records each delay and queues an entry with its
 * due time, a start sequence number and a live flag shared with the returned handle. advance,
 * advanceToNext and advanceToNextSleep fire the earliest live entry first, with ties going to the
 * one started first. Time moves only through those calls. A sleep is marked by startingSleep_,
 * which is set just before the base sleep or startSleepTimer starts its timer and cleared by that
 * startTimer call.
 */
#include "support/FakeClock.h"

namespace zt::test {

namespace {

class FakeTimer final : public ClockTimer {
public:
    explicit FakeTimer(std::shared_ptr<bool> live) : live_(std::move(live)) {}
    // Destroying a handle cancels its timer, so a timer whose owner drops it never fires.
    ~FakeTimer() override { cancel(); }
    void cancel() override { *live_ = false; }
    bool isActive() const override { return *live_; }

private:
    std::shared_ptr<bool> live_;
};

}  // namespace

FakeClock::FakeClock(qint64 startMs) : now_(startMs) {}

std::unique_ptr<ClockTimer> FakeClock::startTimer(std::chrono::milliseconds delay,
                                                  std::function<void()> onFire) {
    // A negative delay is clamped, so a timer started with -5 ms at time 1000 is due at 1000.
    const qint64 ms = std::max<qint64>(0, delay.count());
    requested_.push_back(ms);
    // Cancelled entries stay in the list until the next start; every scan in the meantime skips
    // them by checking the live flag.
    std::erase_if(pending_, [](const Entry& entry) { return !*entry.live; });
    auto live = std::make_shared<bool>(true);
    pending_.push_back({now_ + ms, sequence_++, std::move(onFire), live, startingSleep_});
    // Only the one timer started right after the flag was set counts as a sleep.
    startingSleep_ = false;
    return std::make_unique<FakeTimer>(live);
}

QCoro::Task<> FakeClock::sleep(std::chrono::milliseconds delay) {
    // The base sleep starts its timer before it first suspends, so the flag marks that timer.
    startingSleep_ = true;
    return Clock::sleep(delay);
}

std::unique_ptr<ClockTimer> FakeClock::startSleepTimer(std::chrono::milliseconds delay,
                                                       std::function<void()> onFire) {
    startingSleep_ = true;
    return startTimer(delay, std::move(onFire));
}

bool FakeClock::hasPendingSleep() const {
    for (const auto& entry : pending_)
        if (*entry.live && entry.isSleep) return true;
    return false;
}

bool FakeClock::advanceToNextSleep() {
    std::optional<qint64> due;
    for (const auto& entry : pending_)
        if (*entry.live && entry.isSleep && (!due || entry.due < *due)) due = entry.due;
    if (!due) return false;
    // Going through advance also fires every timer due before the sleep.
    advance(std::chrono::milliseconds(*due - now_));
    return true;
}

std::optional<size_t> FakeClock::nextIndex() const {
    std::optional<size_t> best;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (!*pending_[i].live) continue;
        // For two entries both due at 100 with sequences 4 and 2, the one with sequence 2 fires
        // first.
        if (!best || pending_[i].due < pending_[*best].due ||
            (pending_[i].due == pending_[*best].due && pending_[i].sequence < pending_[*best].sequence))
            best = i;
    }
    return best;
}

void FakeClock::fire(size_t index) {
    // The entry is moved out and erased before its callback runs, so a callback that starts new
    // timers does not disturb it, and isActive already reads false inside the callback.
    Entry entry = std::move(pending_[index]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    now_ = std::max(now_, entry.due);
    *entry.live = false;
    entry.onFire();
}

void FakeClock::advance(std::chrono::milliseconds delta) {
    const qint64 target = now_ + delta.count();
    // nextIndex is asked again after each firing because callbacks may add timers. From 0,
    // advancing 100 fires a timer at 30, and a 50 ms timer it starts is due at 80, so that one
    // fires in the same call.
    for (auto next = nextIndex(); next && pending_[*next].due <= target; next = nextIndex()) fire(*next);
    // Time ends at the target even when the last timer fired earlier.
    now_ = target;
}

bool FakeClock::advanceToNext() {
    auto next = nextIndex();
    if (!next) return false;
    fire(*next);
    return true;
}

std::optional<qint64> FakeClock::nextDueIn() const {
    auto next = nextIndex();
    if (!next) return std::nullopt;
    return pending_[*next].due - now_;
}

int FakeClock::pendingCount() const {
    int count = 0;
    for (const auto& entry : pending_) count += *entry.live ? 1 : 0;
    return count;
}

}  // namespace zt::test
