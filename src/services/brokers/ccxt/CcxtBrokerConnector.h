#pragma once

#include "services/brokers/BasicBrokerConnector.h"

#include <QStringList>

namespace zt {

// One exchange of the CCXT library, named by its display name. Until it drives the library,
// it keeps one instrument per ticker and cannot connect.
class CcxtBrokerConnector final : public BasicBrokerConnector {
public:
    // The exchanges, in registration order: OKX, MyOKX, KuCoin, Kraken, Bitget, Bybit, Bitfinex.
    static const QStringList exchangeNames;

    explicit CcxtBrokerConnector(QString displayName);
};

}  // namespace zt
