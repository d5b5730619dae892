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
    timer_.reset();
    state_->completer.complete(true);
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
        state->completer.complete(true);
        co_return;
    }
    if (connector_.isConnected()) {
        // Named before the poll: a poll that fails after the updater is gone must not reach it.
        const QString source = connector_.toString();
        try {
            co_await update();
        } catch (const std::exception& error) {
            // A failed poll is tried again at the next cycle.
            LogService::error(error, source);
        } catch (...) {
            LogService::error(QStringLiteral("Poll failed"), source);
        }
    }
    if (state->destroyed) co_return;
    if (state->running) schedule(interval_);
    else state->completer.complete(true);
}

}  // namespace zt
