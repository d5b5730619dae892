#pragma once

#include <functional>

#include "services/brokers/binance/BinanceApiKeyPrompt.h"

namespace zt {

// Gives the Binance connector the application's API-key dialog, which exists once the controller
// is made; it is looked up on each call. Without it the key stays empty (the connection is
// abandoned, as when the user closes the dialog).
class BinanceKeyPromptPort final : public BinanceApiKeyPrompt {
public:
    explicit BinanceKeyPromptPort(std::function<AuthApiPrompt*()> prompt);

    QCoro::Task<bool> show(BrokerApiKey& key) override;
    QCoro::Task<> secureSaveKeys(bool remember, const BrokerApiKey& key) override;

private:
    std::function<AuthApiPrompt*()> prompt_;
};

}  // namespace zt
