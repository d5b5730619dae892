/*
 * Declares the avatar port implementation over the authentication service's download and its event
 * stream.
 */
#pragma once

#include "core/stream/BroadcastStream.h"
#include "presentation/ports/AvatarSourcePort.h"

namespace zt {

class AuthenticationService;

// The signed-in user's picture, from the authentication service.
class AuthenticationAvatarSource final : public AvatarSourcePort {
    Q_OBJECT
public:
    explicit AuthenticationAvatarSource(AuthenticationService& authentication, QObject* parent = nullptr);

    QCoro::Task<QImage> downloadAvatar(int width, int height) override;

private:
    // Held by reference, so the service must outlive this source.
    AuthenticationService& authentication_;
    StreamSubscription authEvents_;
};

}  // namespace zt
