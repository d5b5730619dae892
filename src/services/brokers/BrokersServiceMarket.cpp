/*
 * Routes every market request by broker id: connectorOf scans the service's connectors in order,
 * and the first one with the ticker's id serves history, live subscriptions, statistics and icons.
 * When no service is bound or no connector matches, reads fall back to an invalid candle iterator,
 * the fallback image or a null instrument. In the same case subscriptions throw ServerException
 * and unsubscriptions do nothing. Instrument lists handed in by the service are kept in children_
 * and joined into one composite list, which getTickersWithData returns after asking the service to
 * initialize its connectors.
 */
#include "services/brokers/BrokersServiceMarket.h"

#include "core/result/ServerException.h"
#include "services/brokers/BrokersService.h"

namespace zt {

namespace {
const char* const fallbackGif = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
}

const QString BrokersServiceMarket::brokerNotSupportedMessage = QStringLiteral("Broker not supported");

QString BrokersServiceMarket::unsupportedBrokerMessage(const QString& brokerId) {
    return QStringLiteral("The broker ") + brokerId + QStringLiteral(" is not supported.");
}

QImage BrokersServiceMarket::fallbackImage() {
    return QImage::fromData(QByteArray::fromBase64(fallbackGif), "GIF");
}

BrokerConnector* BrokersServiceMarket::connectorOf(const QString& brokerId) const {
    // service_ is null before setup and after the service's destructor, so every routing method
    // then finds no connector.
    if (!service_) return nullptr;
    for (const auto& connector : service_->connectors())
        if (connector->getBrokerId() == brokerId) return connector.get();
    return nullptr;
}

void BrokersServiceMarket::addInstruments(InstrumentListPtr list) {
    if (!list) return;
    // The composite is handed the list by reference, so children_ holds the owning pointer for as
    // long as this side lives.
    children_.push_back(list);
    instruments_.addChild(*list);
}

InstrumentPtr BrokersServiceMarket::findInstrument(const Ticker& ticker) const {
    // The ticker's symbol is normalised once, outside the scan, while each listed instrument's
    // symbol is normalised per comparison, so the search is linear in the listed instruments.
    const QString symbol = ticker.comparableSymbol();
    auto found = instruments_.firstWhereOrNull([&](const InstrumentPtr& instrument) {
        const Ticker& listed = instrument->ticker();
        return listed.brokerId == ticker.brokerId && listed.comparableSymbol() == symbol;
    });
    return found ? *found : nullptr;
}

InstrumentPtr BrokersServiceMarket::findOrCreateInstrument(const Ticker& ticker) {
    BrokerConnector* connector = connectorOf(ticker.brokerId);
    if (!connector) throw ServerException(brokerNotSupportedMessage);
    return connector->findOrCreateInstrument(ticker);
}

QCoro::Task<CompositeObservableList<InstrumentPtr>*> BrokersServiceMarket::getTickersWithData() {
    // Initialization runs on every call, and the pointer returned is always the same member, so
    // callers see lists added later.
    if (service_) co_await service_->initializeConnectors();
    co_return &instruments_;
}

std::optional<QString> BrokersServiceMarket::connectedBrokerId() const {
    BrokerConnector* current = service_ ? service_->currentConnector() : nullptr;
    // A current connector that has lost its connection counts as no connected broker.
    if (!current || !current->isConnected()) return std::nullopt;
    return current->getBrokerId();
}

std::shared_ptr<AbstractCandleStickIterator> BrokersServiceMarket::createCandlesIterator(const Ticker& ticker,
                                                                                         InstrumentTimeframe timeframe) {
    if (BrokerConnector* connector = connectorOf(ticker.brokerId))
        return connector->createCandlesIterator(ticker, timeframe);
    // An unknown broker gets an invalid iterator instead of an exception.
    return std::make_shared<InvalidCandleSticksIterator>(ticker, timeframe);
}

StreamSubscription BrokersServiceMarket::subscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                                        BrokerConnector::CandlesCallback callback) {
    // A key without an instrument is routed with an empty broker id.
    const QString brokerId = key.instrument ? key.instrument->ticker().brokerId : QString();
    BrokerConnector* connector = connectorOf(brokerId);
    if (!connector) throw ServerException(unsupportedBrokerMessage(brokerId));
    return connector->subscribeToCandlesticksUpdates(key, std::move(callback));
}

StreamSubscription BrokersServiceMarket::subscribeToTickerStatsUpdates(const InstrumentPtr& instrument,
                                                                       BrokerConnector::TickerStatsCallback callback) {
    const QString brokerId = instrument ? instrument->ticker().brokerId : QString();
    BrokerConnector* connector = connectorOf(brokerId);
    if (!connector) throw ServerException(unsupportedBrokerMessage(brokerId));
    return connector->subscribeToTickerStatsUpdates(instrument, std::move(callback));
}

void BrokersServiceMarket::unsubscribeToCandlesticksUpdates(const TickerWithTimeFrame& key,
                                                            StreamSubscription& subscription) {
    // Without an instrument there is no broker to route to, so the call returns before any lookup.
    if (!key.instrument) return;
    if (BrokerConnector* connector = connectorOf(key.instrument->ticker().brokerId))
        connector->unsubscribeToCandlesticksUpdates(key, subscription);
}

void BrokersServiceMarket::unsubscribeToTickerStatsUpdates(const InstrumentPtr& instrument,
                                                           StreamSubscription& subscription) {
    if (!instrument) return;
    if (BrokerConnector* connector = connectorOf(instrument->ticker().brokerId))
        connector->unsubscribeToTickerStatsUpdates(instrument, subscription);
}

QImage BrokersServiceMarket::getBrokerIcon(const Ticker& ticker) {
    if (BrokerConnector* connector = connectorOf(ticker.brokerId)) return connector->getBrokerIcon();
    return fallbackImage();
}

QImage BrokersServiceMarket::getSymbolIcon(const Ticker& ticker) {
    if (BrokerConnector* connector = connectorOf(ticker.brokerId))
        if (auto icon = connector->getSymbolIcon(ticker)) return *icon;
    return fallbackImage();
}

}  // namespace zt
