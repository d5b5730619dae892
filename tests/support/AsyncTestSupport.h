#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zt::test {

// The outcome of a task started by startTask: its value or its error once done.
template <typename T>
struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    // Rethrows the task's error, or gives its value.
    T get() const {
        if (error) std::rethrow_exception(error);
        return *value;
    }
};

template <>
struct TaskOutcome<void> {
    bool done = false;
    std::exception_ptr error;
    void get() const {
        if (error) std::rethrow_exception(error);
    }
};

// Runs the task to completion in the background; the outcome fills in when it ends.
template <typename T>
std::shared_ptr<TaskOutcome<T>> startTask(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    [](QCoro::Task<T> running, std::shared_ptr<TaskOutcome<T>> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) co_await running;
            else out->value = co_await running;
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

// Processes events until the condition holds or the real-time limit passes; answers the condition.
inline bool pumpUntil(const std::function<bool()>& condition, int limitMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Processes events until everything posted to this thread so far, from any thread, is handled:
// Qt delivers a thread's posted events in the order they were posted, so a marker posted now
// comes after all of them. Answers false if the limit passes first.
inline bool pumpPostedEvents(int limitMs = 5000) {
    QObject marker;
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(&marker, [reached] { *reached = true; }, Qt::QueuedConnection);
    return pumpUntil([&] { return *reached; }, limitMs);
}

}  // namespace zt::test
