#pragma once

#include "core/collection/CompositeObservableList.h"
#include "models/candles/CandleSticksBroker.h"
#include "models/instruments/InstrumentProvider.h"
#include "services/brokers/BrokerConnector.h"

#include <QImage>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace zt {

class BrokersService;

// The market side of the broker service: instruments, history, live bars, statistics and icons
// of any ticker, whatever broker is connected. A request is routed to the first connector, in
// registration order, whose broker id equals the ticker's.
class BrokersServiceMarket final : public InstrumentProvider, public CandleSticksBroker {
public:
    // "Broker not supported"
    static const QString brokerNotSupportedMessage;
    // "The broker <brokerId> is not supported."
    static QString unsupportedBrokerMessage(const QString& brokerId);
    // The 1x1 transparent GIF shown where no icon can be had, decoded afresh at each use.
    static QImage fallbackImage();

    BrokersServiceMarket() = default;
    BrokersServiceMarket(const BrokersServiceMarket&) = delete;
    BrokersServiceMarket& operator=(const BrokersServiceMarket&) = delete;

    // Binds the side to its service; a side without one serves no broker.
    void setup(BrokersService* service) { service_ = service; }

    // Every connector's instruments, one child per connector that handed out its list.
    CompositeObservableList<InstrumentPtr>& instruments() { return instruments_; }
    // Keeps the list alive and adds it as a child.
    void addInstruments(InstrumentListPtr list);

    // The first listed instrument of the same broker whose symbol equals the ticker's, both
    // without their first "/" (BTC/USD finds BTCUSD).
    InstrumentPtr findInstrument(const Ticker& ticker) const;
    // Raises ServerException "Broker not supported" when no connector serves the ticker.
    InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override;
    // Loads the connectors' instruments, then gives the same live list every time.
    QCoro::Task<CompositeObservableList<InstrumentPtr>*> getTickersWithData();

    std::optional<QString> connectedBrokerId() const override;
    std::shared_ptr<AbstractCandleStickIterator> createCandlesIterator(const Ticker& ticker,
                                                                       InstrumentTimeframe timeframe) override;

    // Raise ServerException unsupportedBrokerMessage when no connector serves the broker.
    StreamSubscription subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                      BrokerConnector::CandlesCallback callback) override;
    StreamSubscription subscribeToTickerStatsUpdates(const InstrumentPtr& instrument,
                                                     BrokerConnector::TickerStatsCallback callback);
    // Without a connector of the broker nothing happens (the subscription is not cancelled).
    void unsubscribeToCandlesticksUpdates(const TickerWithTimeFrame& key, StreamSubscription& subscription);
    void unsubscribeToTickerStatsUpdates(const InstrumentPtr& instrument, StreamSubscription& subscription);

    QImage getBrokerIcon(const Ticker& ticker);
    QImage getSymbolIcon(const Ticker& ticker);

    // The first connector whose broker id equals brokerId, or none.
    BrokerConnector* connectorOf(const QString& brokerId) const;

private:
    BrokersService* service_ = nullptr;
    CompositeObservableList<InstrumentPtr> instruments_;
    std::vector<InstrumentListPtr> children_;
};

}  // namespace zt
