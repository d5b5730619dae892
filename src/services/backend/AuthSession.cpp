#include "services/backend/AuthSession.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace zt {

namespace {

QString requiredText(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::invalid_argument(std::string("The session has no ") + key);
    return QString::fromStdString(it->get<std::string>());
}

// Whole seconds under the key; none when absent, not a number or beyond a 64-bit count.
std::optional<qint64> secondsOf(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && !std::in_range<qint64>(it->get<std::uint64_t>())) return std::nullopt;
        return it->get<qint64>();
    }
    const double value = it->get<double>();
    // 2^62: far beyond any date, and safely inside the range of the conversion.
    if (!(std::abs(value) < 4.6e18)) return std::nullopt;
    return static_cast<qint64>(value);
}

}  // namespace

AuthSession AuthSession::fromJson(const Json& json, qint64 nowSeconds) {
    if (!json.is_object()) throw std::invalid_argument("The session is not an object");
    AuthSession session;
    session.accessToken = requiredText(json, "access_token");
    session.refreshToken = requiredText(json, "refresh_token");
    if (auto it = json.find("token_type"); it != json.end() && it->is_string())
        session.tokenType = QString::fromStdString(it->get<std::string>());
    if (auto at = secondsOf(json, "expires_at"))
        session.expiresAt = *at;
    else if (auto in = secondsOf(json, "expires_in"); in && *in < std::numeric_limits<qint64>::max() - nowSeconds)
        session.expiresAt = nowSeconds + *in;
    else
        session.expiresAt = nowSeconds + 3600;
    auto user = json.find("user");
    if (user == json.end()) throw std::invalid_argument("The session has no user");
    session.user = AuthUser::fromJson(*user);
    return session;
}

Json AuthSession::toJson() const {
    return Json{{"access_token", accessToken.toStdString()},
                {"refresh_token", refreshToken.toStdString()},
                {"token_type", tokenType.toStdString()},
                {"expires_at", expiresAt},
                {"user", user.json()}};
}

}  // namespace zt
