#pragma once

#include "services/brokers/binance/BinanceApiKeyPrompt.h"

namespace zt {

// Gives the Binance connector the application's API-key dialog, asking for Binance's key.
class BinanceKeyPromptPort final : public BinanceApiKeyPrompt {
public:
    explicit BinanceKeyPromptPort(AuthApiPrompt& prompt) : prompt_(prompt) {}

    QCoro::Task<bool> show(BrokerApiKey& key) override;
    QCoro::Task<> secureSaveKeys(bool remember, const BrokerApiKey& key) override;

private:
    AuthApiPrompt& prompt_;
};

}  // namespace zt
