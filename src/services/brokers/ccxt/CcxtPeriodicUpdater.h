#pragma once

#include <memory>
#include <vector>

#include "services/brokers/PeriodicUpdater.h"
#include "services/brokers/ccxt/wrapper/models/CCXTMarketModels.h"

namespace zt {

class CcxtBrokerConnector;

// The poller of a CCXT exchange: each cycle asks one batch of snapshots for every subscribed
// instrument, updates their statistics, posts a live bar per candle subscription, then waits
// 1.5 s (the next cycle follows 2 s after that).
class CcxtPeriodicUpdater final : public PeriodicUpdater {
public:
    static constexpr std::chrono::milliseconds pauseAfterCycle{1500};

    CcxtPeriodicUpdater(CcxtBrokerConnector& connector, std::shared_ptr<Clock> clock);

    // The open time of the bar of timeframe holding timeMs (UTC periods; weeks from Monday).
    static qint64 periodStart(InstrumentTimeframe timeframe, qint64 timeMs);

protected:
    QCoro::Task<> update() override;

private:
    QCoro::Task<> updateTickers(std::vector<InstrumentPtr> instruments);
    void publish(const InstrumentPtr& instrument, const CCXTMarketData& data);

    CcxtBrokerConnector& ccxtConnector_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace zt
