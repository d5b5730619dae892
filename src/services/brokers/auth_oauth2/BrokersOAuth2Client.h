#pragma once

#include <QList>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/http/HttpClient.h"
#include "services/brokers/auth_oauth2/base/OAuth2Response.h"

namespace zt {

class BrokersOAuth2Connector;

// The HTTP client of an OAuth-connected broker: every request carries the connector's current
// Bearer token, sent only to the broker's own addresses over https; a 401 is retried once with
// a renewed token. The caller's request is copied, never changed.
class BrokersOAuth2Client final : public HttpClient {
public:
    // allowedUrls: the broker's addresses (scheme, host and port count); allowLoopbackHttp also
    // lets plain http to 127.0.0.1 through (tests).
    BrokersOAuth2Client(std::shared_ptr<HttpClient> httpClient, std::weak_ptr<BrokersOAuth2Connector> proxy,
                        QList<QUrl> allowedUrls, bool allowLoopbackHttp);

    // GET, POST, PUT, PATCH, DELETE and HEAD; any other method raises OAuth2Exception
    // "Unknown method <method>!". Statuses are not examined: callers read them.
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    // Keeps the token when none is held yet.
    void initialize(const AccessTokenResponse& token);
    // Forgets the held token.
    void dispose();
    const std::optional<AccessTokenResponse>& token() const { return token_; }
    const std::shared_ptr<HttpClient>& httpClient() const { return httpClient_; }
    bool isAllowed(const QUrl& url) const;

private:
    std::shared_ptr<HttpClient> httpClient_;
    std::weak_ptr<BrokersOAuth2Connector> proxy_;
    QList<QUrl> allowedUrls_;
    bool allowLoopbackHttp_;
    std::optional<AccessTokenResponse> token_;
};

}  // namespace zt
