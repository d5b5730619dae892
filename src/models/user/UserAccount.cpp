/*
 * Derives a display name and a sign-in provider from the backend user record. authProvider calls
 * findIdentity, which picks the identity with the latest valid update time and keeps it in
 * identity_. It then maps that identity's provider text to the enum.
 */
#include "models/user/UserAccount.h"

#include "core/json/JsonRead.h"

namespace zt {

UserAccount::UserAccount(BackendUser user)
    : user_(std::move(user)), identityUpdatedAt_(JsonRead::smallestDateTime()) {}

QString UserAccount::displayName() const {
    // Only an object metadata holding a text "display_name" gives a name.
    if (user_.userMetadata && user_.userMetadata->is_object()) {
        auto it = user_.userMetadata->find("display_name");
        if (it != user_.userMetadata->end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
    }
    return QStringLiteral("Anonymous");
}

void UserAccount::findIdentity() {
    // Starting from the smallest date lets any valid update time win. Identities without a valid
    // time are skipped; if none is left, identity_ stays empty.
    identityUpdatedAt_ = JsonRead::smallestDateTime();
    if (!user_.identities) return;
    for (const UserIdentity& candidate : *user_.identities) {
        if (!candidate.updatedAt || !candidate.updatedAt->isValid()) continue;
        // The comparison is strict, so of two identities with equal times the earlier one in the
        // list is kept.
        if (*candidate.updatedAt > identityUpdatedAt_) {
            identity_ = candidate;
            identityUpdatedAt_ = *candidate.updatedAt;
        }
    }
}

std::optional<AuthenticationProvider> UserAccount::authProvider() {
    // While no identity is found, every call searches again.
    if (!identity_) findIdentity();
    if (!identity_) return std::nullopt;
    static const std::pair<const char*, AuthenticationProvider> names[] = {
        {"google", AuthenticationProvider::google},   {"apple", AuthenticationProvider::apple},
        {"email", AuthenticationProvider::email},     {"twitter", AuthenticationProvider::twitter},
        {"discord", AuthenticationProvider::discord}, {"linkedin_oidc", AuthenticationProvider::linkedin},
        {"facebook", AuthenticationProvider::facebook}};
    // Names must match exactly, and "linkedin_oidc" maps to linkedin.
    for (const auto& [name, provider] : names)
        if (identity_->provider == QLatin1String(name)) return provider;
    return std::nullopt;
}

}  // namespace zt
