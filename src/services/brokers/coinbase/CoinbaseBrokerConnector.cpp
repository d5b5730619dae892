#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

namespace zt {

CoinbaseBrokerConnector::CoinbaseBrokerConnector() : BasicBrokerConnector(QString::fromLatin1(brokerId), false) {}

}  // namespace zt
