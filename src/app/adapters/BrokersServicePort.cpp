/*
 * Answers the port's queries by walking the broker service's connectors. It wraps connecting so
 * that a call leaving another broker, or none, as current becomes a ServerException carrying
 * refusedMessage.
 */
#include "app/adapters/BrokersServicePort.h"

#include "core/result/ServerException.h"
#include "services/brokers/BrokersService.h"

namespace zt {

QString BrokersServicePort::refusedMessage(const QString& brokerId) {
    return QStringLiteral("The broker %1 cannot be connected yet.").arg(brokerId);
}

// The ids come in the connectors' order, and duplicates are kept.
QStringList BrokersServicePort::brokerIds() const {
    QStringList ids;
    for (const auto& connector : brokers_.connectors()) ids << connector->getBrokerId();
    return ids;
}

// With no current connector the result is nullopt.
std::optional<QString> BrokersServicePort::currentBrokerId() const {
    if (const BrokerConnector* current = brokers_.currentConnector()) return current->getBrokerId();
    return std::nullopt;
}

QCoro::Task<void> BrokersServicePort::connectBroker(QString brokerId) {
    // An unknown id returns without error and connects nothing.
    if (!brokerIds().contains(brokerId)) co_return;
    co_await brokers_.connectBroker(brokerId);
    // Success is judged by the current broker after the call. For example, connecting "x" when the
    // current broker stays none or becomes "y" throws "The broker x cannot be connected yet."
    const std::optional<QString> current = currentBrokerId();
    if (!current || *current != brokerId) throw ServerException(refusedMessage(brokerId));
}

QCoro::Task<void> BrokersServicePort::disconnectBroker() { co_await brokers_.disconnectBroker(); }

void BrokersServicePort::notifyConnected() { brokers_.notifyConnected(); }

// The first connector with the id answers, and an unknown id gives false.
bool BrokersServicePort::signsInThroughAccountService(const QString& brokerId) const {
    for (const auto& connector : brokers_.connectors())
        if (connector->getBrokerId() == brokerId) return connector->signsInThroughAccountService();
    return false;
}

QCoro::Task<void> BrokersServicePort::cancelOrder(OrderPtr order) { co_await brokers_.trading().cancelOrder(order); }

QCoro::Task<void> BrokersServicePort::closePosition(Position position) {
    // The trading side takes a pointer, so the position is moved into a new shared one.
    co_await brokers_.trading().closePosition(std::make_shared<Position>(std::move(position)));
}

}  // namespace zt
