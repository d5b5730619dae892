#include "app/adapters/BinanceKeyPromptPort.h"

#include <memory>

namespace zt {
namespace {

AuthAPIRequest binanceRequest() {
    AuthAPIRequest request;
    request.brokerName = QStringLiteral("Binance");
    request.registerUrl = QUrl(QStringLiteral("https://www.binance.com/"));
    return request;
}

}  // namespace

QCoro::Task<bool> BinanceKeyPromptPort::show(BrokerApiKey& key) {
    key.clear();
    auto entered = std::make_shared<BrokerApiKey>();
    const bool remember = co_await prompt_.show(binanceRequest(), entered);
    key = *entered;
    entered->clear();
    co_return remember;
}

QCoro::Task<> BinanceKeyPromptPort::secureSaveKeys(bool remember, const BrokerApiKey& key) {
    co_await prompt_.secureSaveKeys(binanceRequest(), key, remember);
}

}  // namespace zt
