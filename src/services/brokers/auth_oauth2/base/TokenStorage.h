#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/json/Json.h"
#include "services/brokers/auth_oauth2/base/OAuth2Response.h"
#include "services/brokers/auth_oauth2/base/TokenRemoteStorage.h"

namespace zt {

// Arranges the stored value of a broker's token: a JSON object keyed by scope key ("_default_"),
// holding the token with its scopes as a list.
class TokenStorage {
public:
    static constexpr const char* defaultScopeKey = "_default_";

    TokenStorage(std::shared_ptr<TokenRemoteStorage> remoteStorage, QString storageKey);

    // The first stored entry of the provider; none when nothing (or an empty object) is stored.
    // A stored text that is not a JSON object raises TokenStorageException.
    QCoro::Task<std::optional<AccessTokenResponse>> getToken(QString provider);
    // Stores the token under "_default_" in one write; a failed write keeps what was stored.
    QCoro::Task<void> addToken(QString provider, AccessTokenResponse token);
    // The stored object with "_default_" set to the token.
    QCoro::Task<Json> insertToken(QString provider, AccessTokenResponse token);
    QCoro::Task<bool> deleteToken(QString provider);

    const QString& storageKey() const { return storageKey_; }

    // The non-blank scopes sorted by their lower-case forms, joined with "__"; "_default_" when
    // none is left.
    static QString getScopeKey(const QStringList& scopes);
    static QStringList getSortedScopes(QStringList scopes);
    static QStringList clearScopes(const QStringList& scopes);

private:
    QCoro::Task<Json> readObject(QString provider);

    std::shared_ptr<TokenRemoteStorage> remote_;
    QString storageKey_;
};

}  // namespace zt
