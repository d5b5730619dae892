#pragma once

#include "core/json/Json.h"
#include "services/brokers/BrokerConnector.h"
#include "services/brokers/PeriodicUpdater.h"
#include "services/brokers/settings/BrokersSettings.h"

#include <QString>

namespace zt {

// The Alpaca snapshot poller: every cycle it asks the market-data base for the snapshots of the
// instruments with statistics listeners, crypto first, then stocks, updates their statistics
// and turns each latest trade into a live candle update.
class AlpacaPeriodicUpdater final : public PeriodicUpdater {
public:
    enum class Market { stock, crypto };

    static const QString failedToUpdateMessage;  // "Failed to update the assets"

    AlpacaPeriodicUpdater(BrokerConnector& connector, TickerStatsNotifier& tickerStats, CandlesNotifier& candles,
                          InstrumentListPtr instruments, BrokersSettings settings,
                          std::shared_ptr<Clock> clock = Clock::system(),
                          std::chrono::milliseconds interval = defaultInterval);

    // Applies one snapshot to the instrument and notifies the candle channels (latest trade) or
    // the statistics channel (none).
    void decodeSnapshot(const InstrumentPtr& instrument, const Json& snapshot);

protected:
    QCoro::Task<> update() override;

private:
    QCoro::Task<> fetchMultiples(QString symbols, Market market);

    InstrumentListPtr instruments_;
    BrokersSettings settings_;
};

}  // namespace zt
