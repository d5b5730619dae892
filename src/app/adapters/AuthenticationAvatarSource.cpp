/*
 * Adapts the authentication service to the avatar port. It re-emits avatarChanged only for that
 * type of auth event, and it turns a missing download into a null image.
 */
#include "app/adapters/AuthenticationAvatarSource.h"

#include "services/backend/AuthenticationService.h"

namespace zt {

AuthenticationAvatarSource::AuthenticationAvatarSource(AuthenticationService& authentication, QObject* parent)
    : AvatarSourcePort(parent), authentication_(authentication) {
    // The subscription lasts as long as authEvents_, that is, as long as this object, since the
    // listener captures this.
    authEvents_ = authentication_.authEvents().listen([this](const AuthEvent& event) {
        if (event.type == AuthEventType::avatarChanged) emit avatarChanged();
    });
}

QCoro::Task<QImage> AuthenticationAvatarSource::downloadAvatar(int width, int height) {
    AuthenticationService& authentication = authentication_;
    const std::optional<QImage> image = co_await authentication.downloadAvatar(width, height);
    // An empty result becomes a default-constructed, null QImage, never an error.
    co_return image.value_or(QImage());
}

}  // namespace zt
