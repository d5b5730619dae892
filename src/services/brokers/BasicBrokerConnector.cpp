/*
 * Implements a broker connector that never connects. Its identity and per-ticker instruments work,
 * while connection, portfolio and history calls give back empty or null results. Trading calls
 * raise ServerException with notConnectedMessage. Instruments come from newInstrument with only
 * the broker id.
 */
#include "services/brokers/BasicBrokerConnector.h"

#include "core/math/BigFloat.h"
#include "core/result/ServerException.h"

namespace zt {

const QString BasicBrokerConnector::notConnectedMessage = QStringLiteral("You're not connected to a broker");
const QString BasicBrokerConnector::noHttpClientMessage = QStringLiteral("No http client");

BasicBrokerConnector::BasicBrokerConnector(QString brokerId, bool supportPositions)
    : BrokerConnectorBase(supportPositions), brokerId_(std::move(brokerId)) {}

HttpClient& BasicBrokerConnector::client() {
    // Raises UnsupportedOperationError instead of returning, because this connector holds no HTTP
    // client to hand out.
    throw UnsupportedOperationError(noHttpClientMessage.toStdString());
}

QImage BasicBrokerConnector::getBrokerIcon(int size) {
    // No logo yet: a transparent box of the asked size.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

std::optional<QImage> BasicBrokerConnector::getSymbolIcon(const Ticker&) {
    // Every ticker shows the same transparent 16-pixel box as the broker icon.
    return getBrokerIcon(16);
}

QCoro::Task<InstrumentListPtr> BasicBrokerConnector::initialize() {
    // Gives back a null list pointer, not an empty list, so nothing is handed out.
    co_return InstrumentListPtr{};
}

QCoro::Task<bool> BasicBrokerConnector::connect() {
    // Gives back false, the interface's answer for "no credentials given"; isConnected stays
    // false.
    co_return false;
}

QCoro::Task<> BasicBrokerConnector::disconnect() {
    co_return;
}

QCoro::Task<std::vector<Portfolio>> BasicBrokerConnector::getPortfolios() {
    co_return std::vector<Portfolio>{};
}

QCoro::Task<std::optional<Portfolio>> BasicBrokerConnector::getPortfolio() {
    co_return std::nullopt;
}

QCoro::Task<> BasicBrokerConnector::setPortfolio(Portfolio) {
    co_return;
}

InstrumentPtr BasicBrokerConnector::newInstrument(const Ticker& ticker) {
    // Ticker features are built from the broker id alone; both further arguments are null.
    return std::make_shared<Instrument>(ticker, TickerFeaturesFactory::create(brokerId_, nullptr, nullptr));
}

std::shared_ptr<AbstractCandleStickIterator> BasicBrokerConnector::createCandlesIterator(const Ticker& ticker,
                                                                                         InstrumentTimeframe timeframe) {
    // History requests get an InvalidCandleSticksIterator for the same ticker and timeframe
    // instead of bars from a broker.
    return std::make_shared<InvalidCandleSticksIterator>(ticker, timeframe);
}

QCoro::Task<> BasicBrokerConnector::executeOrderRequest(OrderRequestPtr) {
    // The exception is stored in the task, so the refusal reaches the caller when the task is
    // awaited.
    throw ServerException(notConnectedMessage);
    co_return;
}

QCoro::Task<> BasicBrokerConnector::replaceOrderRequest(OrderPtr, OrderRequestPtr) {
    throw ServerException(notConnectedMessage);
    co_return;
}

QCoro::Task<> BasicBrokerConnector::cancelOrder(OrderPtr) {
    throw ServerException(notConnectedMessage);
    co_return;
}

QCoro::Task<> BasicBrokerConnector::closePosition(PositionPtr) {
    throw ServerException(notConnectedMessage);
    co_return;
}

QCoro::Task<std::vector<PositionPtr>> BasicBrokerConnector::fetchPositions() {
    // Position, order and transaction queries give back empty lists instead of raising, so views
    // that load them stay empty.
    co_return std::vector<PositionPtr>{};
}

QCoro::Task<std::vector<OrderPtr>> BasicBrokerConnector::fetchOrdersHistoric() {
    co_return std::vector<OrderPtr>{};
}

QCoro::Task<std::vector<Transaction>> BasicBrokerConnector::getTransactions() {
    co_return std::vector<Transaction>{};
}

}  // namespace zt
