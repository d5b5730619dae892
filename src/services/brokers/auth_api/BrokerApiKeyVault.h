#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "services/brokers/auth_api/BrokerApiKey.h"

namespace zt {

class LocalVaultService;

// The remembered API keys in the secure vault: the last remember choice under
// "broker_oauthapi_remember", and the keys under "broker_oauthapi_secrets" as one JSON object
// with a member per environment and broker ("live_Binance", "sandbox_OKX").
class BrokerApiKeyVault {
public:
    struct Stored {
        std::optional<bool> remember;  // none when no choice was ever stored
        QString key;
        QString secret;
        QString passphrase;
    };

    explicit BrokerApiKeyVault(LocalVaultService& vault) : vault_(vault) {}

    static QString memberName(bool isSandbox, const QString& brokerName);

    // The remember choice and, when it is true, the keys kept for the broker and environment.
    QCoro::Task<Stored> load(QString brokerName, bool isSandbox);
    // remember: writes the choice and keeps the key (other members stay); a failing store raises.
    // Otherwise writes nothing: every broker's keys and the stored choice are deleted, and
    // deletions that fail are ignored.
    QCoro::Task<void> save(QString brokerName, BrokerApiKey apiKey, bool remember);

private:
    LocalVaultService& vault_;
};

}  // namespace zt
