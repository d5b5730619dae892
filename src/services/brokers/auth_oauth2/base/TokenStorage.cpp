/*
 * Keeps a broker's token as JSON text in TokenRemoteStorage. The stored object maps scope keys to
 * token maps. readObject parses it, getToken takes its first entry, and addToken reads the object,
 * sets "_default_" through insertToken and writes the whole object back in one call.
 */
#include "services/brokers/auth_oauth2/base/TokenStorage.h"

#include <algorithm>

namespace zt {

TokenStorage::TokenStorage(std::shared_ptr<TokenRemoteStorage> remoteStorage, QString storageKey)
    : remote_(std::move(remoteStorage)), storageKey_(std::move(storageKey)) {}

QCoro::Task<Json> TokenStorage::readObject(QString provider) {
    // The local copy keeps the remote storage alive across the suspension; addToken and
    // deleteToken do the same.
    auto remote = remote_;
    const std::optional<QString> stored = co_await remote->read(provider);
    // Nothing stored yields a null Json, which both getToken and insertToken treat as empty.
    if (!stored) co_return Json();
    const Json decoded = Json::parse(stored->toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object())
        throw TokenStorageException(QStringLiteral("The stored token of %1 is not a JSON object").arg(provider));
    co_return decoded;
}

QCoro::Task<std::optional<AccessTokenResponse>> TokenStorage::getToken(QString provider) {
    const Json stored = co_await readObject(provider);
    if (!stored.is_object() || stored.empty()) co_return std::nullopt;
    // Only the object's first entry is returned, whichever scope key it has.
    co_return AccessTokenResponse(stored.begin().value());
}

QCoro::Task<Json> TokenStorage::insertToken(QString provider, AccessTokenResponse token) {
    Json stored = co_await readObject(provider);
    // Other scope keys already in the object are kept beside "_default_".
    if (!stored.is_object()) stored = Json::object();
    // getScopeKey({}) is always "_default_", so a token's own scopes never choose its key.
    stored[getScopeKey({}).toStdString()] = token.toMap();
    co_return stored;
}

QCoro::Task<void> TokenStorage::addToken(QString provider, AccessTokenResponse token) {
    auto remote = remote_;
    const Json stored = co_await insertToken(provider, std::move(token));
    co_await remote->write(provider, QString::fromStdString(stored.dump()));
}

QCoro::Task<bool> TokenStorage::deleteToken(QString provider) {
    auto remote = remote_;
    co_await remote->remove(provider);
    // Always true; a failed delete surfaces as the exception from remove.
    co_return true;
}

QStringList TokenStorage::clearScopes(const QStringList& scopes) {
    QStringList kept;
    for (const QString& scope : scopes)
        if (!scope.trimmed().isEmpty()) kept << scope;
    return kept;
}

QStringList TokenStorage::getSortedScopes(QStringList scopes) {
    std::stable_sort(scopes.begin(), scopes.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return scopes;
}

QString TokenStorage::getScopeKey(const QStringList& scopes) {
    const QStringList sorted = getSortedScopes(clearScopes(scopes));
    // For example, ["write"," ","Read"] gives "Read__write".
    return sorted.isEmpty() ? QLatin1String(defaultScopeKey) : sorted.join(QStringLiteral("__"));
}

}  // namespace zt
