#pragma once

#include <memory>
#include <vector>

#include "core/system/Clock.h"

namespace zt {

// The clock of one background worker: another clock's time and timers, except that once stopped
// every pending timer fires at once and every new one fires without delay. A worker told to
// stop thus leaves any pause it waits in (its own, or one of the HTTP client below it).
// Used on the worker's thread only.
class StoppableClock final : public Clock {
public:
    explicit StoppableClock(std::shared_ptr<Clock> inner);

    qint64 nowMs() const override { return inner_->nowMs(); }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> onFire) override;

    void stop();
    bool isStopped() const { return stopped_; }

private:
    struct Entry;
    class Handle;

    std::shared_ptr<Clock> inner_;
    std::vector<std::weak_ptr<Entry>> entries_;
    bool stopped_ = false;
};

}  // namespace zt
