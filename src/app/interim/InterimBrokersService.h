#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "commands/TradingActions.h"
#include "models/candles/CandleSticksBroker.h"
#include "models/instruments/InstrumentProvider.h"
#include "presentation/ports/BrokerConnectionPort.h"

namespace zt {

// One broker of the interim service: its identifier and the instruments asked of it so far.
struct InterimBrokerConnector {
    QString brokerId;
    std::vector<InstrumentPtr> instruments;
};

// The broker service as far as the shell needs it until the connectors exist: the ten brokers in
// their order, the shared instruments of each, no history and no live bars. No broker connects:
// a connection is refused with a message the controller shows as a warning.
class InterimBrokersService final : public BrokerConnectionPort,
                                    public InstrumentProvider,
                                    public CandleSticksBroker,
                                    public TradingActions {
public:
    // Binance, Coinbase, the seven exchanges of the script connector, Alpaca.
    static const QStringList& defaultBrokerIds();

    explicit InterimBrokersService(QStringList brokerIds = defaultBrokerIds());

    void setup() { setUp_ = true; }
    bool isSetUp() const { return setUp_; }
    const std::vector<InterimBrokerConnector>& connectors() const { return connectors_; }

    // BrokerConnectionPort
    QStringList brokerIds() const override;
    std::optional<QString> currentBrokerId() const override { return std::nullopt; }
    QCoro::Task<void> connectBroker(QString brokerId) override;
    QCoro::Task<void> disconnectBroker() override { co_return; }
    void notifyConnected() override {}

    // InstrumentProvider
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override;

    // CandleSticksBroker
    std::optional<QString> connectedBrokerId() const override { return std::nullopt; }
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override;
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                      std::function<void(const CandleNotificationEvent&)> callback) override;

    // TradingActions: an order or position needs its broker connected, which none is yet.
    QCoro::Task<void> cancelOrder(OrderPtr order) override;
    QCoro::Task<void> closePosition(Position position) override;

private:
    InterimBrokerConnector* connectorOf(const QString& brokerId);

    std::vector<InterimBrokerConnector> connectors_;
    bool setUp_ = false;
};

}  // namespace zt
