/*
 * Wraps an AuthUser for the views and works out the sign-in provider the user last updated.
 * authProvider searches once for the identity with the latest time and caches it. It then maps
 * that identity's provider text to an AuthenticationProvider.
 */
#include "models/account/UserAccount.h"



namespace zt {

UserAccount::UserAccount(AuthUser user) : user_(std::move(user)), identityUpdatedAt_(smallestDateTime()) {}

// The starting value for the latest-time search; a parsed identity time is later than it.
QDateTime UserAccount::smallestDateTime() {
    return QDateTime(QDate(-271821, 4, 20), QTime(0, 0), Qt::UTC);
}

QString UserAccount::displayName() const {
    const Json& metadata = user_.userMetadata();
    auto it = metadata.find("display_name");
    if (it == metadata.end() || !it->is_string()) return QStringLiteral("Anonymous");
    return QString::fromStdString(it->get<std::string>());
}

// The search runs only while no identity is cached, so a user with no timed identity is searched
// again at each call. The comparison is strict: among equal times the first identity wins, and
// identities without a time are ignored.
std::optional<AuthenticationProvider> UserAccount::authProvider() {
    if (!identity_) {
        identityUpdatedAt_ = smallestDateTime();
        for (const AuthIdentity& candidate : user_.identities()) {
            if (candidate.updatedAt && *candidate.updatedAt > identityUpdatedAt_) {
                identity_ = candidate;
                identityUpdatedAt_ = *candidate.updatedAt;
            }
        }
    }
    if (!identity_) return std::nullopt;
    // The backend's "linkedin_oidc" maps to linkedin. Any other unlisted text gives none, even
    // though that identity stays cached.
    static const std::pair<const char*, AuthenticationProvider> names[] = {
        {"google", AuthenticationProvider::google},   {"apple", AuthenticationProvider::apple},
        {"email", AuthenticationProvider::email},     {"twitter", AuthenticationProvider::twitter},
        {"discord", AuthenticationProvider::discord}, {"linkedin_oidc", AuthenticationProvider::linkedin},
        {"facebook", AuthenticationProvider::facebook},
    };
    for (const auto& [name, provider] : names)
        if (identity_->provider == QLatin1String(name)) return provider;
    return std::nullopt;
}

}  // namespace zt
