/*
 * A clock that wraps another one and can be stopped. Each timer gets a shared Entry holding its
 * callback and its inner timer. The caller's Handle owns the Entry, and the clock keeps only weak
 * references to it. stop re-arms every live, unfired entry with a zero-delay inner timer, and
 * timers started after the stop get no delay. The done flag makes each callback run at most once,
 * whichever inner timer fires, and never after cancel.
 */
#include "services/brokers/background_sync/StoppableClock.h"

#include <algorithm>

namespace zt {

struct StoppableClock::Entry {
    std::function<void()> onFire;
    std::unique_ptr<ClockTimer> timer;
    bool done = false;

    void fire() {
        // done is set by the first fire or by cancel.
        if (done) return;
        done = true;
        // The callback may destroy the handle and with it this entry.
        auto callback = std::move(onFire);
        // The moved-out callback stays alive even if the entry is freed while it runs.
        callback();
    }
};

class StoppableClock::Handle final : public ClockTimer {
public:
    explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override {
        // After a cancel, isActive is false and a late inner callback finds done set.
        entry_->done = true;
        entry_->timer.reset();
    }
    bool isActive() const override { return !entry_->done; }

private:
    std::shared_ptr<Entry> entry_;
};

StoppableClock::StoppableClock(std::shared_ptr<Clock> inner) : inner_(std::move(inner)) {}

std::unique_ptr<ClockTimer> StoppableClock::startTimer(std::chrono::milliseconds delay, std::function<void()> onFire) {
    auto entry = std::make_shared<Entry>();
    entry->onFire = std::move(onFire);
    std::weak_ptr<Entry> weak = entry;
    // The weak capture means a destroyed Handle frees the entry, and the inner callback then does
    // nothing.
    entry->timer = inner_->startTimer(stopped_ ? std::chrono::milliseconds(0) : delay, [weak] {
        if (auto alive = weak.lock()) alive->fire();
    });
    // Expired entries are pruned on each start, so the list holds only timers whose handles are
    // alive.
    std::erase_if(entries_, [](const std::weak_ptr<Entry>& e) { return e.expired(); });
    entries_.push_back(entry);
    return std::make_unique<Handle>(std::move(entry));
}

void StoppableClock::stop() {
    if (stopped_) return;
    stopped_ = true;
    for (const auto& weak : entries_) {
        auto entry = weak.lock();
        if (!entry || entry->done) continue;
        // Fired from the event loop, never from within stop.
        entry->timer = inner_->startTimer(std::chrono::milliseconds(0), [weak] {
            if (auto alive = weak.lock()) alive->fire();
        });
    }
}

}  // namespace zt
