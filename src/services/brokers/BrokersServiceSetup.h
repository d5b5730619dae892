#pragma once

#include "services/brokers/BrokersService.h"
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"
#include "services/brokers/binance/BinanceBrokerConnector.h"
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include <memory>

namespace zt {

// The broker service with its connectors in start-up order (Binance, Coinbase, the CCXT
// exchanges OKX, MyOKX, KuCoin, Kraken, Bitget, Bybit, Bitfinex, then Alpaca), set up. The Binance,
// Alpaca and Coinbase connectors get their settings, clock, backend or OAuth 2 front and trading
// context from binance, alpaca and coinbase.
std::unique_ptr<BrokersService> createBrokersService(BrokersService::Dependencies dependencies,
                                                     BinanceBrokerConnector::Dependencies binance = {},
                                                     AlpacaBrokerConnector::Dependencies alpaca = {},
                                                     CoinbaseBrokerConnector::Dependencies coinbase = {});

}  // namespace zt
