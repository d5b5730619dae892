/*
 * Sends broker requests carrying the connector's Bearer token, after checking the method and the
 * destination. send checks the method, matches the destination's origin against the allowed list
 * and asks the weakly held connector for a token. On a 401 it asks the connector to renew the
 * token once and sends again. initialize and dispose only keep or drop a copy of a token; send
 * fetches its token from the connector on each call.
 */
#include "services/brokers/auth_oauth2/BrokersOAuth2Client.h"

#include <algorithm>

#include "core/http/HttpUtils.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Connector.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Utils.h"

namespace zt {

namespace {

int portOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

bool sameOrigin(const QUrl& a, const QUrl& b) {
    // The host comparison ignores case. Path, query and user info play no part in the match.
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

HttpRequest authorised(const HttpRequest& request, const QString& accessToken) {
    HttpRequest copy = request;
    // An Authorization header set by the caller, in any letter case, is dropped so that only the
    // broker's token is sent.
    copy.headers.removeIf([](const HttpHeader& h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
    copy.headers.push_back({"Authorization", "Bearer " + accessToken.toUtf8()});
    return copy;
}

}  // namespace

BrokersOAuth2Client::BrokersOAuth2Client(std::shared_ptr<HttpClient> httpClient,
                                         std::weak_ptr<BrokersOAuth2Connector> proxy, QList<QUrl> allowedUrls,
                                         bool allowLoopbackHttp)
    : httpClient_(std::move(httpClient)), proxy_(std::move(proxy)), allowedUrls_(std::move(allowedUrls)),
      allowLoopbackHttp_(allowLoopbackHttp) {}

void BrokersOAuth2Client::initialize(const AccessTokenResponse& token) {
    if (!token_) token_ = token;
}

void BrokersOAuth2Client::dispose() { token_.reset(); }

bool BrokersOAuth2Client::isAllowed(const QUrl& url) const {
    if (!HttpUtils::isSecureAddress(url, allowLoopbackHttp_)) return false;
    return std::any_of(allowedUrls_.cbegin(), allowedUrls_.cend(),
                       [&url](const QUrl& allowed) { return sameOrigin(allowed, url); });
}

QCoro::Task<HttpResponse> BrokersOAuth2Client::send(HttpRequest request) {
    static const QList<QByteArray> methods{"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD"};
    if (!methods.contains(request.method))
        throw OAuth2Exception(QStringLiteral("Unknown method ") + QString::fromLatin1(request.method) + QLatin1Char('!'));
    if (!isAllowed(request.url))
        throw OAuth2Exception(QStringLiteral("The broker's token is not sent to ") +
                              request.url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery));
    // Bodies of GET, DELETE and HEAD requests are emptied before sending.
    if (request.method == "GET" || request.method == "DELETE" || request.method == "HEAD") request.body.clear();
    std::shared_ptr<BrokersOAuth2Connector> proxy = proxy_.lock();
    // The connector is held weakly. Once it is gone, no token can be fetched and the request
    // fails.
    if (!proxy) throw OAuth2Exception(QStringLiteral("The broker's connection has ended"));
    // A local copy keeps the inner client alive across the coroutine's waits.
    auto inner = httpClient_;

    const AccessTokenResponse token = co_await proxy->getToken();
    HttpResponse response = co_await inner->send(authorised(request, token.accessToken().value_or(QString())));
    // Only a 401 leads to a renewal. Every other status, errors included, goes back to the caller
    // unchanged.
    if (response.statusCode != 401) co_return response;

    const AccessTokenResponse renewed = co_await proxy->renewToken(token);
    // When the renewal gives no usable token, the caller gets the first 401 response.
    if (!renewed.isValid() || !renewed.accessToken()) co_return response;
    co_return co_await inner->send(authorised(request, *renewed.accessToken()));
}

}  // namespace zt
