#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"

namespace zt {

// A reply of the backend's OAuth 2 functions: a thin reader over its JSON object.
class OAuth2Response {
public:
    explicit OAuth2Response(Json responseMap = Json::object());
    virtual ~OAuth2Response() = default;

    const Json& responseMap() const { return responseMap_; }
    // "http_status_code", 200 when absent.
    int httpStatusCode() const;
    std::optional<QString> error() const;
    std::optional<QString> errorDescription() const;
    // Status 200 and no (or an empty) "error".
    bool isValid() const;

protected:
    std::optional<QString> textOf(const char* key) const;

    Json responseMap_;
};

// The token of an OAuth-connected broker. Every getter gives nothing when the reply is not valid.
class AccessTokenResponse : public OAuth2Response {
public:
    // A token with fewer whole seconds than this left is refreshed before use.
    static constexpr qint64 refreshMarginSeconds = 30;

    using OAuth2Response::OAuth2Response;

    std::optional<QString> accessToken() const;
    // "token_type", "Bearer" when absent.
    std::optional<QString> tokenType() const;
    bool isBearer() const;
    std::optional<QString> refreshToken() const;
    bool hasRefreshToken() const;
    // "scope" as a list: a text is split at every white-space character and comma.
    std::optional<QStringList> scope() const;
    // From "expiration_date" (ms), else "expired_at" (s); none without either.
    std::optional<QDateTime> expirationDate() const;
    // An expiry exists and fewer than 30 whole seconds remain until it at nowMs.
    bool refreshNeeded(qint64 nowMs) const;
    // The reply with "scope" in its list form (null without scopes).
    Json toMap() const;

    // Splits a scope text as "scope" is read.
    static QStringList splitScope(const QString& text);
};

// The reply as text for an error message, without its "access_token", "refresh_token" and "code"
// members (at any depth).
QString redactedText(const Json& reply);
// A text that may be a JSON reply, redacted as above; other text is kept.
QString redactedText(const QString& text);

}  // namespace zt
