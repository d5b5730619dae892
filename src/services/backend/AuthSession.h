#pragma once

#include <QString>

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"
#include "models/account/AuthUser.h"

namespace zt {

// A signed-in session of the backend: the tokens and the user they belong to.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresAt = 0;  // seconds since the epoch
    AuthUser user;

    // Reads the backend's token answer or a stored session; expires_in counts from now when
    // expires_at is missing. Throws std::invalid_argument when tokens or user are missing.
    static AuthSession fromJson(const Json& json, qint64 nowSeconds);
    Json toJson() const;

    bool expiresWithin(qint64 seconds, qint64 nowSeconds) const { return expiresAt - nowSeconds <= seconds; }
};

// What changed in the client's authentication state.
ZT_ENUM(AuthChangeEvent, initialSession, signedIn, signedOut, tokenRefreshed, userUpdated, passwordRecovery)

}  // namespace zt
