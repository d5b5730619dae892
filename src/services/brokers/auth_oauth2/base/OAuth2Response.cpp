/*
 * A reader over a backend OAuth 2 reply. It holds the JSON object, judges validity from
 * "http_status_code" and "error", and its token getters return none for an invalid reply.
 * redactedText strips the secret members at any depth before a reply is shown in an error.
 */
#include "services/brokers/auth_oauth2/base/OAuth2Response.h"

#include <QRegularExpression>

namespace zt {

namespace {

// The members whose values must never reach a message or the log.
const char* const secretKeys[] = {"access_token", "refresh_token", "code"};

// Removes the secret keys at this level, then recurses into the remaining members and array items.
// For example, {"data":{"code":"x","n":1}} becomes {"data":{"n":1}}.
void redact(Json& value) {
    if (value.is_object()) {
        for (const char* key : secretKeys) value.erase(key);
        for (auto& [key, member] : value.items()) redact(member);
    } else if (value.is_array()) {
        for (Json& item : value) redact(item);
    }
}

}  // namespace

// A non-object reply becomes {}, which reads as status 200 with no error, and so as valid.
OAuth2Response::OAuth2Response(Json responseMap)
    : responseMap_(responseMap.is_object() ? std::move(responseMap) : Json::object()) {}

std::optional<QString> OAuth2Response::textOf(const char* key) const {
    const auto it = responseMap_.find(key);
    // A value of the wrong type reads as absent; for example, "error": 5 gives none.
    if (it == responseMap_.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

int OAuth2Response::httpStatusCode() const {
    const auto it = responseMap_.find("http_status_code");
    if (it == responseMap_.end() || !it->is_number()) return 200;
    return it->get<int>();
}

std::optional<QString> OAuth2Response::error() const { return textOf("error"); }
std::optional<QString> OAuth2Response::errorDescription() const { return textOf("error_description"); }

bool OAuth2Response::isValid() const {
    const std::optional<QString> e = error();
    // {"http_status_code":400} is invalid, while {"error":""} is still valid.
    return httpStatusCode() == 200 && (!e || e->isEmpty());
}

std::optional<QString> AccessTokenResponse::accessToken() const {
    return isValid() ? textOf("access_token") : std::nullopt;
}

std::optional<QString> AccessTokenResponse::tokenType() const {
    if (!isValid()) return std::nullopt;
    // A "token_type" that is present but not a string gives none, so isBearer is then false.
    return responseMap_.contains("token_type") ? textOf("token_type") : QStringLiteral("Bearer");
}

bool AccessTokenResponse::isBearer() const {
    const std::optional<QString> type = tokenType();
    // The comparison ignores case: "bearer" and "BEARER" both pass.
    return type && type->toLower() == QLatin1String("bearer");
}

std::optional<QString> AccessTokenResponse::refreshToken() const {
    return isValid() ? textOf("refresh_token") : std::nullopt;
}

bool AccessTokenResponse::hasRefreshToken() const { return refreshToken().has_value(); }

QStringList AccessTokenResponse::splitScope(const QString& text) {
    static const QRegularExpression separator(QStringLiteral("[\\s,]"));
    // Adjacent separators leave empty entries: "read, write" gives ["read","","write"], and
    // TokenStorage::clearScopes later drops the blank one.
    return text.split(separator);
}

std::optional<QStringList> AccessTokenResponse::scope() const {
    if (!isValid()) return std::nullopt;
    const auto it = responseMap_.find("scope");
    if (it == responseMap_.end()) return std::nullopt;
    if (it->is_string()) return splitScope(QString::fromStdString(it->get<std::string>()));
    if (!it->is_array()) return std::nullopt;
    QStringList list;
    for (const Json& item : *it)
        if (item.is_string()) list << QString::fromStdString(item.get<std::string>());
    return list;
}

std::optional<QDateTime> AccessTokenResponse::expirationDate() const {
    if (!isValid()) return std::nullopt;
    const auto date = responseMap_.find("expiration_date");
    if (date != responseMap_.end() && date->is_number())
        return QDateTime::fromMSecsSinceEpoch(date->get<qint64>(), Qt::UTC);
    const auto expiredAt = responseMap_.find("expired_at");
    if (expiredAt != responseMap_.end() && expiredAt->is_number()) {
        // The seconds are truncated toward zero, so 1700000000.9 becomes 1700000000000 ms;
        // "expiration_date" wins when both are present.
        const auto seconds = static_cast<qint64>(expiredAt->get<double>());
        return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
    }
    return std::nullopt;
}

bool AccessTokenResponse::refreshNeeded(qint64 nowMs) const {
    const std::optional<QDateTime> expiry = expirationDate();
    if (!expiry) return false;
    // Integer division truncates. With 45500 ms left the result is 45 s, so no refresh is needed;
    // 29999 ms gives 29 s and a past expiry gives a negative value, both of which need a refresh.
    const qint64 secondsLeft = (expiry->toMSecsSinceEpoch() - nowMs) / 1000;
    return secondsLeft < refreshMarginSeconds;
}

// Stored replies always carry "scope" as a list or null, so a text scope is re-read as an array
// after a round trip.
Json AccessTokenResponse::toMap() const {
    Json map = responseMap_;
    const std::optional<QStringList> scopes = scope();
    if (!scopes) {
        map["scope"] = nullptr;
        return map;
    }
    Json list = Json::array();
    for (const QString& s : *scopes) list.push_back(s.toStdString());
    map["scope"] = list;
    return map;
}

QString redactedText(const Json& reply) {
    Json copy = reply;
    redact(copy);
    return QString::fromStdString(copy.dump());
}

QString redactedText(const QString& text) {
    // Parsing does not throw; invalid text, or a JSON scalar, is returned unredacted as it is.
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return text;
    return redactedText(parsed);
}

}  // namespace zt
