#pragma once

#include <QDateTime>
#include <optional>

#include "models/account/AuthUser.h"
#include "models/account/AuthenticationProvider.h"

namespace zt {

// The signed-in user of the backend as the views see it.
class UserAccount {
public:
    explicit UserAccount(AuthUser user);

    const AuthUser& user() const { return user_; }
    const std::optional<AuthIdentity>& identity() const { return identity_; }
    const QDateTime& identityUpdatedAt() const { return identityUpdatedAt_; }

    // "display_name" of the user's metadata; "Anonymous" without one.
    QString displayName() const;
    // The provider of the identity updated last; none for an unknown provider or no identity.
    std::optional<AuthenticationProvider> authProvider();

    // The smallest date-time: 20 April -271821, UTC.
    static QDateTime smallestDateTime();

private:
    AuthUser user_;
    std::optional<AuthIdentity> identity_;
    QDateTime identityUpdatedAt_;
};

}  // namespace zt
