#pragma once

#include <coroutine>
#include <deque>
#include <memory>

namespace zt {

// A mutual-exclusion lock for coroutines on the event-loop thread: one holder at a time,
// waiters served in the order they came. `auto guard = co_await mutex.lock();` holds it until
// the guard goes out of scope. A waiter is resumed from the event loop, never inside the
// releasing holder's own code.
class AsyncMutex {
    struct State {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiters;
    };

public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<State> state) : state_(std::move(state)) {}
        Guard(Guard&& other) noexcept = default;
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                unlock();
                state_ = std::move(other.state_);
            }
            return *this;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { unlock(); }

        void unlock();

    private:
        std::shared_ptr<State> state_;
    };

    class LockAwaiter {
    public:
        explicit LockAwaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Guard await_resume() { return Guard(state_); }

    private:
        std::shared_ptr<State> state_;
    };

    LockAwaiter lock() { return LockAwaiter(state_); }
    bool isLocked() const { return state_->locked; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zt
