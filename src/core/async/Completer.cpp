/*
 * Completes once: each waiting coroutine is queued on the application's event loop rather than
 * resumed inside complete(), and later calls return at once.
 */
#include "core/async/Completer.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zt {

void Completer::complete() {
    if (state_->completed) return;
    state_->completed = true;
    auto waiters = std::move(state_->waiters);
    state_->waiters.clear();
    for (const std::coroutine_handle<> waiter : waiters)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

}  // namespace zt
