#include "core/system/Clock.h"

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <coroutine>

namespace zt {

namespace {

class SystemTimer final : public ClockTimer {
public:
    SystemTimer(std::chrono::milliseconds delay, std::function<void()> onFire)
        : state_(std::make_shared<State>()) {
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        timer_ = timer;
        auto state = state_;
        QObject::connect(timer, &QTimer::timeout, timer, [state, onFire = std::move(onFire)] {
            if (state->cancelled) return;
            state->fired = true;
            // The callback may destroy the handle: the timer then goes away later.
            state->firing = true;
            onFire();
            state->firing = false;
        });
        timer->start(std::max<std::chrono::milliseconds>(delay, std::chrono::milliseconds(0)));
    }
    // The handle owns its timer: a frame's timer, started 60 times a second, leaves no object
    // to be deleted later behind.
    ~SystemTimer() override { cancel(); }

    void cancel() override {
        state_->cancelled = true;
        if (timer_) {
            timer_->stop();
            if (state_->firing || timer_->thread() != QThread::currentThread()) timer_->deleteLater();
            else delete timer_.data();
            timer_.clear();
        }
    }
    bool isActive() const override { return !state_->cancelled && !state_->fired; }

private:
    struct State {
        bool cancelled = false;
        bool fired = false;
        bool firing = false;
    };
    std::shared_ptr<State> state_;
    QPointer<QTimer> timer_;
};

// One single-shot QTimer, made once and started again at each start.
class SystemReusableTimer final : public ReusableTimer {
public:
    explicit SystemReusableTimer(std::function<void()> onFire) : timer_(new QTimer()), firing_(std::make_shared<bool>(false)) {
        timer_->setSingleShot(true);
        // Never early: an owner that waits for a frame's time to pass finds it passed.
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [firing = firing_, onFire = std::move(onFire)] {
            // The callback may destroy the handle: the timer then goes away later.
            *firing = true;
            onFire();
            *firing = false;
        });
    }
    ~SystemReusableTimer() override {
        timer_->stop();
        if (*firing_ || timer_->thread() != QThread::currentThread()) timer_->deleteLater();
        else delete timer_;
    }
    void start(std::chrono::milliseconds delay) override {
        timer_->start(std::max<std::chrono::milliseconds>(delay, std::chrono::milliseconds(0)));
    }
    void cancel() override { timer_->stop(); }
    bool isActive() const override { return timer_->isActive(); }

private:
    QTimer* timer_;
    std::shared_ptr<bool> firing_;
};

// Over any clock's one-shot timers: a new one per start.
class OneShotReusableTimer final : public ReusableTimer {
public:
    OneShotReusableTimer(Clock& clock, std::function<void()> onFire) : clock_(clock), onFire_(std::move(onFire)) {}
    void start(std::chrono::milliseconds delay) override {
        timer_ = clock_.startTimer(delay, [this] { onFire_(); });
    }
    void cancel() override {
        if (timer_) timer_->cancel();
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    Clock& clock_;
    std::function<void()> onFire_;
    std::unique_ptr<ClockTimer> timer_;
};

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay,
                                           std::function<void()> onFire) override {
        return std::make_unique<SystemTimer>(delay, std::move(onFire));
    }
    std::unique_ptr<ReusableTimer> makeTimer(std::function<void()> onFire) override {
        return std::make_unique<SystemReusableTimer>(std::move(onFire));
    }
};

// Suspends the awaiting coroutine until the clock's timer fires. It owns nothing: the timer
// lives in the coroutine's frame (GCC 12 destroys the members of an awaited temporary twice).
struct SleepAwaiter {
    Clock* clock;
    std::chrono::milliseconds delay;
    std::unique_ptr<ClockTimer>* timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        *timer = clock->startTimer(delay, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

std::unique_ptr<ReusableTimer> Clock::makeTimer(std::function<void()> onFire) {
    return std::make_unique<OneShotReusableTimer>(*this, std::move(onFire));
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay) {
    std::unique_ptr<ClockTimer> timer;
    SleepAwaiter awaiter{this, std::max(delay, std::chrono::milliseconds(0)), &timer};
    co_await awaiter;
}

std::shared_ptr<Clock> Clock::system() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace zt
