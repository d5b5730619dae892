#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/async/AsyncMutex.h"
#include "core/http/ServerFunctions.h"
#include "core/http/SmartHttpClient.h"
#include "core/system/Clock.h"
#include "services/brokers/auth_oauth2/base/OAuth2Response.h"
#include "services/brokers/settings/BrokersOAuth2Settings.h"

namespace zt {

class BrokersOAuth2Client;
class OAuth2SupabaseProxy;
class RowsClient;
class TokenStorage;

// The OAuth 2 authorisation-code flow of one broker at a time, with the backend in the middle:
// the browser goes to the broker's page, the backend keeps the code and exchanges, refreshes
// and revokes tokens, and the token is stored in the backend's token table. Held in a
// shared_ptr: its client and its running steps keep it alive.
class BrokersOAuth2Connector : public std::enable_shared_from_this<BrokersOAuth2Connector> {
public:
    static constexpr const char* storageKey = "oauth2";
    static constexpr const char* tokenRequestFunction = "oauth2_token_request";
    static constexpr const char* tokenRefreshFunction = "oauth2_token_refresh";
    static constexpr const char* tokenRevokeFunction = "oauth2_token_revoke";
    static constexpr int stateLength = 25;
    static constexpr int verifierLength = 80;

    struct Dependencies {
        std::shared_ptr<ServerFunctions> functions;  // the backend's, as the signed-in user
        RowsClient* rows = nullptr;                   // the backend's token table
        // The signed-in user's identifier; none without a session.
        std::function<std::optional<QString>()> currentUserId;
        std::shared_ptr<Clock> clock;                  // none: the system clock
        // Opens the broker's page; none: the system browser.
        std::function<bool(const QUrl&)> urlOpener;
        // Of the SmartHttpClient under each broker client (clock, health reporter, time-out).
        SmartHttpClient::Options httpOptions;
        // Plain http to 127.0.0.1 for the broker's pages and addresses (tests only).
        bool allowLoopbackHttp = false;
    };

    explicit BrokersOAuth2Connector(Dependencies dependencies);
    ~BrokersOAuth2Connector();

    // Makes a new client for the broker (through the backend relay when asked) and answers a
    // valid Bearer token: the stored one, a refreshed one or a new authorisation's.
    QCoro::Task<AccessTokenResponse> connect(QString provider, const BrokersOAuth2Settings& settings,
                                             bool useCorsProxy);
    // A valid Bearer token; one refresh or authorisation runs at a time, others wait for it.
    QCoro::Task<AccessTokenResponse> getToken();
    // A new authorisation through the browser.
    QCoro::Task<AccessTokenResponse> fetchToken();
    QCoro::Task<AccessTokenResponse> refreshToken(AccessTokenResponse token);
    // After the broker refused rejected: a token another request renewed meanwhile, else a
    // refresh (with a refresh token) or a new authorisation.
    QCoro::Task<AccessTokenResponse> renewToken(AccessTokenResponse rejected);
    // Deletes the stored token, asks the backend to revoke it (a failure is logged) and makes
    // the client forget its token.
    QCoro::Task<void> disconnect();
    // Ends the wait for the code of an authorisation in progress.
    void cancelAuthorization();

    const QString& provider() const { return provider_; }
    const std::optional<BrokersOAuth2Settings>& settings() const { return settings_; }
    std::shared_ptr<BrokersOAuth2Client> client() const { return client_; }
    const std::optional<QString>& codeChallenge() const { return codeChallenge_; }
    const std::optional<QString>& codeVerifier() const { return codeVerifier_; }
    // The broker's authorisation address with a new state (and PKCE pair when on).
    QUrl getAuthorizationUrl();

private:
    QCoro::Task<AccessTokenResponse> getTokenLocked();
    QCoro::Task<AccessTokenResponse> exchangeCodeForToken(QString code);
    QCoro::Task<AccessTokenResponse> requestToken(QString function, Json body);
    QCoro::Task<void> revokeToken(AccessTokenResponse token);
    QCoro::Task<void> deleteStoredTokenQuietly();
    void validateTokenStorage();
    bool isAllowedAddress(const QUrl& url) const;

    Dependencies deps_;
    QString provider_;
    std::optional<BrokersOAuth2Settings> settings_;
    std::shared_ptr<TokenStorage> tokenStorage_;
    std::shared_ptr<BrokersOAuth2Client> client_;
    std::shared_ptr<OAuth2SupabaseProxy> proxy_;
    std::optional<QString> codeChallenge_;
    std::optional<QString> codeVerifier_;
    AsyncMutex tokenMutex_;
};

}  // namespace zt
