#include "core/async/Cancellation.h"

#include <coroutine>

#include "core/system/Clock.h"

namespace zt {

Cancellation::Registration& Cancellation::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
    }
    return *this;
}

void Cancellation::Registration::reset() {
    if (const auto state = state_.lock()) state->callbacks.erase(id_);
    state_.reset();
}

void Cancellation::cancel() {
    // The state stays while callbacks run: one of them may end this object's owner.
    const std::shared_ptr<State> state = state_;
    if (state->cancelled) return;
    state->cancelled = true;
    // A callback may register or unregister others; each is taken out before it runs.
    while (!state->callbacks.empty()) {
        auto first = state->callbacks.begin();
        std::function<void()> callback = std::move(first->second);
        state->callbacks.erase(first);
        if (callback) callback();
    }
}

Cancellation::Registration Cancellation::onCancel(std::function<void()> callback) {
    if (state_->cancelled) {
        if (callback) callback();
        return {};
    }
    const quint64 id = ++state_->nextId;
    state_->callbacks.emplace(id, std::move(callback));
    return Registration(state_, id);
}

EitherCancellation::EitherCancellation(std::shared_ptr<Cancellation> first, std::shared_ptr<Cancellation> second) {
    if (!first || !second) {
        either_ = first ? std::move(first) : std::move(second);
        return;
    }
    either_ = std::make_shared<Cancellation>();
    const std::weak_ptr<Cancellation> weak = either_;
    const auto fire = [weak] {
        if (const auto either = weak.lock()) either->cancel();
    };
    first_ = first->onCancel(fire);
    second_ = second->onCancel(fire);
}

namespace {

// A pause in the coroutine's frame, resumed by whichever comes first, the timer or the
// cancellation; the other is dropped.
struct CancellableSleep {
    std::unique_ptr<ClockTimer> timer;
    Cancellation::Registration registration;
    bool cancelled = false;
};

// Awaits the pause it points at (an awaiter may be copied; the pause stays where it is).
struct CancellableSleepAwaiter {
    CancellableSleep* sleep;
    Clock* clock;
    std::chrono::milliseconds delay;
    Cancellation* cancellation;

    bool await_ready() const noexcept { return cancellation && cancellation->isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle) {
        CancellableSleep* pause = sleep;
        pause->timer = clock->startSleepTimer(delay, [pause, handle] {
            pause->registration.reset();
            handle.resume();
        });
        if (!cancellation) return;
        pause->registration = cancellation->onCancel([pause, handle] {
            pause->cancelled = true;
            pause->timer->cancel();
            handle.resume();
        });
    }
    bool await_resume() const noexcept { return !sleep->cancelled && !await_ready(); }
};

}  // namespace

QCoro::Task<bool> sleepUnlessCancelled(Clock& clock, std::chrono::milliseconds delay,
                                       std::shared_ptr<Cancellation> cancellation) {
    if (!cancellation) {
        // Nothing can end it early: the clock's own sleep, which clocks may shorten.
        co_await clock.sleep(delay);
        co_return true;
    }
    CancellableSleep sleep;
    CancellableSleepAwaiter awaiter{&sleep, &clock, std::max(delay, std::chrono::milliseconds(0)),
                                    cancellation.get()};
    const bool slept = co_await awaiter;
    co_return slept;
}

}  // namespace zt
