/*
 * Wraps the connector and records in the local vault which broker is connected, so a later start
 * can reconnect to it. The vault entry holds the provider name, or an empty text when no broker is
 * connected. connect and disconnect update that entry after the connector finishes.
 * getAutoreconnectionProvider reads it once per manager.
 */
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"

#include "core/result/ServerException.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Client.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Utils.h"
#include "services/local_vault/LocalVaultService.h"

namespace zt {

namespace {
const QString connectionKey = QString::fromLatin1(LocalVaultService::brokerConnection);
}

BrokersOAuth2Manager::BrokersOAuth2Manager(Dependencies dependencies)
    : vault_(dependencies.vault),
      connector_(std::make_shared<BrokersOAuth2Connector>(std::move(dependencies.connector))) {}

// Ends any pending authorisation when the manager is destroyed.
BrokersOAuth2Manager::~BrokersOAuth2Manager() { connector_->cancelAuthorization(); }

std::shared_ptr<BrokersOAuth2Client> BrokersOAuth2Manager::client() const { return connector_->client(); }

void BrokersOAuth2Manager::cancelAuthorization() { connector_->cancelAuthorization(); }

QCoro::Task<AccessTokenResponse> BrokersOAuth2Manager::connect(QString provider, const BrokersOAuth2Settings& settings,
                                                               bool useCorsProxy) {
    auto connector = connector_;
    AccessTokenResponse token;
    try {
        auto connecting = connector->connect(provider, settings, useCorsProxy);
        // A ServerException from the connector is raised again with its text. Any other exception
        // becomes a ServerException carrying the safe error text.
        token = co_await std::move(connecting);
    } catch (const ServerException& error) {
        throw ServerException(error.toString());
    } catch (const std::exception& error) {
        throw ServerException(BrokersOAuth2Utils::safeErrorText(error));
    }
    // This is written only after connect returns. An invalid token stores an empty text, so no
    // reconnection will be offered for it.
    auto saving = vault_.saveValue(connectionKey, token.isValid() ? provider : QString());
    co_await std::move(saving);
    co_return token;
}

QCoro::Task<void> BrokersOAuth2Manager::disconnect() {
    auto connector = connector_;
    co_await connector->disconnect();
    // The entry is cleared after the connector's disconnect. If that disconnect raises, the entry
    // stays.
    co_await vault_.saveValue(connectionKey, QString());
}

QCoro::Task<QString> BrokersOAuth2Manager::getAutoreconnectionProvider() {
    // Only the first call reads the vault. Each later call answers an empty text, so automatic
    // reconnection is offered at most once per manager.
    if (reconnectProvider_) co_return QString();
    reconnectProvider_ = QString();
    const std::optional<QString> stored = co_await vault_.getValue(connectionKey);
    // An empty stored value means no broker.
    if (stored && !stored->isEmpty()) reconnectProvider_ = *stored;
    co_return reconnectProvider_.value_or(QString());
}

QCoro::Task<void> BrokersOAuth2Manager::resetAutoreconnectionProvider() {
    co_await vault_.saveValue(connectionKey, QString());
}

}  // namespace zt
