/*
 * Builds and sends a single Measurement Protocol request. setup stores the secret, user id and
 * client id; buildRequest reads them together with the settings to make the body and the address;
 * sendEvent copies what it needs before waiting on the HTTP client. Parameters are cut to the
 * protocol's limits, and error texts are stripped of the secret in both its plain and its
 * percent-encoded form.
 */
#include "services/google/GA4ServiceProxy.h"

#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include "core/http/HttpClient.h"
#include "core/http/HttpErrors.h"

namespace zt {

namespace {

// The text with every form of the secret taken out, for error texts.
QString ga4ProxyWithoutSecret(QString text, const QString& secret) {
    // With no secret there is nothing to hide.
    if (secret.isEmpty()) return text;
    text.replace(secret, QStringLiteral("***"));
    // The secret also appears percent-encoded in the request address, so that form is masked as
    // well.
    text.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), QStringLiteral("***"));
    return text;
}

}  // namespace

GA4ServiceProxy::GA4ServiceProxy(std::shared_ptr<HttpClient> http, GA4Settings settings, QByteArray userAgent,
                                 std::shared_ptr<Cancellation> cancellation)
    : http_(std::move(http)), settings_(std::move(settings)), userAgent_(std::move(userAgent)),
      cancellation_(std::move(cancellation)) {}

void GA4ServiceProxy::setup(QString apiSecret, QString userId, QString clientId) {
    apiSecret_ = std::move(apiSecret);
    userId_ = std::move(userId);
    clientId_ = std::move(clientId);
}

bool GA4ServiceProxy::isConfigured() const {
    return http_ && settings_.collectUrl && !settings_.measurementId.isEmpty() && !apiSecret_.isEmpty();
}

Json GA4ServiceProxy::limitParameters(const Json& parameters) {
    Json limited = Json::object();
    // A parameter value that is not an object gives an empty parameter set.
    if (!parameters.is_object()) return limited;
    for (const auto& [key, value] : parameters.items()) {
        // At most 25 keys are kept, taken in the object's iteration order.
        if (static_cast<int>(limited.size()) >= maxParameters) break;
        // Names are cut to 40 characters, so two keys that cut to the same name leave only the
        // later value.
        const std::string name = QString::fromStdString(key).left(maxNameLength).toStdString();
        if (value.is_string())
            limited[name] = QString::fromStdString(value.get<std::string>()).left(maxTextLength).toStdString();
        else
            limited[name] = value;
    }
    return limited;
}

HttpRequest GA4ServiceProxy::buildRequest(const QString& name, const Json& parameters) const {
    Json event = Json::object();
    event["name"] = name.left(maxNameLength).toStdString();
    event["params"] = limitParameters(parameters);
    Json body = Json::object();
    body["client_id"] = clientId_.toStdString();
    // user_id is always present, even when it is "".
    body["user_id"] = userId_.toStdString();
    body["events"] = Json::array({event});

    QUrl url = settings_.collectUrl.value_or(QUrl());
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QStringLiteral("/mp/collect"));
    // Values go in fully encoded: a "+" or "&" of the secret stays itself.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("measurement_id"),
                       QString::fromLatin1(QUrl::toPercentEncoding(settings_.measurementId)));
    query.addQueryItem(QStringLiteral("api_secret"), QString::fromLatin1(QUrl::toPercentEncoding(apiSecret_)));
    url.setQuery(query);

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = QByteArray::fromStdString(body.dump());
    // Redirects are not followed.
    request.followRedirects = false;
    request.headers = {{"Content-Type", "application/json"}, {"User-Agent", userAgent_}};
    if (!settings_.referer.isEmpty()) request.headers.append(HttpHeader{"Referer", settings_.referer});
    request.headers.append(HttpHeader{"Accept-Language", "en"});
    // The shared cancellation lets shutdown end this request while it is in flight.
    request.cancellation = cancellation_;
    return request;
}

QCoro::Task<HttpResponse> GA4ServiceProxy::sendEvent(QString name, Json parameters) {
    // Everything the request needs is copied before the first wait: the proxy is set up again by
    // the next send.
    HttpRequest request = buildRequest(name, parameters);
    const QString secret = apiSecret_;
    std::shared_ptr<HttpClient> http = http_;
    HttpResponse response;
    try {
        response = co_await http->send(std::move(request));
    } catch (const HttpCancelledError&) {
        throw;  // its text holds nothing of the request
    } catch (const std::exception& error) {
        // Any other transport error is rethrown as a runtime_error whose text has the secret
        // masked.
        throw std::runtime_error(ga4ProxyWithoutSecret(QString::fromUtf8(error.what()), secret).toStdString());
    }
    // Only 200 and 204 count as success.
    if (response.statusCode != 200 && response.statusCode != 204) throw std::runtime_error("Wrong call to GA4");
    co_return response;
}

}  // namespace zt
