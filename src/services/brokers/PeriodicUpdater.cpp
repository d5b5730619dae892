#include "services/brokers/PeriodicUpdater.h"

#include "core/log/LogService.h"
#include "services/brokers/BrokerConnector.h"

namespace zt {

PeriodicUpdater::PeriodicUpdater(BrokerConnector& connector, TickerStatsNotifier& tickerStats,
                                 CandlesNotifier& candles, std::shared_ptr<Clock> clock,
                                 std::chrono::milliseconds interval)
    : connector_(connector),
      tickerStats_(tickerStats),
      candles_(candles),
      clock_(clock ? std::move(clock) : Clock::system()),
      interval_(interval) {}

PeriodicUpdater::~PeriodicUpdater() {
    // A cycle still inside update must not schedule through this object again.
    state_->destroyed = true;
    state_->running = false;
    // A failure it told of ends with it (the connector may be half destroyed: not asked).
    forgetNotice(*state_);
    timer_.reset();
    state_->completer.complete(true);
}

QString PeriodicUpdater::failingNotice(const QString& broker) {
    return broker + QStringLiteral(": updates are failing; retrying");
}

void PeriodicUpdater::start() {
    if (state_->running) return;
    state_->running = true;
    state_->completer = Completer<bool>();
    schedule(firstDelay);
}

QCoro::Task<> PeriodicUpdater::stop() {
    if (!state_->running) co_return;
    state_->running = false;
    const Completer<bool> stopped = state_->completer;
    co_await stopped.future();
}

void PeriodicUpdater::schedule(std::chrono::milliseconds delay) {
    timer_ = clock_->startTimer(delay, [this] { onUpdate(); });
}

QCoro::Task<> PeriodicUpdater::onUpdate() {
    const std::shared_ptr<State> state = state_;
    if (!state->running) {
        forgetNotice(*state);
        state->completer.complete(true);
        co_return;
    }
    if (connector_.isConnected()) {
        // Named before the poll: a poll that fails after the updater is gone must not reach it.
        const QString source = connector_.toString();
        const QString broker = connector_.getBrokerId();
        const std::shared_ptr<NoticeBoard> notices = connector_.notices();
        const QString noticeKey = broker + QStringLiteral("/poll");
        bool failed = true;
        try {
            co_await update();
            failed = false;
        } catch (const std::exception& error) {
            // A failed poll is tried again at the next cycle.
            LogService::error(error, source);
        } catch (...) {
            LogService::error(QStringLiteral("Poll failed"), source);
        }
        if (notices && failed && !state->destroyed) {
            notices->raise(noticeKey, failingNotice(broker));
            state->told = notices;
            state->toldKey = noticeKey;
        } else if (notices) {
            notices->clear(noticeKey);
            state->told.reset();
        }
    }
    if (state->destroyed) co_return;
    if (state->running) {
        schedule(interval_);
        co_return;
    }
    forgetNotice(*state);
    state->completer.complete(true);
}

void PeriodicUpdater::forgetNotice(State& state) {
    if (const auto notices = state.told.lock()) notices->clear(state.toldKey);
    state.told.reset();
}

}  // namespace zt
