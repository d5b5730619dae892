#pragma once

#include "services/brokers/BrokersService.h"
#include "services/brokers/binance/BinanceBrokerConnector.h"

#include <memory>

namespace zt {

// The broker service with its connectors in start-up order (Binance, Coinbase, the CCXT
// exchanges OKX, MyOKX, KuCoin, Kraken, Bitget, Bybit, Bitfinex, then Alpaca), set up.
std::unique_ptr<BrokersService> createBrokersService(BrokersService::Dependencies dependencies,
                                                     BinanceBrokerConnector::Dependencies binance = {});

}  // namespace zt
