#pragma once

#include "services/brokers/BrokersService.h"
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

#include <memory>

namespace zt {

// The broker service with its connectors in start-up order (Binance, Coinbase, the CCXT
// exchanges OKX, MyOKX, KuCoin, Kraken, Bitget, Bybit, Bitfinex, then Alpaca), set up. The Alpaca
// connector gets its settings, OAuth 2 front and trading context from alpaca.
std::unique_ptr<BrokersService> createBrokersService(BrokersService::Dependencies dependencies,
                                                     AlpacaBrokerConnector::Dependencies alpaca = {});

}  // namespace zt
