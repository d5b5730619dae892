#pragma once

#include <coroutine>
#include <memory>
#include <vector>

namespace zt {

// A one-shot completion signal for coroutines on the event-loop thread: `co_await
// completer.wait()` suspends until complete() is called, or goes on at once when it was.
// Copies share the one signal. Waiters are resumed from the event loop, never inside the
// completing code.
class Completer {
    struct State {
        bool completed = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool await_ready() const noexcept { return state_->completed; }
        void await_suspend(std::coroutine_handle<> waiter) { state_->waiters.push_back(waiter); }
        void await_resume() const noexcept {}

    private:
        std::shared_ptr<State> state_;
    };

    // Completes the signal; later calls do nothing.
    void complete();
    bool isCompleted() const { return state_->completed; }
    Awaiter wait() const { return Awaiter(state_); }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zt
