#pragma once

#include <QString>

#include "commands/TradingActions.h"
#include "presentation/ports/BrokerConnectionPort.h"

namespace zt {

class BrokersService;

// The broker service as the shell's controller, views and command receivers use it: the brokers
// in the service's order, connecting and disconnecting, and the trading side's order actions.
// A connector that does not connect (one whose connection is not built yet, or a refusal it
// gives as false) is reported as a refused connection, which the controller shows as a warning.
class BrokersServicePort final : public BrokerConnectionPort, public TradingActions {
public:
    // "The broker <id> cannot be connected yet."
    static QString refusedMessage(const QString& brokerId);

    explicit BrokersServicePort(BrokersService& brokers) : brokers_(brokers) {}

    // BrokerConnectionPort
    QStringList brokerIds() const override;
    std::optional<QString> currentBrokerId() const override;
    QCoro::Task<void> connectBroker(QString brokerId) override;
    QCoro::Task<void> disconnectBroker() override;
    void notifyConnected() override;
    bool signsInThroughAccountService(const QString& brokerId) const override;

    // TradingActions
    QCoro::Task<void> cancelOrder(OrderPtr order) override;
    QCoro::Task<void> closePosition(Position position) override;

private:
    BrokersService& brokers_;
};

}  // namespace zt
