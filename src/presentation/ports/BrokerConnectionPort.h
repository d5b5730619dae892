#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zt {

// What the shell's views and controller need of the broker service's connection: the brokers in
// the service's order, the connected one, connecting and disconnecting.
class BrokerConnectionPort {
public:
    virtual ~BrokerConnectionPort() = default;

    // The broker identifiers of the connectors, in the service's order.
    virtual QStringList brokerIds() const = 0;
    // The connected broker's identifier, or none.
    virtual std::optional<QString> currentBrokerId() const = 0;
    // Connects the broker (disconnecting the current one first); a refused connection raises
    // ServerException with the broker's message. An unknown identifier does nothing.
    virtual QCoro::Task<void> connectBroker(QString brokerId) = 0;
    // Disconnects the connected broker; nothing when none is.
    virtual QCoro::Task<void> disconnectBroker() = 0;
    // Announces the connection to the broker service's listeners.
    virtual void notifyConnected() = 0;
    // Whether the broker signs in through the account service (OAuth 2 brokers); false for the
    // brokers reached by API key and for an unknown identifier.
    virtual bool signsInThroughAccountService(const QString& brokerId) const {
        (void)brokerId;
        return false;
    }
};

}  // namespace zt
