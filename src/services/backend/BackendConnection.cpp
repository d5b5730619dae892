/*
 * Builds request addresses and authorization headers from the shared settings, and reads reply
 * bodies into JSON for the backend client's parts. When no clock is given, the connection uses
 * wall-clock seconds.
 */
#include "services/backend/BackendConnection.h"

#include <QDateTime>

namespace zt {

BackendConnection::BackendConnection(BackendSettings settings_, std::shared_ptr<BackendTransport> transport_,
                                     std::function<qint64()> nowSeconds_)
    : settings(std::move(settings_)), transport(std::move(transport_)), nowSeconds(std::move(nowSeconds_)) {
    // Calling an empty std::function throws, so this default keeps nowSeconds always callable.
    if (!nowSeconds) nowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
}

QUrl BackendConnection::endpoint(const QString& servicePath, const QueryItems& query,
                                 const QByteArray& encodedTail) const {
    QByteArray text = settings.url.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    // "/" stays as it is so the service path keeps its segments; other reserved characters, such
    // as a space in a function name, become percent escapes.
    text += QUrl::toPercentEncoding(servicePath, "/");
    text += encodedTail;
    if (!query.isEmpty()) {
        QByteArray q;
        for (const auto& [key, value] : query) {
            if (!q.isEmpty()) q += '&';
            // Keys are fully encoded, and values keep only "*" unescaped, so ("select", "*") gives
            // "select=*" while "&" or "=" inside a value becomes "%26" or "%3D".
            q += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value, "*");
        }
        text += '?' + q;
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

BackendHeaders BackendConnection::authHeaders(const QString& accessToken) const {
    // An empty accessToken falls back to the anonymous key, so requests without a session still
    // carry a bearer token.
    const QString token = accessToken.isEmpty() ? settings.anonKey : accessToken;
    return {{"apikey", settings.anonKey.toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}};
}

Json parseJsonBody(const QByteArray& body) {
    if (body.trimmed().isEmpty()) return nullptr;
    // With exceptions turned off, malformed text yields a discarded value instead of throwing.
    Json json = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return json.is_discarded() ? Json(nullptr) : json;
}

QString firstText(const Json& json, std::initializer_list<const char*> keys) {
    if (!json.is_object()) return {};
    for (const char* key : keys) {
        auto it = json.find(key);
        // A key that is missing, not a string, or an empty string is skipped, so
        // {"msg":"","error":"bad"} with keys {"msg","error"} gives "bad".
        if (it != json.end() && it->is_string() && !it->get<std::string>().empty())
            return QString::fromStdString(it->get<std::string>());
    }
    return {};
}

}  // namespace zt
