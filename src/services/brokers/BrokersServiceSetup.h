#pragma once

#include "services/brokers/BrokersService.h"
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"
#include "services/brokers/binance/BinanceBrokerConnector.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include <functional>
#include <memory>

namespace zt {

// The broker service with its connectors in start-up order (Binance, Coinbase, the CCXT
// exchanges OKX, MyOKX, KuCoin, Kraken, Bitget, Bybit, Bitfinex, then Alpaca), set up. The Binance,
// Alpaca and Coinbase connectors get their settings, clock, backend or OAuth 2 front and trading
// context from binance, alpaca and coinbase; each CCXT exchange gets the dependencies ccxt gives for
// its name.
using CcxtDependenciesOf = std::function<CcxtBrokerConnector::Dependencies(const QString& name)>;
std::unique_ptr<BrokersService> createBrokersService(BrokersService::Dependencies dependencies,
                                                     BinanceBrokerConnector::Dependencies binance = {},
                                                     AlpacaBrokerConnector::Dependencies alpaca = {},
                                                     CoinbaseBrokerConnector::Dependencies coinbase = {},
                                                     CcxtDependenciesOf ccxt = {});

}  // namespace zt
