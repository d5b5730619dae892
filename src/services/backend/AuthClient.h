#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "core/stream/BroadcastStream.h"
#include "services/backend/AuthSession.h"
#include "services/backend/BackendConnection.h"
#include "services/local_vault/SecureStore.h"

namespace zt {

// Changes of a user's attributes; absent members stay unchanged.
struct UserAttributes {
    std::optional<QString> email;
    std::optional<QString> password;
    // Merged into the user's metadata; a null member removes the key.
    std::optional<Json> data;
};

// A change of the authentication state and the session it left (none once signed out).
struct AuthStateChange {
    AuthChangeEvent event;
    std::optional<AuthSession> session;
};

// The authentication part of the backend client: password and social sign-in with PKCE,
// sign-up, password reset, code exchange, user attributes, session refresh and sign-out.
// The session is kept in the secure session store between runs; tokens never reach the log.
class AuthClient {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr const char* sessionKey = "backend_session";
    static constexpr const char* codeVerifierKey = "backend_code_verifier";
    // A session this close to its expiry is refreshed before it is used.
    static constexpr qint64 expiryMarginSeconds = 90;

    AuthClient(std::shared_ptr<BackendConnection> connection, std::shared_ptr<SecureStore> store,
               UrlOpener urlOpener = {});

    // Restores the stored session (refreshing it when expired) and announces initialSession.
    QCoro::Task<void> initialize();

    ~AuthClient();
    AuthClient(const AuthClient&) = delete;
    AuthClient& operator=(const AuthClient&) = delete;

    const std::optional<AuthSession>& currentSession() const;
    // The access token of the current session, refreshed first when about to expire; none
    // without a session.
    QCoro::Task<std::optional<QString>> validAccessToken();

    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    // The session when the backend signs the new user in at once; none when it asks for an
    // e-mail confirmation first.
    QCoro::Task<std::optional<AuthSession>> signUp(QString email, QString password, Json data = Json::object());
    QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo = {});
    QCoro::Task<AuthSession> exchangeCodeForSession(QString code);
    // The address of the backend's social sign-in for provider (PKCE), remembering the verifier.
    QCoro::Task<QUrl> oauthSignInUrl(QString provider, QString redirectTo);
    // Opens oauthSignInUrl in the external browser; the session arrives through the redirect.
    QCoro::Task<void> signInWithOAuth(QString provider, QString redirectTo);
    // Finishes a sign-in from the redirect address: its "code" is exchanged for a session,
    // its "error_description" raised as AuthException.
    QCoro::Task<AuthSession> sessionFromRedirect(QUrl url);
    QCoro::Task<AuthUser> updateUser(UserAttributes attributes);
    QCoro::Task<AuthSession> refreshSession();
    // Ends the session at the backend (when it still knows it) and forgets it here.
    QCoro::Task<void> signOut();

    // The authentication-state changes; a destroyed client's operations post none.
    BroadcastStream<AuthStateChange>& authStateChanges();

    // base64url(SHA-256(verifier)) without padding.
    static QString codeChallengeOf(const QString& verifier);

private:
    // Everything an operation needs lives in the shared State: an operation in flight keeps it
    // alive, so it never reaches into a destroyed client. A destroyed client's operations still
    // keep the session they obtain, but no listener hears of them.
    struct State;
    struct Ops;

    std::shared_ptr<State> state_;
};

}  // namespace zt
