#pragma once

#include "core/async/Completer.h"
#include "core/notices/NoticeBoard.h"
#include "core/system/Clock.h"
#include "services/brokers/Notifier.h"

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace zt {

class BrokerConnector;

// The poller of a connector: a chain of cycles, the first 100 ms after start, each next one
// interval after the end of the previous. A cycle polls the broker (update) only while the
// connector is connected; an update's failure is logged, told on the connector's notice board
// until an update succeeds, and the chain keeps its rhythm.
class PeriodicUpdater {
public:
    static constexpr std::chrono::milliseconds firstDelay{100};
    static constexpr std::chrono::milliseconds defaultInterval{2000};

    PeriodicUpdater(BrokerConnector& connector, TickerStatsNotifier& tickerStats, CandlesNotifier& candles,
                    std::shared_ptr<Clock> clock = Clock::system(), std::chrono::milliseconds interval = defaultInterval);
    virtual ~PeriodicUpdater();
    PeriodicUpdater(const PeriodicUpdater&) = delete;
    PeriodicUpdater& operator=(const PeriodicUpdater&) = delete;

    // Starts the chain unless it runs. Callers await stop before starting again.
    void start();
    // Stops the chain; completes when a cycle next looks at the flag: at the end of an update
    // in progress, or when the pending timer fires.
    QCoro::Task<> stop();
    bool running() const { return state_->running; }
    // "OKX: updates are failing; retrying"
    static QString failingNotice(const QString& broker);
    std::chrono::milliseconds interval() const { return interval_; }

protected:
    // One poll of the broker; implementations notify the hubs.
    virtual QCoro::Task<> update() = 0;

    // What an update holds across its waits: false once the updater is gone, when the update
    // must end without touching it (or its connector) again.
    std::function<bool()> alive() const {
        return [state = std::weak_ptr<const State>(state_)] {
            const auto held = state.lock();
            return held && !held->destroyed;
        };
    }

    BrokerConnector& connector() const { return connector_; }
    TickerStatsNotifier& tickerStats() const { return tickerStats_; }
    CandlesNotifier& candles() const { return candles_; }

private:
    struct State {
        bool running = false;
        bool destroyed = false;
        Completer<bool> completer;
        // The board told of a failing poll, until a poll succeeds.
        std::weak_ptr<NoticeBoard> told;
        QString toldKey;
    };

    void schedule(std::chrono::milliseconds delay);
    static void forgetNotice(State& state);
    QCoro::Task<> onUpdate();

    BrokerConnector& connector_;
    TickerStatsNotifier& tickerStats_;
    CandlesNotifier& candles_;
    std::shared_ptr<Clock> clock_;
    std::chrono::milliseconds interval_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace zt
