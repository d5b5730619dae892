#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "services/local_vault/SecureStore.h"

namespace zt {

// Secrets and connection state in the platform's secure store. Values never reach the log.
class LocalVaultService {
public:
    // The broker last connected through OAuth 2; "" after a failure, a reset or a disconnection.
    static constexpr const char* brokerConnection = "broker_connection";
    // "true" or "false": whether the API-key dialog remembers the keys.
    static constexpr const char* brokerOauthapiRemember = "broker_oauthapi_remember";
    // JSON object text of the remembered API keys, by "sandbox_<broker>" / "live_<broker>".
    static constexpr const char* brokerOauthapiSecrets = "broker_oauthapi_secrets";

    explicit LocalVaultService(std::shared_ptr<SecureStore> store);

    // The stored text; none when absent or when the store fails.
    QCoro::Task<std::optional<QString>> getValue(QString key);
    // Raises std::runtime_error "Error saving value: <the store's error>" on failure.
    QCoro::Task<void> saveValue(QString key, QString value);
    // Removes the key; failures are ignored.
    QCoro::Task<void> deleteValue(QString key);

private:
    std::shared_ptr<SecureStore> store_;
};

}  // namespace zt
