#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"

namespace zt {

ZT_ENUM(AuthenticationProvider, email, google, apple, facebook, twitter, discord, linkedin)

// One sign-in identity of a backend user.
struct UserIdentity {
    QString provider;  // "google", "email", "linkedin_oidc", ...
    std::optional<QDateTime> updatedAt;
};

// The backend's user record as the views need it.
struct BackendUser {
    QString id;     // the backend's user identifier: the name of the user's storage folder
    QString email;
    std::optional<Json> userMetadata;  // a map; none when the user has none
    std::optional<std::vector<UserIdentity>> identities;
};

// The signed-in user of the hosted backend.
class UserAccount {
public:
    explicit UserAccount(BackendUser user);

    const BackendUser& user() const { return user_; }
    const std::optional<UserIdentity>& identity() const { return identity_; }
    const QDateTime& identityUpdatedAt() const { return identityUpdatedAt_; }

    // "display_name" of the user's metadata; "Anonymous" without one.
    QString displayName() const;
    // The provider of the identity updated last; none for an unknown provider or no identity.
    std::optional<AuthenticationProvider> authProvider();

private:
    void findIdentity();

    BackendUser user_;
    std::optional<UserIdentity> identity_;
    QDateTime identityUpdatedAt_;
};

}  // namespace zt
