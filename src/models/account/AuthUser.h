#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"
#include "models/user/UserAccount.h"

namespace zt {

// One way the user signs in at the backend (e-mail, google, ...), as the backend reports it.
struct AuthIdentity {
    QString provider;
    std::optional<QDateTime> updatedAt;
};

// The backend's record of a user: identifier, e-mail, metadata and identities.
// The record is kept whole (json) so that nothing the backend sends is lost.
class AuthUser {
public:
    AuthUser() = default;
    // Reads a user record; throws std::invalid_argument when it has no text "id".
    static AuthUser fromJson(const Json& json);

    const QString& id() const { return id_; }
    const QString& email() const { return email_; }
    // The "user_metadata" object (an empty object when the record has none).
    const Json& userMetadata() const { return userMetadata_; }
    // False when the record carries no list of identities at all.
    bool hasIdentities() const { return hasIdentities_; }
    const QList<AuthIdentity>& identities() const { return identities_; }
    const Json& json() const { return json_; }
    // The record as the user account holds it.
    BackendUser toBackendUser() const;

private:
    QString id_;
    QString email_;
    Json userMetadata_ = Json::object();
    bool hasIdentities_ = false;
    QList<AuthIdentity> identities_;
    Json json_ = Json::object();
};

}  // namespace zt
