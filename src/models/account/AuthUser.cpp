/*
 * Turns the backend's JSON user record into an AuthUser, and an AuthUser into the BackendUser the
 * account holds. fromJson checks the identifier and keeps the whole record. It reads e-mail,
 * metadata and identities through two lenient helpers, which yield an empty text or no time
 * instead of failing. toBackendUser copies those fields out and leaves metadata and identities
 * unset when the record lacked them.
 */
#include "models/account/AuthUser.h"

#include <stdexcept>

#include "core/formatters/DateTimeHelper.h"

namespace zt {

namespace {

// A missing key and a non-string value both give an empty QString, so callers cannot tell either
// from an empty text.
QString textOf(const Json& json, const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Missing, empty or unparseable text gives none. A parsed time is converted to UTC so that
// identities can be compared with each other.
std::optional<QDateTime> timeOf(const Json& json, const char* key) {
    const QString text = textOf(json, key);
    if (text.isEmpty()) return std::nullopt;
    const QDateTime time = DateTimeHelper::parseIso(text);
    if (!time.isValid()) return std::nullopt;
    return time.toUTC();
}

}  // namespace

AuthUser AuthUser::fromJson(const Json& json) {
    if (!json.is_object() || !json.contains("id") || !json["id"].is_string())
        throw std::invalid_argument("The backend's user record has no identifier");
    AuthUser user;
    user.json_ = json;
    user.id_ = textOf(json, "id");
    user.email_ = textOf(json, "email");
    // Metadata that is absent or not an object leaves the default empty object in place.
    if (auto it = json.find("user_metadata"); it != json.end() && it->is_object()) user.userMetadata_ = *it;
    // hasIdentities_ becomes true even for an empty array. Elements that are not objects are
    // skipped.
    if (auto it = json.find("identities"); it != json.end() && it->is_array()) {
        user.hasIdentities_ = true;
        for (const Json& identity : *it) {
            if (!identity.is_object()) continue;
            user.identities_.push_back({textOf(identity, "provider"), timeOf(identity, "updated_at")});
        }
    }
    return user;
}

BackendUser AuthUser::toBackendUser() const {
    BackendUser user{id_, email_, std::nullopt, std::nullopt};
    // This tests the stored record rather than userMetadata_, so a record without metadata gives
    // none instead of the default empty object.
    if (json_.contains("user_metadata") && json_["user_metadata"].is_object()) user.userMetadata = userMetadata_;
    if (hasIdentities_) {
        std::vector<UserIdentity> identities;
        for (const AuthIdentity& identity : identities_) identities.push_back({identity.provider, identity.updatedAt});
        user.identities = std::move(identities);
    }
    return user;
}

}  // namespace zt
