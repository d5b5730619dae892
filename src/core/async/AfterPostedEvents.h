#pragma once

#include <coroutine>

namespace zt {

// Awaited on the event-loop thread: resumes once the events posted before it, the low-priority
// ones among them, have been delivered. A widget's pending paint is such an event, so
// awaiting one after showing a view resumes once the view has been painted.
struct AfterPostedEvents {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept {}
};

}  // namespace zt
