/*
 * Builds each connector's log name from its broker id.
 */
#include "services/brokers/BrokerConnector.h"

namespace zt {

QString BrokerConnector::toString() const {
    return QStringLiteral("BrokerConnector(") + getBrokerId() + QLatin1Char(')');
}

}  // namespace zt
