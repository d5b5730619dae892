#pragma once

#include <QString>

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
    // The client that sends "Authorization: Bearer <token>" with each request; after a connect.
    virtual HttpClient& client() = 0;
    // Deletes (and where the broker allows, revokes) the stored token, so that the next connect
    // authorises in the browser again.
    virtual QCoro::Task<> disconnect() = 0;
};

}  // namespace zt
