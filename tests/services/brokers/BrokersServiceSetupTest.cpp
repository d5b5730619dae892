#include "services/brokers/BrokersServiceSetup.h"

#include "BrokersTestSupport.h"
#include "core/http/HttpClient.h"
#include "core/math/BigFloat.h"

namespace zt {
namespace {

using test::await;
using test::tickerOf;

TEST(BrokersServiceSetup, TenConnectorsInStartUpOrder) {
    auto service = createBrokersService({});
    QStringList ids;
    for (const auto& connector : service->connectors()) ids << connector->getBrokerId();
    EXPECT_EQ(ids, (QStringList{"Binance", "Coinbase", "OKX", "MyOKX", "KuCoin", "Kraken", "Bitget", "Bybit",
                                "Bitfinex", "Alpaca"}));
    // Set up: the market routes through the service's connectors.
    EXPECT_NO_THROW(service->market().findOrCreateInstrument(tickerOf("Bybit", "BTCUSDT")));
}

// The OAuth 2 brokers sign in through the account service; Binance and the CCXT exchanges, by
// API key, do without one.
TEST(BrokersServiceSetup, OnlyTheOAuth2BrokersSignInThroughTheAccountService) {
    auto service = createBrokersService({});
    QStringList through;
    for (const auto& connector : service->connectors())
        if (connector->signsInThroughAccountService()) through << connector->getBrokerId();
    EXPECT_EQ(through, (QStringList{"Coinbase", "Alpaca"}));
}

// Without their OAuth 2 front or exchange bridge (none is given here), the brokers keep their
// instruments and cannot connect. A CCXT exchange knows its timeframes only once connected.
TEST(BrokersServiceSetup, UnconfiguredConnectorsKeepInstrumentsAndCannotConnect) {
    auto service = createBrokersService({});
    for (const auto& connector : service->connectors()) {
        SCOPED_TRACE(connector->getBrokerId().toStdString());
        if (connector->getBrokerId() == QLatin1String("Binance")) continue;  // set up apart
        const Ticker btc = tickerOf(connector->getBrokerId(), "BTC/USD");
        auto created = connector->findOrCreateInstrument(btc);
        EXPECT_EQ(connector->findOrCreateInstrument(tickerOf(connector->getBrokerId(), "BTCUSD")), created);
        EXPECT_FALSE(await(connector->connect()));
        EXPECT_FALSE(connector->isConnected());
        EXPECT_EQ(await(connector->initialize()), nullptr);
        EXPECT_THROW(connector->client(), UnsupportedOperationError);
        const QString id = connector->getBrokerId();
        const size_t timeframes = id == QLatin1String("Coinbase") ? 8u : id == QLatin1String("Alpaca") ? 14u : 0u;
        EXPECT_EQ(connector->support().timeframes.size(), timeframes);
    }
    EXPECT_EQ(dynamic_cast<const CoinbaseInstrumentFeatures*>(
                  &service->market().findOrCreateInstrument(tickerOf("Coinbase", "ETH-USD"))->features()) != nullptr,
              true)
        << "Coinbase instruments carry Coinbase rules";

    await(service->connectBroker("Binance"));
    EXPECT_EQ(service->currentConnector(), nullptr);
    EXPECT_EQ(service->canPlaceOrder(tickerOf("Binance", "BTCUSDT")), BrokersService::connectFirstMessage);
}

}  // namespace
}  // namespace zt
