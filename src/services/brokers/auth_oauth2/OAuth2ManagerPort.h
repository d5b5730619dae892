/*
 * Adapts BrokersOAuth2Manager to the BrokersOAuth2Port interface used by the OAuth-connected
 * connectors; each override forwards to the manager.
 */
#pragma once

#include "services/brokers/BrokersOAuth2Port.h"

namespace zt {

class BrokersOAuth2Manager;

// Gives the OAuth-connected connectors the brokers' OAuth 2 manager.
class OAuth2ManagerPort final : public BrokersOAuth2Port {
public:
    explicit OAuth2ManagerPort(BrokersOAuth2Manager& manager) : manager_(manager) {}

    QCoro::Task<QString> connect(QString provider, const BrokersOAuth2Settings& settings,
                                 bool useCorsProxy) override;
    QCoro::Task<std::optional<AccessTokenResponse>> connectForTokenResponse(QString provider,
                                                                            const BrokersOAuth2Settings& settings,
                                                                            bool useCorsProxy) override;
    HttpClient& client() override;
    QCoro::Task<> disconnect() override;

private:
    // Held by reference and not owned, so the manager must outlive this port.
    BrokersOAuth2Manager& manager_;
};

}  // namespace zt
