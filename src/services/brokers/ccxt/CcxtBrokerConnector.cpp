#include "services/brokers/ccxt/CcxtBrokerConnector.h"

namespace zt {

const QStringList CcxtBrokerConnector::exchangeNames = {
    QStringLiteral("OKX"),    QStringLiteral("MyOKX"), QStringLiteral("KuCoin"),  QStringLiteral("Kraken"),
    QStringLiteral("Bitget"), QStringLiteral("Bybit"), QStringLiteral("Bitfinex")};

CcxtBrokerConnector::CcxtBrokerConnector(QString displayName) : BasicBrokerConnector(std::move(displayName), false) {}

}  // namespace zt
