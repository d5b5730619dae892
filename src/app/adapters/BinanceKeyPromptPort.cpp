/*
 * Fits Binance's by-reference key prompt onto the shared-pointer dialog, building the same Binance
 * request, with its logo and site link, for both calls.
 */
#include "app/adapters/BinanceKeyPromptPort.h"

#include <memory>

#include "services/brokers/binance/BinanceBrokerConnector.h"
#include "services/brokers/icons/TradingIconsService.h"

namespace zt {

AuthAPIRequest BinanceKeyPromptPort::request() const {
    AuthAPIRequest request;
    request.brokerName = QStringLiteral("Binance");
    request.brokerIcon = TradingIconsService::brokerLogo(QString::fromLatin1(BinanceBrokerConnector::logoImage), 32);
    request.registerUrl = siteUrl_;
    return request;
}

QCoro::Task<bool> BinanceKeyPromptPort::show(BrokerApiKey& key) {
    // The caller's key is cleared first, so it holds no old key if the dialog fills nothing.
    key.clear();
    auto entered = std::make_shared<BrokerApiKey>();
    const bool remember = co_await prompt_.show(request(), entered);
    // The entered key is copied to the caller, then the shared copy is cleared so it no longer
    // holds the secret. The dialog's result is returned as it is.
    key = *entered;
    entered->clear();
    co_return remember;
}

QCoro::Task<> BinanceKeyPromptPort::secureSaveKeys(bool remember, const BrokerApiKey& key) {
    co_await prompt_.secureSaveKeys(request(), key, remember);
}

}  // namespace zt
