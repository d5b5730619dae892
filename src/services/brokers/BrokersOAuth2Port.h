#pragma once

#include <QString>
#include <optional>

#include "services/brokers/auth_oauth2/base/OAuth2Response.h"

#include <qcoro/qcorotask.h>

namespace zt {

class HttpClient;
struct BrokersOAuth2Settings;

// What a connector that authorises by OAuth 2 needs of the brokers' OAuth 2 front: a token for
// its streams and the client that carries it on every REST call.
class BrokersOAuth2Port {
public:
    virtual ~BrokersOAuth2Port() = default;

    // Authorises the application at the provider (a stored token, a refreshed one or a new
    // authorisation in the browser) and answers the access token. Raises ServerException.
    virtual QCoro::Task<QString> connect(QString provider, const BrokersOAuth2Settings& settings,
                                         bool useCorsProxy) = 0;
    // The provider's token reply as it came, error and all; none when there was no reply.
    // By default, connect's token as a reply.
    virtual QCoro::Task<std::optional<AccessTokenResponse>> connectForTokenResponse(
        QString provider, const BrokersOAuth2Settings& settings, bool useCorsProxy) {
        const QString token = co_await connect(std::move(provider), settings, useCorsProxy);
        co_return std::optional<AccessTokenResponse>(AccessTokenResponse(Json{{"access_token", token.toStdString()}}));
    }
    // The client that sends "Authorization: Bearer <token>" with each request; after a connect.
    virtual HttpClient& client() = 0;
    // Deletes (and where the broker allows, revokes) the stored token, so that the next connect
    // authorises in the browser again.
    virtual QCoro::Task<> disconnect() = 0;
};

}  // namespace zt
