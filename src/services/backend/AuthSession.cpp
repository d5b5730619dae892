#include "services/backend/AuthSession.h"

#include <stdexcept>

namespace zt {

namespace {

QString requiredText(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::invalid_argument(std::string("The session has no ") + key);
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

AuthSession AuthSession::fromJson(const Json& json, qint64 nowSeconds) {
    if (!json.is_object()) throw std::invalid_argument("The session is not an object");
    AuthSession session;
    session.accessToken = requiredText(json, "access_token");
    session.refreshToken = requiredText(json, "refresh_token");
    if (auto it = json.find("token_type"); it != json.end() && it->is_string())
        session.tokenType = QString::fromStdString(it->get<std::string>());
    if (auto it = json.find("expires_at"); it != json.end() && it->is_number())
        session.expiresAt = it->get<qint64>();
    else if (auto in = json.find("expires_in"); in != json.end() && in->is_number())
        session.expiresAt = nowSeconds + in->get<qint64>();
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
