/*
 * Builds the broker service, registering the connectors in a fixed order; the order matters
 * because connectorOf picks the first connector with a given broker id. It then binds the market
 * and trading sides.
 */
#include "services/brokers/BrokersServiceSetup.h"

#include "services/brokers/alpaca/AlpacaBrokerConnector.h"
#include "services/brokers/binance/BinanceBrokerConnector.h"
#include "services/brokers/ccxt/CcxtBrokerConnector.h"
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

namespace zt {

std::unique_ptr<BrokersService> createBrokersService(BrokersService::Dependencies dependencies,
                                                     BinanceBrokerConnector::Dependencies binance,
                                                     AlpacaBrokerConnector::Dependencies alpaca,
                                                     CoinbaseBrokerConnector::Dependencies coinbase,
                                                     CcxtDependenciesOf ccxt) {
    auto service = std::make_unique<BrokersService>(std::move(dependencies));
    service->addConnector(std::make_unique<BinanceBrokerConnector>(std::move(binance)));
    service->addConnector(std::make_unique<CoinbaseBrokerConnector>(std::move(coinbase)));
    for (const QString& exchange : CcxtBrokerConnector::exchangeNames)
        service->addConnector(std::make_unique<CcxtBrokerConnector>(
            exchange, ccxt ? ccxt(exchange) : CcxtBrokerConnector::Dependencies{}));
    service->addConnector(std::make_unique<AlpacaBrokerConnector>(std::move(alpaca)));
    // setup comes after every addConnector call, as the service expects.
    service->setup();
    return service;
}

}  // namespace zt
