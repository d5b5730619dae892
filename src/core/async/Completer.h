#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace zt {

// A value that arrives later, completed once by its producer and awaited by one coroutine on
// the event-loop thread: `T value = co_await completer.future();`. The waiter is resumed from
// the event loop, never inside the completing code. Completing twice keeps the first value.
template <typename T>
class Completer {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool await_ready() const noexcept { return state_->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { state_->waiter = waiter; }
        T await_resume() { return std::move(*state_->value); }

    private:
        std::shared_ptr<State> state_;
    };

    void complete(T value) {
        if (state_->value) return;
        state_->value = std::move(value);
        if (const std::coroutine_handle<> waiter = std::exchange(state_->waiter, nullptr))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    // Completes and resumes the waiter here, before returning: for a producer whose caller must
    // see the waiter finish first (a cancellation).
    void completeNow(T value) {
        if (state_->value) return;
        state_->value = std::move(value);
        if (const std::coroutine_handle<> waiter = std::exchange(state_->waiter, nullptr)) waiter.resume();
    }
    bool isCompleted() const { return state_->value.has_value(); }
    Awaiter future() const { return Awaiter(state_); }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace zt
