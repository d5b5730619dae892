#pragma once

#include <QImage>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/stream/BroadcastStream.h"
#include "models/user/UserAccount.h"
#include "services/backend/AuthClient.h"
#include "services/backend/AuthEvent.h"

namespace zt {

class RemoteStorageService;
class SupabaseService;

// Signs users in and out, keeps the signed-in account and announces authentication changes.
// Every failed sign-in, sign-up, reset, code exchange or update reaches the caller as
// ServerException with a message.
class AuthenticationService {
public:
    // Loads a picture from an https address.
    using PictureLoader = std::function<QCoro::Task<QByteArray>(QUrl)>;
    static constexpr const char* loginCallback = "zentrel.trading://login-callback";

    explicit AuthenticationService(SupabaseService& supabase, PictureLoader pictureLoader = {});
    AuthenticationService(const AuthenticationService&) = delete;
    AuthenticationService& operator=(const AuthenticationService&) = delete;

    // Pictures stored in the backend are handled by the remote storage service.
    void setRemoteStorage(RemoteStorageService* storage) { remoteStorage_ = storage; }

    bool isSignedIn();
    const std::optional<UserAccount>& userAccount() const { return userAccount_; }
    const std::optional<QImage>& avatarImage() const { return avatarImage_; }

    QCoro::Task<void> signInWithPassword(QString email, QString password);
    // Opens the provider's sign-in in the external browser; the session arrives later through
    // handleLoginCallback. Errors are logged, not raised.
    QCoro::Task<void> signInWithSocial(AuthenticationProvider provider);
    // Finishes a social sign-in from a delivered "zentrel.trading://login-callback" link.
    // Errors are logged, not raised.
    QCoro::Task<void> handleLoginCallback(QUrl link);
    QCoro::Task<void> signUp(QString email, QString password);
    QCoro::Task<void> resetPasswordForEmail(QString email);
    QCoro::Task<void> exchangeCodeForSession(QString code);
    QCoro::Task<void> updateUserPassword(QString password);
    QCoro::Task<void> updateUserEmail(QString email);
    QCoro::Task<void> updateUserDisplayName(QString name);
    QCoro::Task<void> deleteAvatar();
    // The user's picture resized to width x height, or none.
    QCoro::Task<std::optional<QImage>> downloadAvatar(int width, int height);
    QCoro::Task<void> signOut();

    // The backend's name of a provider ("linkedin_oidc" for linkedin).
    static QString backendProviderName(AuthenticationProvider provider);
    // A picture path of the user's metadata is used only inside the user's own storage
    // folder ("<user id>\..." or "<user id>/..."), without "." or ".." parts.
    static bool isOwnStoragePath(const QString& path, const QString& userId);

    // Signs in and out, as the backend session changes.
    BroadcastStream<AuthEvent>& authEvents() { return authEvents_; }

private:
    void checkUserAccount();
    void initializeAuthEvents();
    void replaceUserAccount();
    QCoro::Task<void> updateUser(UserAttributes attributes);
    QCoro::Task<void> wordpressSyncUser(std::optional<QString> oldEmail = std::nullopt);
    QCoro::Task<void> wordpressSyncUserEmail(QString oldEmail) { return wordpressSyncUser(oldEmail); }

    SupabaseService& supabase_;
    PictureLoader pictureLoader_;
    RemoteStorageService* remoteStorage_ = nullptr;
    std::optional<UserAccount> userAccount_;
    std::optional<QImage> avatarImage_;
    BroadcastStream<AuthEvent> authEvents_;
    StreamSubscription authSubscription_;
};

}  // namespace zt
