#include "services/application/ApplicationService.h"

#include "core/log/LogService.h"

#include <coroutine>
#include <utility>

namespace zt {

// What the timers and a running save need; they hold it, so nothing reaches into a destroyed
// service.
struct ApplicationService::State {
    std::shared_ptr<Clock> clock;
    QString version;
    SaveCallback callback;
    std::unique_ptr<ClockTimer> timer;
    // The first wait: its timer and the periodic save suspended on it. A stop ends the wait at
    // once, so no coroutine is left suspended on a timer that is gone.
    std::unique_ptr<ClockTimer> firstWaitTimer;
    std::coroutine_handle<> firstWaiter;
    quint64 generation = 0;  // a stop moves it on, so a first wait that a stop ended does nothing
    bool saving = false;

    // Awaited by periodicSave, which holds the state meanwhile. A reference, not a copy: under
    // GCC 12 a shared_ptr member of this awaited temporary released the state once too often.
    struct FirstWait {
        const std::shared_ptr<State>& state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) {
            state->firstWaiter = waiter;
            std::weak_ptr<State> weak = state;
            state->firstWaitTimer = state->clock->startTimer(savePeriod, [weak] {
                if (auto alive = weak.lock()) endFirstWait(alive);
            });
        }
        void await_resume() const noexcept {}
    };

    static void endFirstWait(const std::shared_ptr<State>& state) {
        state->firstWaitTimer.reset();
        if (const std::coroutine_handle<> waiter = std::exchange(state->firstWaiter, nullptr)) waiter.resume();
    }

    static void arm(const std::shared_ptr<State>& state) {
        std::weak_ptr<State> weak = state;
        state->timer = state->clock->startTimer(savePeriod, [weak] {
            if (auto alive = weak.lock()) {
                arm(alive);
                tick(alive);
            }
        });
    }

    static void tick(const std::shared_ptr<State>& state) {
        if (state->saving) return;  // the running save covers this tick; nothing is queued
        state->saving = true;
        [](std::shared_ptr<State> running) -> QCoro::Task<> {
            try {
                co_await running->callback();
            } catch (const std::exception& error) {
                LogService::error(error, QStringLiteral("Periodic save"));
            } catch (...) {
                LogService::error(QStringLiteral("Unknown error"), QStringLiteral("Periodic save"));
            }
            running->saving = false;
        }(state);
    }
};

ApplicationService::ApplicationService(Dependencies dependencies)
    : proxy_(std::move(dependencies.proxy)), state_(std::make_shared<State>()) {
    state_->clock = dependencies.clock ? std::move(dependencies.clock) : Clock::system();
}

ApplicationService::~ApplicationService() { stopPeriodicSave(); }

const QString& ApplicationService::version() const { return state_->version; }

bool ApplicationService::isSaving() const { return state_->saving; }

bool ApplicationService::isPeriodicSaveRunning() const { return state_->timer != nullptr; }

QCoro::Task<void> ApplicationService::initialize(ApplicationProxy::CloseHandler onClose) {
    std::shared_ptr<ApplicationProxy> proxy = proxy_;
    std::shared_ptr<State> state = state_;
    state->version = co_await proxy->readVersion();
    proxy->setCloseHandler(std::move(onClose));
}

QCoro::Task<void> ApplicationService::periodicSave(SaveCallback callback) {
    std::shared_ptr<State> state = state_;
    stopPeriodicSave();  // an earlier periodic save ends here
    const quint64 generation = state->generation;
    State::FirstWait firstWait{state};
    co_await firstWait;
    if (state->generation != generation) co_return;  // stopped during the first wait
    state->callback = std::move(callback);
    State::arm(state);
}

void ApplicationService::stopPeriodicSave() {
    ++state_->generation;
    state_->timer.reset();
    State::endFirstWait(state_);
}

}  // namespace zt
