#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QList>
#include <optional>

class QSettings;

namespace zt {

// What the OAuth 2 authorisation of one broker needs: the application's client id there, the
// broker's authorisation and revocation pages, the redirect address registered at the broker
// (a backend function) and the scopes asked for.
struct BrokersOAuth2Settings {
    virtual ~BrokersOAuth2Settings() = default;

    QString clientId;                 // sent as "client_id"
    QString authorizeUrl;             // only its host and path are used
    std::optional<QString> revokeUrl; // absent or empty: tokens are not revoked at disconnect
    QString redirectUri;
    QStringList scopes;
    QString scopeSeparator = QStringLiteral(" ");
    bool usePkce = true;

    // The "scope" parameter: the scopes joined with the separator.
    QString scopeText() const { return scopes.join(scopeSeparator); }
    // Whether disconnecting revokes the token at the broker.
    bool revokesTokens() const { return revokeUrl && !revokeUrl->isEmpty(); }
    // The broker's own addresses: the only ones its token is sent to.
    virtual QList<QUrl> resourceUrls() const { return {}; }
};

// Reads the address settings of the brokers: a value that is not an absolute address with a
// scheme and a host keeps the default.
namespace BrokerSettingsReader {
QString url(const QSettings& settings, const char* key, const QString& defaultValue);
QString text(const QSettings& settings, const char* key, const QString& defaultValue);
}  // namespace BrokerSettingsReader

}  // namespace zt
