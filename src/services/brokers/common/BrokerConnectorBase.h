#pragma once

#include "core/system/Clock.h"
#include "services/brokers/BrokerConnector.h"
#include "services/brokers/Notifier.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zt {

// What the connectors share: the capabilities record, the two subscription hubs behind the
// four subscribe/unsubscribe calls, the rule that keeps an instrument for every ticker asked
// for, and the placement of a new order whose answer may be lost.
class BrokerConnectorBase : public BrokerConnector {
public:
    // Pauses before each look-up of an order whose answer was lost: four tries over ten seconds.
    static constexpr std::array<std::chrono::milliseconds, 4> lookupDelays{
        std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(3), std::chrono::seconds(4)};

    BrokerSupport& support() final { return support_; }

    // The listed instrument of the ticker. Before the load an unlisted ticker gets a new
    // instrument in the list; after it, one marked unavailable outside the list, kept so that a
    // stored watch list or chart never loses the symbol.
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override;

    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key, CandlesCallback callback) final;
    void unsubscribeToCandlesticksUpdates(const TickerWithTimeFrame& key, StreamSubscription& subscription) final;
    StreamSubscription subscribeToTickerStatsUpdates(const InstrumentPtr& instrument, TickerStatsCallback callback) final;
    void unsubscribeToTickerStatsUpdates(const InstrumentPtr& instrument, StreamSubscription& subscription) final;

    // Whether the broker's instrument list has been loaded (or its load started).
    virtual bool instrumentsLoaded() const = 0;

    TickerStatsNotifier& tickerStatsNotifier() { return tickerStats_; }
    CandlesNotifier& candlesNotifier() { return candles_; }

    // A new client order id: 32 lower-case hexadecimal digits, which every broker here accepts.
    static QString newClientOrderId();

    // Sends a new order once. When its answer is lost (isOutcomeUnknown), looks it up by its
    // client order id after each of lookupDelays on the clock: found, it counts as placed. Still
    // unknown after the last try (or without a look-up): OrderStatusUnknownError. Never sends
    // it again. A refusal passes through.
    static QCoro::Task<> placeOrder(std::shared_ptr<Clock> clock, QString clientOrderId,
                                    std::function<QCoro::Task<>()> send,
                                    std::function<QCoro::Task<bool>(QString clientOrderId)> lookup);

protected:
    explicit BrokerConnectorBase(bool supportPositions);

    // The list the connector keeps its broker's instruments in.
    virtual InstrumentList& instrumentList() = 0;
    // A new instrument of a ticker not listed yet; default: empty rules, zero statistics.
    virtual InstrumentPtr newInstrument(const Ticker& ticker);

    BrokerSupport support_;

private:
    TickerStatsNotifier tickerStats_;
    CandlesNotifier candles_;
    // Tickers asked for after the load that the broker does not list.
    std::vector<InstrumentPtr> unlisted_;
};

}  // namespace zt
