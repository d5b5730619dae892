#include "app/adapters/BinanceKeyPromptPort.h"

#include <memory>

namespace zt {
namespace {

AuthAPIRequest binanceRequest() {
    AuthAPIRequest request;
    request.brokerName = QStringLiteral("Binance");
    return request;
}

}  // namespace

BinanceKeyPromptPort::BinanceKeyPromptPort(std::function<AuthApiPrompt*()> prompt) : prompt_(std::move(prompt)) {}

QCoro::Task<bool> BinanceKeyPromptPort::show(BrokerApiKey& key) {
    key.clear();
    AuthApiPrompt* prompt = prompt_ ? prompt_() : nullptr;
    if (prompt == nullptr) co_return false;
    auto entered = std::make_shared<BrokerApiKey>();
    const bool remember = co_await prompt->show(binanceRequest(), entered);
    key = *entered;
    entered->clear();
    co_return remember;
}

QCoro::Task<> BinanceKeyPromptPort::secureSaveKeys(bool remember, const BrokerApiKey& key) {
    AuthApiPrompt* prompt = prompt_ ? prompt_() : nullptr;
    if (prompt == nullptr) co_return;
    co_await prompt->secureSaveKeys(binanceRequest(), key, remember);
}

}  // namespace zt
