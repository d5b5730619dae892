/*
 * Runs one broker's OAuth 2 sign-in and keeps its token current. connect builds the broker client
 * and the token storage, then calls getToken. getToken and renewToken hold tokenMutex_, so one
 * refresh or authorisation proceeds at a time. They choose between the stored token, a refresh and
 * a browser authorisation through OAuth2SupabaseProxy. Code exchange, refresh and revocation are
 * backend function calls. Each valid token obtained is written to the token storage, and a refused
 * exchange or refresh deletes it. Coroutines capture shared_from_this so the connector outlives
 * their waits.
 */
#include "services/brokers/auth_oauth2/BrokersOAuth2Connector.h"

#include "core/http/CorsProxyHttpClient.h"
#include "core/http/HttpUtils.h"
#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Client.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Utils.h"
#include "services/brokers/auth_oauth2/OAuth2SupabaseProxy.h"
#include "services/brokers/auth_oauth2/base/TokenStorage.h"

namespace zt {

namespace {

// Form encoding of a query value: a space becomes "+".
QString formEncoded(const QString& value) {
    // Example: "read trade" becomes "read+trade". Characters such as "&", "=" and "+" are
    // percent-encoded, so no value can split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value)).replace(QLatin1String("%20"), QLatin1String("+"));
}

// An absent error field shows as "null" in the error text.
QString nullOr(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

}  // namespace

BrokersOAuth2Connector::BrokersOAuth2Connector(Dependencies dependencies) : deps_(std::move(dependencies)) {
    // When no clock is given, the system clock is used.
    if (!deps_.clock) deps_.clock = Clock::system();
}

// Ends any authorisation wait still pending when the connector goes away.
BrokersOAuth2Connector::~BrokersOAuth2Connector() { cancelAuthorization(); }

void BrokersOAuth2Connector::cancelAuthorization() {
    if (proxy_) proxy_->cancel();
}

void BrokersOAuth2Connector::validateTokenStorage() {
    // The storage is built once, on first need, and then reused. Without a token table this throws
    // logic_error.
    if (tokenStorage_) return;
    if (!deps_.rows) throw std::logic_error("The OAuth 2 connector has no token table");
    auto remote = std::make_shared<TokenRemoteStorage>(
        TokenRemoteStorage::Dependencies{*deps_.rows, deps_.currentUserId, deps_.clock}, QLatin1String(storageKey));
    tokenStorage_ = std::make_shared<TokenStorage>(std::move(remote), QLatin1String(storageKey));
}

QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::connect(QString provider, const BrokersOAuth2Settings& settings,
                                                                 bool useCorsProxy) {
    // Keeps the connector alive until the token arrives.
    auto self = shared_from_this();
    // The provider and settings are set before the client is made, so that getToken, fetchToken
    // and the backend token calls all use this broker.
    provider_ = provider;
    settings_ = settings;
    const QString label = QStringLiteral("{\"type\":\"broker\", \"name\":") + provider + QLatin1Char('}');
    std::shared_ptr<HttpClient> relay;
    // With useCorsProxy the inner client goes through the backend relay; otherwise relay stays
    // null.
    if (useCorsProxy) relay = std::make_shared<CorsProxyHttpClient>(deps_.functions);
    auto inner = std::make_shared<SmartHttpClient>(label, relay, deps_.httpOptions);
    // The client holds only a weak reference to the connector, so it does not keep the connector
    // alive. Its allowed origins are the settings' resource addresses.
    client_ = std::make_shared<BrokersOAuth2Client>(inner, weak_from_this(), settings.resourceUrls(),
                                                    deps_.allowLoopbackHttp);
    validateTokenStorage();
    co_return co_await getToken();
}

QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::getToken() {
    auto self = shared_from_this();
    // The guard is held for the whole of getTokenLocked. A second caller waits, then finds the
    // token that the first caller stored.
    AsyncMutex::Guard guard = co_await tokenMutex_.lock();
    co_return co_await getTokenLocked();
}

// Calls on the token storage are made apart from their wait: GCC 12 destroys a copied argument
// of a call made inside co_await twice, which releases the provider's shared text once too often.
QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::getTokenLocked() {
    validateTokenStorage();
    auto storage = tokenStorage_;
    auto reading = storage->getToken(provider_);
    const std::optional<AccessTokenResponse> stored = co_await std::move(reading);
    std::optional<AccessTokenResponse> token;
    // The order of choice: a stored token not yet due for refresh, else a refresh when the stored
    // token has a refresh token, else a new browser authorisation.
    if (stored && !stored->refreshNeeded(deps_.clock->nowMs())) {
        token = stored;
    } else if (stored && stored->hasRefreshToken()) {
        try {
            token = co_await refreshToken(*stored);
        } catch (const std::exception& error) {
            LogService::error(BrokersOAuth2Utils::safeErrorText(error), QStringLiteral("OAuth token refresh"));
        }
    }
    if (!token) token = co_await fetchToken();
    // The token reaches the client before validation, and the client keeps it only if it holds
    // none yet.
    if (client_) client_->initialize(*token);
    // Example: status 400 with error "invalid_grant" and no description gives "Provider error 400:
    // invalid_grant: null".
    if (!token->isValid())
        throw ServerException(QStringLiteral("Provider error %1: %2: %3")
                                  .arg(token->httpStatusCode())
                                  .arg(nullOr(token->error()), nullOr(token->errorDescription())));
    if (!token->isBearer()) throw ServerException(QStringLiteral("Only Bearer tokens are currently supported"));
    co_return *token;
}

QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::renewToken(AccessTokenResponse rejected) {
    auto self = shared_from_this();
    AsyncMutex::Guard guard = co_await tokenMutex_.lock();
    validateTokenStorage();
    auto storage = tokenStorage_;
    auto reading = storage->getToken(provider_);
    const std::optional<AccessTokenResponse> stored = co_await std::move(reading);
    // A stored token that is valid, differs from the rejected one and is not due for refresh was
    // already renewed by another request. It is returned without a backend call.
    if (stored && stored->isValid() && stored->accessToken() != rejected.accessToken() &&
        !stored->refreshNeeded(deps_.clock->nowMs()))
        co_return *stored;
    // The refresh starts from the rejected token itself, not from the stored one.
    if (rejected.hasRefreshToken()) co_return co_await refreshToken(rejected);
    co_return co_await fetchToken();
}

QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::fetchToken() {
    auto self = shared_from_this();
    // The settings come from connect, so this needs connect to have run first.
    if (!settings_) throw OAuth2Exception(QStringLiteral("No broker to authorise"));
    const QUrl url = getAuthorizationUrl();
    // Each authorisation gets a new proxy. proxy_ keeps it so that cancelAuthorization can end its
    // wait.
    auto proxy = std::make_shared<OAuth2SupabaseProxy>(deps_.functions, deps_.clock, deps_.urlOpener);
    proxy_ = proxy;
    // Held weakly, so a pending authorisation does not keep a client that has been replaced alive.
    std::weak_ptr<BrokersOAuth2Client> client = client_;
    auto onToken = [client](const AccessTokenResponse& token) {
        if (auto c = client.lock()) c->initialize(token);
    };
    // The proxy hands over the code; the captured self keeps the connector alive for the exchange.
    auto exchange = [self](QString code) { return self->exchangeCodeForToken(std::move(code)); };
    co_return co_await proxy->start(url, onToken, exchange);
}

QUrl BrokersOAuth2Connector::getAuthorizationUrl() {
    // The previous verifier is dropped first, so a flow without PKCE sends no old verifier in
    // exchangeCodeForToken.
    codeVerifier_.reset();
    const QUrl base(settings_->authorizeUrl, QUrl::StrictMode);
    if (!HttpUtils::isSecureAddress(base, deps_.allowLoopbackHttp))
        throw OAuth2Exception(QStringLiteral("The broker's authorisation address must be an https address"));
    QList<std::pair<QString, QString>> parameters{
        {QStringLiteral("client_id"), settings_->clientId},
        {QStringLiteral("redirect_uri"), settings_->redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), settings_->scopeText()}};
    if (settings_->usePkce) {
        // For PKCE, a random verifier of verifierLength characters and its S256 challenge are
        // made. The verifier stays here for the code exchange.
        codeVerifier_ = BrokersOAuth2Utils::randomText(verifierLength);
        codeChallenge_ = BrokersOAuth2Utils::generateCodeChallenge(*codeVerifier_);
        parameters.push_back({QStringLiteral("code_challenge"), *codeChallenge_});
        parameters.push_back({QStringLiteral("code_challenge_method"), QStringLiteral("S256")});
    }
    // Each call makes a new random state of stateLength characters, and the connector does not
    // keep it.
    parameters.push_back({QStringLiteral("state"), BrokersOAuth2Utils::randomText(stateLength)});
    QStringList query;
    // Query parameters already present in the authorisation address come first, still encoded, and
    // the new ones follow after "&".
    if (base.hasQuery()) query << base.query(QUrl::FullyEncoded);
    for (const auto& [name, value] : parameters) query << name + QLatin1Char('=') + formEncoded(value);
    QUrl url = base;
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::exchangeCodeForToken(QString code) {
    Json body{{"code", code.toStdString()},
              {"redirect_uri", settings_->redirectUri.toStdString()},
              {"provider", provider_.toStdString()}};
    // The verifier is sent only when this authorisation used PKCE.
    if (codeVerifier_) body["code_verifier"] = codeVerifier_->toStdString();
    co_return co_await requestToken(QLatin1String(tokenRequestFunction), std::move(body));
}

QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::refreshToken(AccessTokenResponse token) {
    auto self = shared_from_this();
    const std::optional<QString> refresh = token.refreshToken();
    if (!refresh) throw OAuth2Exception(QStringLiteral("The token of %1 cannot be refreshed").arg(provider_));
    Json body{{"provider", provider_.toStdString()}, {"refresh_token", refresh->toStdString()}};
    co_return co_await requestToken(QLatin1String(tokenRefreshFunction), std::move(body));
}

QCoro::Task<AccessTokenResponse> BrokersOAuth2Connector::requestToken(QString function, Json body) {
    auto self = shared_from_this();
    auto functions = deps_.functions;
    std::optional<QString> failure;
    ServerFunctionReply reply;
    try {
        reply = co_await functions->invokeAsSignedInUser(function, std::move(body));
        // Any status other than 200 counts as a failure, and its text is the redacted reply data.
        if (reply.status != 200) failure = redactedText(reply.data);
    } catch (const std::exception& error) {
        failure = BrokersOAuth2Utils::safeErrorText(error);
    }
    if (failure) {
        // The broker refused: the stored token is no good any more.
        co_await deleteStoredTokenQuietly();
        throw ServerException(*failure);
    }
    AccessTokenResponse token(reply.data);
    // Only a valid token is stored. An invalid one is returned unstored, and getTokenLocked raises
    // for it.
    if (token.isValid()) {
        // A failed write keeps the token stored before.
        try {
            validateTokenStorage();
            auto writing = tokenStorage_->addToken(provider_, token);
            co_await std::move(writing);
        } catch (const std::exception& error) {
            failure = BrokersOAuth2Utils::safeErrorText(error);
        }
        if (failure) throw ServerException(*failure);
    }
    co_return token;
}

// Errors from building the storage or deleting the token are logged, not raised.
QCoro::Task<void> BrokersOAuth2Connector::deleteStoredTokenQuietly() {
    try {
        validateTokenStorage();
        auto writing = tokenStorage_->deleteToken(provider_);
        co_await std::move(writing);
    } catch (const std::exception& error) {
        LogService::error(BrokersOAuth2Utils::safeErrorText(error), QStringLiteral("OAuth token deletion"));
    }
}

QCoro::Task<void> BrokersOAuth2Connector::disconnect() {
    auto self = shared_from_this();
    cancelAuthorization();
    // Before any connect has set a provider, there is no stored token to remove.
    if (!provider_.isEmpty()) {
        validateTokenStorage();
        auto storage = tokenStorage_;
        auto reading = storage->getToken(provider_);
        const std::optional<AccessTokenResponse> stored = co_await std::move(reading);
        if (stored) {
            // The stored token is deleted before revocation, so a failed revocation still leaves
            // nothing stored.
            auto writing = storage->deleteToken(provider_);
            co_await std::move(writing);
            co_await revokeToken(*stored);
        }
    }
    // The client forgets its token even when no stored token was found.
    if (client_) client_->dispose();
}

QCoro::Task<void> BrokersOAuth2Connector::revokeToken(AccessTokenResponse token) {
    // Revocation runs only when the settings say the broker revokes tokens.
    if (!settings_ || !settings_->revokesTokens()) co_return;
    auto self = shared_from_this();
    auto functions = deps_.functions;
    const Json body{{"token", token.accessToken().value_or(QString()).toStdString()}, {"provider", provider_.toStdString()}};
    QString failure;
    try {
        const ServerFunctionReply reply = co_await functions->invokeAsSignedInUser(QLatin1String(tokenRevokeFunction), body);
        if (reply.status != 200) failure = redactedText(reply.data);
    } catch (const std::exception& error) {
        failure = BrokersOAuth2Utils::safeErrorText(error);
    }
    // A failure is logged and not raised, so disconnect still completes.
    if (!failure.isEmpty())
        LogService::error(QStringLiteral("Unable to revoke the token of ") + provider_ + QStringLiteral(": ") + failure,
                          QStringLiteral("OAuth token revocation"));
}

}  // namespace zt
