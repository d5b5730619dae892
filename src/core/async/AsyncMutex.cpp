#include "core/async/AsyncMutex.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zt {

bool AsyncMutex::LockAwaiter::await_ready() const noexcept {
    if (state_->locked) return false;
    state_->locked = true;
    return true;
}

void AsyncMutex::LockAwaiter::await_suspend(std::coroutine_handle<> waiter) {
    state_->waiters.push_back(waiter);
}

void AsyncMutex::Guard::unlock() {
    if (!state_) return;
    const std::shared_ptr<State> state = std::move(state_);
    if (state->waiters.empty()) {
        state->locked = false;
        return;
    }
    // The lock passes straight to the first waiter, which runs on the next loop turn.
    const std::coroutine_handle<> next = state->waiters.front();
    state->waiters.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

}  // namespace zt
