/*
 * Stands in for the broker service with a fixed list of connectors that never connect. Each
 * connector only collects the instruments asked of it. History is an invalid iterator, and live
 * updates are an empty subscription. Connecting, cancelling and closing either return quietly or
 * fail with a ServerException.
 */
#include "app/interim/InterimBrokersService.h"

#include "core/result/ServerException.h"

namespace zt {

namespace {

ServerException notConnected(const QString& brokerId) {
    return ServerException(QStringLiteral("The broker %1 is not connected.").arg(brokerId));
}

}  // namespace

const QStringList& InterimBrokersService::defaultBrokerIds() {
    // A function-local static, built on first use and shared by every default-constructed service:
    // ten identifiers in their display order.
    static const QStringList ids{QStringLiteral("Binance"), QStringLiteral("Coinbase"), QStringLiteral("OKX"),
                                 QStringLiteral("MyOKX"),   QStringLiteral("KuCoin"),   QStringLiteral("Kraken"),
                                 QStringLiteral("Bitget"),  QStringLiteral("Bybit"),    QStringLiteral("Bitfinex"),
                                 QStringLiteral("Alpaca")};
    return ids;
}

InterimBrokersService::InterimBrokersService(QStringList brokerIds) {
    // The list's order is kept and duplicates are not merged; connectorOf finds the first.
    for (QString& id : brokerIds) connectors_.push_back(InterimBrokerConnector{std::move(id), {}});
}

QStringList InterimBrokersService::brokerIds() const {
    QStringList ids;
    for (const InterimBrokerConnector& connector : connectors_) ids << connector.brokerId;
    return ids;
}

InterimBrokerConnector* InterimBrokersService::connectorOf(const QString& brokerId) {
    // A linear search by exact identifier; null when no connector has it.
    for (InterimBrokerConnector& connector : connectors_)
        if (connector.brokerId == brokerId) return &connector;
    return nullptr;
}

QCoro::Task<void> InterimBrokersService::connectBroker(QString brokerId) {
    // An unknown identifier returns quietly, while a known one always fails, so no broker ever
    // connects.
    if (!connectorOf(brokerId)) co_return;
    throw ServerException(QStringLiteral("The broker %1 cannot be connected yet.").arg(brokerId));
}

InstrumentPtr InterimBrokersService::findOrCreateInstrument(const Ticker& ticker) {
    InterimBrokerConnector* connector = connectorOf(ticker.brokerId);
    if (!connector) throw ServerException(QStringLiteral("Broker not supported"));
    // The match is on full ticker equality, so asking twice for one ticker yields the same shared
    // instrument; otherwise a new one is appended and returned.
    for (const InstrumentPtr& instrument : connector->instruments)
        if (instrument->ticker() == ticker) return instrument;
    connector->instruments.push_back(std::make_shared<Instrument>(ticker));
    return connector->instruments.back();
}

std::shared_ptr<AbstractCandleStickIterator> InterimBrokersService::createCandlesIterator(
    const Ticker& ticker, InstrumentTimeframe timeframe) {
    return std::make_shared<InvalidCandleSticksIterator>(ticker, timeframe);
}

StreamSubscription InterimBrokersService::subscribeToCandlesticksUpdates(
    const TickerWithTimeFrame& key, std::function<void(const CandleNotificationEvent&)>) {
    // A key without an instrument gives an empty identifier, which matches no connector and fails
    // as unsupported.
    const QString brokerId = key.instrument ? key.instrument->ticker().brokerId : QString();
    if (!connectorOf(brokerId))
        throw ServerException(QStringLiteral("The broker ") + brokerId + QStringLiteral(" is not supported."));
    return StreamSubscription();
}

QCoro::Task<void> InterimBrokersService::cancelOrder(OrderPtr order) {
    if (!order) co_return;
    const OrderStatus status = order->status();
    // Only a working or partially filled order reaches the failure; a null order or any other
    // status is a no-op.
    if (status != OrderStatus::working && status != OrderStatus::partially_filled) co_return;
    throw notConnected(order->ticker().brokerId);
}

QCoro::Task<void> InterimBrokersService::closePosition(Position position) {
    throw notConnected(position.ticker.brokerId);
    co_return;
}

}  // namespace zt
