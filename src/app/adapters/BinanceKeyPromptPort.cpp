#include "app/adapters/BinanceKeyPromptPort.h"

#include <memory>

#include "services/brokers/auth_api/BrokerApiKey.h"

namespace zt {
namespace {

AuthAPIRequest binanceRequest() {
    AuthAPIRequest request;
    request.brokerName = QStringLiteral("Binance");
    return request;
}

BrokerApiKey toBrokerKey(const BinanceApiKey& key) {
    return BrokerApiKey{key.key, key.secret, key.passphrase, key.sandbox};
}

}  // namespace

BinanceKeyPromptPort::BinanceKeyPromptPort(std::function<AuthApiPrompt*()> prompt) : prompt_(std::move(prompt)) {}

QCoro::Task<bool> BinanceKeyPromptPort::show(BinanceApiKey& key) {
    key.clear();
    AuthApiPrompt* prompt = prompt_ ? prompt_() : nullptr;
    if (prompt == nullptr) co_return false;
    auto entered = std::make_shared<BrokerApiKey>();
    const bool remember = co_await prompt->show(binanceRequest(), entered);
    key.key = entered->key;
    key.secret = entered->secret;
    key.passphrase = entered->passphrase;
    key.sandbox = entered->isSandbox;
    entered->clear();
    co_return remember;
}

QCoro::Task<> BinanceKeyPromptPort::secureSaveKeys(bool remember, const BinanceApiKey& key) {
    AuthApiPrompt* prompt = prompt_ ? prompt_() : nullptr;
    if (prompt == nullptr) co_return;
    co_await prompt->secureSaveKeys(binanceRequest(), toBrokerKey(key), remember);
}

}  // namespace zt
