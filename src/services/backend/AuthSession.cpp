/*
 * Converts between AuthSession and JSON, reading either the backend's token answer or a stored
 * session and writing the stored form back. fromJson requires non-empty access and refresh tokens
 * and a user. It takes the expiry from expires_at, else from expires_in counted from the caller's
 * nowSeconds, else from a default. toJson always writes an absolute expires_at, so a stored
 * session reads back with the same expiry whatever clock is passed later.
 */
#include "services/backend/AuthSession.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace zt {

namespace {

// Missing, non-string and empty values all throw std::invalid_argument naming the key, so a parsed
// session never holds a blank token.
QString requiredText(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::invalid_argument(std::string("The session has no ") + key);
    return QString::fromStdString(it->get<std::string>());
}

// Seconds as the backend writes them (a whole number; a real is cut). A value that is no
// number or lies beyond any plausible time (about 3,000 years) counts as absent.
std::optional<qint64> secondsOf(const Json& json, const char* key) {
    constexpr double limit = 1e11;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value) || std::abs(value) > limit) return std::nullopt;
    // The range check runs before the cast, so the cast cannot overflow; an integer is taken as
    // is, a real is truncated, e.g. 3599.7 gives 3599 and 2e11 counts as absent.
    return it->is_number_float() ? static_cast<qint64>(value) : it->get<qint64>();
}

}  // namespace

AuthSession AuthSession::fromJson(const Json& json, qint64 nowSeconds) {
    if (!json.is_object()) throw std::invalid_argument("The session is not an object");
    AuthSession session;
    session.accessToken = requiredText(json, "access_token");
    session.refreshToken = requiredText(json, "refresh_token");
    if (auto it = json.find("token_type"); it != json.end() && it->is_string())
        session.tokenType = QString::fromStdString(it->get<std::string>());
    // expires_at wins over expires_in. Example: {"expires_in": 600} at nowSeconds 1000 gives 1600;
    // with neither key, 1000 gives 4600.
    if (const auto at = secondsOf(json, "expires_at"))
        session.expiresAt = *at;
    else if (const auto in = secondsOf(json, "expires_in"))
        session.expiresAt = nowSeconds + *in;
    else
        session.expiresAt = nowSeconds + 3600;
    auto user = json.find("user");
    if (user == json.end()) throw std::invalid_argument("The session has no user");
    // The user is read after the tokens, and any exception from AuthUser::fromJson reaches the
    // caller unchanged.
    session.user = AuthUser::fromJson(*user);
    return session;
}

// token_type is written even when the answer had none, taking the struct's default.
Json AuthSession::toJson() const {
    return Json{{"access_token", accessToken.toStdString()},
                {"refresh_token", refreshToken.toStdString()},
                {"token_type", tokenType.toStdString()},
                {"expires_at", expiresAt},
                {"user", user.json()}};
}

}  // namespace zt
