#pragma once

#include <QUrl>

#include "services/brokers/binance/BinanceApiKeyPrompt.h"

namespace zt {

// Gives the Binance connector the application's API-key dialog, asking for Binance's key under
// its logo, with a link to the exchange's site for users without an account.
class BinanceKeyPromptPort final : public BinanceApiKeyPrompt {
public:
    BinanceKeyPromptPort(AuthApiPrompt& prompt, QUrl siteUrl) : prompt_(prompt), siteUrl_(std::move(siteUrl)) {}

    QCoro::Task<bool> show(BrokerApiKey& key) override;
    QCoro::Task<> secureSaveKeys(bool remember, const BrokerApiKey& key) override;

private:
    AuthAPIRequest request() const;

    AuthApiPrompt& prompt_;
    QUrl siteUrl_;
};

}  // namespace zt
