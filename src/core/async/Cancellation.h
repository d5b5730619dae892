#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace zt {

class Clock;

// Asks the work that carries it to end: an exchange in flight, a pause between attempts. Each
// wait that watches it ends when it is cancelled, and its coroutine resumes before cancel()
// returns, so whoever owned the work may go right after. Event-loop thread only.
class Cancellation {
    struct State {
        bool cancelled = false;
        quint64 nextId = 0;
        std::map<quint64, std::function<void()>> callbacks;
    };

public:
    // Keeps a callback registered; unregisters it when destroyed (also after the cancellation
    // is gone or has run it).
    class Registration {
    public:
        Registration() = default;
        Registration(std::weak_ptr<State> state, quint64 id) : state_(std::move(state)), id_(id) {}
        Registration(Registration&& other) noexcept : state_(std::move(other.state_)), id_(other.id_) {}
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }
        void reset();

    private:
        std::weak_ptr<State> state_;
        quint64 id_ = 0;
    };

    Cancellation() = default;
    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    // Runs every callback registered, once each; later calls do nothing.
    void cancel();
    bool isCancelled() const { return state_->cancelled; }
    // Calls callback when cancelled (at once when it already is).
    [[nodiscard]] Registration onCancel(std::function<void()> callback);

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Fires when either of two cancellations does, for as long as it lives (none when both are
// none; the one given when the other is none).
class EitherCancellation {
public:
    EitherCancellation(std::shared_ptr<Cancellation> first, std::shared_ptr<Cancellation> second);
    const std::shared_ptr<Cancellation>& cancellation() const { return either_; }

private:
    std::shared_ptr<Cancellation> either_;
    Cancellation::Registration first_;
    Cancellation::Registration second_;
};

// Pauses for delay on the clock; answers false, early, when the cancellation comes first.
QCoro::Task<bool> sleepUnlessCancelled(Clock& clock, std::chrono::milliseconds delay,
                                       std::shared_ptr<Cancellation> cancellation);

}  // namespace zt
