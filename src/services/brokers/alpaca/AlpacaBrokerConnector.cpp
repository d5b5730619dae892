#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

namespace zt {

AlpacaBrokerConnector::AlpacaBrokerConnector() : BasicBrokerConnector(QString::fromLatin1(brokerId), true) {}

}  // namespace zt
