#pragma once

#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "models/instruments/Instrument.h"
#include "models/portfolios/Portfolio.h"
#include "models/trading_context/UserTradingContext.h"
#include "services/brokers/BrokersWorkspace.h"
#include "services/brokers/background_sync/BackgroundSyncClient.h"
#include "services/brokers/binance/BinanceBackgroundEngine.h"

namespace zt {

// What a history engine reads from its connector, on the main thread.
struct BinanceHistoryLinks {
    // The symbols of the connector's instrument list now, in list order.
    std::function<QStringList()> symbols;
    // The list's instrument of a symbol, or none.
    std::function<InstrumentPtr(const QString&)> instrument;
    // The selected portfolio (nothing is fetched).
    std::function<std::optional<Portfolio>()> portfolio;
    // The workspace whose "user_trading_context" the history goes to; none before it exists.
    const BrokersWorkspace* workspace = nullptr;
};

// The pace of the background jobs towards the exchange, and their clock.
struct BinanceHistoryPacing {
    // Default: the system clock. Shared with the worker, so it must be safe across threads.
    std::shared_ptr<Clock> clock;
    std::chrono::milliseconds symbolPause{250};
    std::chrono::milliseconds requestPause{500};
    std::chrono::milliseconds cyclePause{std::chrono::hours(5)};
};

// A Binance history kept in step by a background worker: connect starts the worker with the
// keys and the instrument list of that moment (a second connect does nothing), disconnect
// stops it. Each job says what its worker gets and how its messages are merged.
class BinanceHistoryEngine : public BinanceBackgroundEngine {
public:
    static constexpr const char* brokerId = "Binance";

    BinanceHistoryEngine(BinanceHistoryLinks links, BinanceHistoryPacing pacing);
    ~BinanceHistoryEngine() override;

    QCoro::Task<> connect(std::shared_ptr<BinanceBrokerSettings> settings) override;
    QCoro::Task<> disconnect() override;

    bool isConnected() const { return connected_; }
    // The trading cache the merged records go to; raises when it is not there yet.
    UserTradingContext& brokersHistoryContext() const;
    // The selected portfolio; raises when none is selected.
    Portfolio portfolio() const;
    const BinanceHistoryLinks& links() const { return links_; }
    const BinanceHistoryPacing& pacing() const { return pacing_; }
    const BackgroundSyncClient* syncClient() const { return syncClient_.get(); }

protected:
    // The worker's configuration: base address (under baseUrlKey), key, secret, symbols.
    Json configuration(const char* baseUrlKey) const;
    virtual std::unique_ptr<BackgroundSyncClient> createClient() = 0;
    virtual Json configuration() const = 0;
    virtual BackgroundSyncServer::Factory serverFactory() const = 0;

private:
    void initEngine();
    void disposeEngine();

    BinanceHistoryLinks links_;
    BinanceHistoryPacing pacing_;
    std::shared_ptr<BinanceBrokerSettings> settings_;
    bool connected_ = false;
    std::unique_ptr<BackgroundSyncClient> syncClient_;
};

}  // namespace zt
