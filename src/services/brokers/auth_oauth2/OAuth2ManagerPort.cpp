/*
 * Forwards the port's calls to BrokersOAuth2Manager and shapes its replies. connect reduces the
 * reply to the access token text, connectForTokenResponse hands back the whole reply, and client
 * turns a missing client into an exception.
 */
#include "services/brokers/auth_oauth2/OAuth2ManagerPort.h"

#include <stdexcept>

#include "core/result/ServerException.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Client.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"

namespace zt {

QCoro::Task<QString> OAuth2ManagerPort::connect(QString provider, const BrokersOAuth2Settings& settings,
                                                bool useCorsProxy) {
    // Held here: GCC 12 destroys the arguments of an awaited temporary twice.
    QCoro::Task<AccessTokenResponse> connecting = manager_.connect(std::move(provider), settings, useCorsProxy);
    const AccessTokenResponse token = co_await std::move(connecting);
    const std::optional<QString> access = token.accessToken();
    // accessToken() is none whenever the reply is not valid (status other than 200, or a non-empty
    // "error"). A refused authorisation therefore raises here, as does an empty token, rather than
    // returning "".
    if (!access || access->isEmpty()) throw ServerException(QStringLiteral("The broker gave no access token"));
    co_return *access;
}

QCoro::Task<std::optional<AccessTokenResponse>> OAuth2ManagerPort::connectForTokenResponse(
    QString provider, const BrokersOAuth2Settings& settings, bool useCorsProxy) {
    QCoro::Task<AccessTokenResponse> connecting = manager_.connect(std::move(provider), settings, useCorsProxy);
    AccessTokenResponse token = co_await std::move(connecting);
    // The optional is always engaged, and an invalid reply is returned as it is, so the caller
    // must check isValid itself.
    co_return std::optional<AccessTokenResponse>(std::move(token));
}

HttpClient& OAuth2ManagerPort::client() {
    const std::shared_ptr<BrokersOAuth2Client> client = manager_.client();
    // The manager has no client until a connect has run, so this throws instead of dereferencing
    // null.
    if (!client) throw std::logic_error("No OAuth 2 client before a connect");
    return *client;
}

QCoro::Task<> OAuth2ManagerPort::disconnect() {
    co_await manager_.disconnect();
}

}  // namespace zt
