#pragma once

#include "services/brokers/auth_api/BrokerApiKey.h"

namespace zt {

// The API-key dialog as the key-connected brokers ask for keys. The brokers are made before the
// controller that hosts the dialog; connect hands the dialog in once it exists. Before that no
// key is entered (as when the user closes the dialog) and nothing is saved.
class ApiKeyPromptLink final : public AuthApiPrompt {
public:
    void connect(AuthApiPrompt& dialog) { dialog_ = &dialog; }

    QCoro::Task<bool> show(AuthAPIRequest request, std::shared_ptr<BrokerApiKey> apiKey) override;
    QCoro::Task<void> secureSaveKeys(AuthAPIRequest request, BrokerApiKey apiKey, bool remember) override;

private:
    AuthApiPrompt* dialog_ = nullptr;
};

}  // namespace zt
