#pragma once

#include "services/brokers/PeriodicUpdater.h"
#include "services/brokers/settings/BrokersSettings.h"

#include "models/instruments/Instrument.h"

namespace zt {

// The Coinbase price-change poller: each cycle reads, instrument by instrument with a pause
// between them, the one-minute candle of 24 hours ago of every instrument with statistics
// listeners, makes its close the reference price and recomputes the change.
class CoinbasePeriodicUpdater final : public PeriodicUpdater {
public:
    static constexpr std::chrono::milliseconds pauseBetweenInstruments{1500};

    CoinbasePeriodicUpdater(BrokerConnector& connector, TickerStatsNotifier& tickerStats, CandlesNotifier& candles,
                            BrokersSettings settings, std::shared_ptr<Clock> clock,
                            std::chrono::milliseconds interval = defaultInterval);

    // Refreshes one instrument's reference price; a refused or empty reply changes nothing.
    QCoro::Task<> updatePricePercents(InstrumentPtr instrument);

protected:
    QCoro::Task<> update() override;

private:
    BrokersSettings settings_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace zt
