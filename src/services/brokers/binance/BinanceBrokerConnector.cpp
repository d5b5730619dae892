#include "services/brokers/binance/BinanceBrokerConnector.h"

namespace zt {

BinanceBrokerConnector::BinanceBrokerConnector() : BasicBrokerConnector(QString::fromLatin1(brokerId), false) {}

}  // namespace zt
