/*
 * Keeps and reads remembered broker API keys through the local vault. load reads the stored
 * remember choice first and looks at the secrets object only when that choice is "true". save
 * either rewrites one member of the secrets object or deletes both entries. The keys of every
 * broker and environment share one JSON text, so a save reads the whole object, replaces one
 * member and writes it all back.
 */
#include "services/brokers/auth_api/BrokerApiKeyVault.h"

#include "core/json/Json.h"
#include "services/local_vault/LocalVaultService.h"

namespace zt {

namespace {

const QString rememberKey = QString::fromLatin1(LocalVaultService::brokerOauthapiRemember);
const QString secretsKey = QString::fromLatin1(LocalVaultService::brokerOauthapiSecrets);

// A missing text, an unparsable text or JSON that is not an object all read as an empty object.
// Parsing runs without exceptions, so bad stored text never raises here.
Json decodeObject(const std::optional<QString>& text) {
    if (!text) return Json::object();
    Json decoded = Json::parse(text->toStdString(), nullptr, false);
    return decoded.is_object() ? decoded : Json::object();
}

// A member that is absent or not a string gives an empty text, so a partly stored entry still
// loads.
QString member(const Json& entry, const char* name) {
    const auto it = entry.find(name);
    return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

// Example: a sandbox key for "OKX" is kept under "sandbox_OKX", and a live key for "Binance" under
// "live_Binance".
QString BrokerApiKeyVault::memberName(bool isSandbox, const QString& brokerName) {
    return (isSandbox ? QStringLiteral("sandbox_") : QStringLiteral("live_")) + brokerName;
}

QCoro::Task<BrokerApiKeyVault::Stored> BrokerApiKeyVault::load(QString brokerName, bool isSandbox) {
    Stored stored;
    const std::optional<QString> remember = co_await vault_.getValue(rememberKey);
    if (!remember) co_return stored;
    // Any stored text other than "true" counts as false, and no keys are read for it.
    stored.remember = *remember == QLatin1String("true");
    if (!*stored.remember) co_return stored;
    const Json secrets = decodeObject(co_await vault_.getValue(secretsKey));
    const auto entry = secrets.find(memberName(isSandbox, brokerName).toStdString());
    // With no entry for this broker and environment, the remember choice is still answered and the
    // key fields stay empty.
    if (entry == secrets.end() || !entry->is_object()) co_return stored;
    stored.key = member(*entry, "key");
    stored.secret = member(*entry, "secret");
    stored.passphrase = member(*entry, "passphrase");
    co_return stored;
}

QCoro::Task<void> BrokerApiKeyVault::save(QString brokerName, BrokerApiKey apiKey, bool remember) {
    if (!remember) {
        // Nothing is written: the keys of every broker are forgotten, and a choice no longer
        // stored reads as "Remember me" off. Without a keyring this asks nothing of it that can fail.
        co_await vault_.deleteValue(secretsKey);
        co_await vault_.deleteValue(rememberKey);
        co_return;
    }
    co_await vault_.saveValue(rememberKey, QStringLiteral("true"));
    // The existing secrets are read first so that other brokers' members survive this write.
    Json secrets = decodeObject(co_await vault_.getValue(secretsKey));
    secrets[memberName(apiKey.isSandbox, brokerName).toStdString()] =
        Json{{"key", apiKey.key.toStdString()},
             {"secret", apiKey.secret.toStdString()},
             {"passphrase", apiKey.passphrase.toStdString()}};
    co_await vault_.saveValue(secretsKey, QString::fromStdString(secrets.dump()));
}

}  // namespace zt
