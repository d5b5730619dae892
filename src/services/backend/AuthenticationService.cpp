/*
 * Puts the backend client's authentication behind the application's own calls, keeping a cached
 * account, an avatar cache and a stream of AuthEvents. Operations forward to
 * supabase_.client().auth(), and their failures reach callers as ServerException via
 * serverErrorOf. After a change, most of them refresh userAccount_ and call wordpressSyncUser,
 * which posts the change to the wp_syncuser function and only logs its own errors. userAccount_ is
 * filled lazily from the current session and cleared on sign-out, while avatarImage_ holds a
 * storage avatar until deletion or sign-out. Social sign-in opens the browser and finishes later
 * in handleLoginCallback, and initializeAuthEvents turns the client's state changes into connected
 * and disconnected events.
 */
#include "services/backend/AuthenticationService.h"

#include <QRegularExpression>

#include "core/log/LogService.h"
#include "core/result/ServerException.h"
#include "services/backend/BackendErrors.h"
#include "services/backend/RemoteStorageService.h"
#include "services/backend/SupabaseService.h"

namespace zt {

namespace {

// The message the caller sees: the backend's own for its refusals, a safe text otherwise.
ServerException serverErrorOf(const std::exception& error) {
    // BackendException is tested first, and its message() is used rather than what(). A
    // ServerException passes through unchanged, and any other error keeps its what() text.
    if (auto* backend = dynamic_cast<const BackendException*>(&error)) return ServerException(backend->message());
    if (auto* server = dynamic_cast<const ServerException*>(&error)) return *server;
    return ServerException(QString::fromUtf8(error.what()));
}

// The default picture loader sends a request with only the URL set through a fresh transport. A
// non-success status becomes a BackendException carrying that status, which downloadAvatar
// swallows.
QCoro::Task<QByteArray> loadWithTransport(QUrl url) {
    BackendTransport transport;
    BackendRequest request;
    request.url = url;
    BackendReply reply = co_await transport.send(request);
    if (!reply.isSuccess()) throw BackendException(QStringLiteral("The picture could not be loaded"), reply.status);
    co_return reply.body;
}

}  // namespace

AuthenticationService::AuthenticationService(SupabaseService& supabase, PictureLoader pictureLoader)
    : supabase_(supabase), pictureLoader_(std::move(pictureLoader)) {
    // An empty loader is replaced here, so pictureLoader_ is callable from then on.
    if (!pictureLoader_) pictureLoader_ = loadWithTransport;
}

QString AuthenticationService::backendProviderName(AuthenticationProvider provider) {
    // Every other provider is sent under its enum name.
    if (provider == AuthenticationProvider::linkedin) return QStringLiteral("linkedin_oidc");
    return QString::fromStdString(enumName(provider));
}

bool AuthenticationService::isOwnStoragePath(const QString& path, const QString& userId) {
    if (userId.isEmpty()) return false;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = path.split(separators);
    if (parts.size() < 2 || parts.first() != userId) return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
        for (QChar ch : part)
            if (ch.category() == QChar::Other_Control) return false;
    }
    return true;
}

// Fills the cache only when it is empty; replaceUserAccount is the variant that overwrites it.
void AuthenticationService::checkUserAccount() {
    const auto& session = supabase_.client().auth().currentSession();
    if (session && !userAccount_) userAccount_.emplace(session->user.toBackendUser());
}

// Because the cache is filled lazily, a session the client restored counts as signed in before any
// operation here has run.
bool AuthenticationService::isSignedIn() {
    checkUserAccount();
    return userAccount_.has_value();
}

void AuthenticationService::replaceUserAccount() {
    const auto& session = supabase_.client().auth().currentSession();
    if (session) userAccount_.emplace(session->user.toBackendUser());
}

QCoro::Task<void> AuthenticationService::signInWithPassword(QString email, QString password) {
    try {
        co_await supabase_.client().auth().signInWithPassword(email, password);
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Sign in with password"));
        throw serverErrorOf(e);
    }
    // wordpressSyncUser catches and logs its own std::exception failures, so a sync problem does
    // not make a finished sign-in throw.
    checkUserAccount();
    co_await wordpressSyncUser();
}

QCoro::Task<void> AuthenticationService::signInWithSocial(AuthenticationProvider provider) {
    // The listener is set up before the browser opens, since the session only arrives later
    // through the redirect.
    initializeAuthEvents();
    try {
        const QString redirect = QLatin1String(loginCallback);
        co_await supabase_.client().auth().signInWithOAuth(backendProviderName(provider), redirect);
    } catch (const std::exception& e) {
        // Failures are logged, not rethrown. The sync that follows returns at once when no session
        // exists.
        LogService::error(e, QStringLiteral("Sign in with ") +
                                 QString::fromStdString(enumInfoOf<AuthenticationProvider>().text(provider)));
    }
    co_await wordpressSyncUser();
}

QCoro::Task<void> AuthenticationService::handleLoginCallback(QUrl link) {
    bool signedIn = false;
    try {
        co_await supabase_.client().auth().sessionFromRedirect(link);
        signedIn = true;
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to finish the sign-in"));
    }
    // A failed redirect ends after logging, and the caller sees no exception.
    if (!signedIn) co_return;
    checkUserAccount();
    co_await wordpressSyncUser();
}

QCoro::Task<void> AuthenticationService::signUp(QString email, QString password) {
    try {
        // The returned session is ignored, and so is its absence while a confirmation is pending.
        // In that case the sync finds no session and does nothing.
        co_await supabase_.client().auth().signUp(email, password);
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Sign up with password"));
        throw serverErrorOf(e);
    }
    co_await wordpressSyncUser();
}

QCoro::Task<void> AuthenticationService::resetPasswordForEmail(QString email) {
    try {
        co_await supabase_.client().auth().resetPasswordForEmail(email);
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Sign in with password"));
        throw serverErrorOf(e);
    }
}

// Nothing is logged and the cache is not touched here; isSignedIn picks up the new session lazily.
QCoro::Task<void> AuthenticationService::exchangeCodeForSession(QString code) {
    try {
        co_await supabase_.client().auth().exchangeCodeForSession(code);
    } catch (const std::exception& e) {
        throw serverErrorOf(e);
    }
}

QCoro::Task<void> AuthenticationService::updateUser(UserAttributes attributes) {
    try {
        co_await supabase_.client().auth().updateUser(std::move(attributes));
    } catch (const std::exception& e) {
        throw serverErrorOf(e);
    }
    // The cache is overwritten so that a changed e-mail or metadata shows at once.
    replaceUserAccount();
}

QCoro::Task<void> AuthenticationService::updateUserPassword(QString password) {
    UserAttributes attributes;
    attributes.password = password;
    co_await updateUser(std::move(attributes));
    co_await wordpressSyncUser();
}

QCoro::Task<void> AuthenticationService::updateUserEmail(QString email) {
    const auto& session = supabase_.client().auth().currentSession();
    // The address is copied before the update, because the referenced session's user changes
    // during it. It is sent as oldEmail in the sync body.
    const QString oldEmail = session ? session->user.email() : QString();
    UserAttributes attributes;
    attributes.email = email;
    co_await updateUser(std::move(attributes));
    const std::optional<QString> previous = oldEmail;
    co_await wordpressSyncUser(previous);
}

QCoro::Task<void> AuthenticationService::updateUserDisplayName(QString name) {
    UserAttributes attributes;
    attributes.data = Json{{"display_name", name.toStdString()}};
    co_await updateUser(std::move(attributes));
    co_await wordpressSyncUser();
}

QCoro::Task<void> AuthenticationService::deleteAvatar() {
    const auto& session = supabase_.client().auth().currentSession();
    if (!session) co_return;
    // This is a copy, since the referenced session can change across the awaits below.
    const AuthUser user = session->user;
    auto avatar = user.userMetadata().find("avatar_url");
    if (avatar != user.userMetadata().end() && avatar->is_string()) {
        const QString path = QString::fromStdString(avatar->get<std::string>());
        // Only a file of the user's own folder is deleted; an address is merely forgotten.
        if (isOwnStoragePath(path, user.id()) && remoteStorage_) {
            try {
                co_await remoteStorage_->userAccount().deleteAvatar(path);
            } catch (const std::exception& e) {
                throw serverErrorOf(e);
            }
        }
    }
    UserAttributes attributes;
    // The key is cleared even when no file was deleted, e.g. for an https address or without
    // remoteStorage_.
    attributes.data = Json{{"avatar_url", nullptr}};
    co_await updateUser(std::move(attributes));
    // The cache is dropped so that downloadAvatar does not return the old picture.
    avatarImage_.reset();
    co_await wordpressSyncUser();
}

QCoro::Task<std::optional<QImage>> AuthenticationService::downloadAvatar(int width, int height) {
    const auto& session = supabase_.client().auth().currentSession();
    if (!session) co_return std::nullopt;
    const AuthUser user = session->user;
    auto avatar = user.userMetadata().find("avatar_url");
    if (avatar == user.userMetadata().end() || !avatar->is_string()) co_return std::nullopt;
    const QString value = QString::fromStdString(avatar->get<std::string>());
    std::optional<QImage> picture;
    try {
        if (value.startsWith(QLatin1String("http"))) {
            const QUrl url(value, QUrl::StrictMode);
            if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) co_return std::nullopt;
            QImage image;
            if (!image.loadFromData(co_await pictureLoader_(url))) co_return std::nullopt;
            picture = image;
        } else {
            if (!isOwnStoragePath(value, user.id()) || !remoteStorage_) co_return std::nullopt;
            if (!avatarImage_) avatarImage_ = co_await remoteStorage_->userAccount().downloadAvatarImage(value);
            picture = avatarImage_;
        }
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    // Both branches that reach this line have set picture. The image is stretched to exactly width
    // by height, ignoring its aspect ratio.
    co_return picture->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QCoro::Task<void> AuthenticationService::signOut() {
    try {
        co_await supabase_.client().auth().signOut();
    } catch (const std::exception& e) {
        // The session is forgotten here all the same; the user is signed out locally.
        LogService::error(e, QStringLiteral("Sign out"));
    }
    // The caches are cleared even when the backend call failed.
    userAccount_.reset();
    avatarImage_.reset();
}

void AuthenticationService::initializeAuthEvents() {
    // The listener subscribes once, so repeated social sign-ins reuse the same subscription.
    if (authSubscription_.isActive()) return;
    authSubscription_ = supabase_.client().auth().authStateChanges().listen([this](const AuthStateChange& change) {
        // Any event other than signedOut that carries a session, a token refresh included, posts
        // connected again.
        if (change.event == AuthChangeEvent::signedOut) authEvents_.post(AuthEvent{AuthEventType::disconnected});
        else if (change.session) authEvents_.post(AuthEvent{AuthEventType::connected});
    });
}

QCoro::Task<void> AuthenticationService::wordpressSyncUser(std::optional<QString> oldEmail) {
    if (!supabase_.client().auth().currentSession()) co_return;
    try {
        // validAccessToken may refresh an expiring token first, and getting none back ends the
        // sync quietly.
        std::optional<QString> token = co_await supabase_.client().auth().validAccessToken();
        if (!token) co_return;
        Json body{{"event", "update"}};
        if (oldEmail) body["oldEmail"] = oldEmail->toStdString();
        const QString function = QStringLiteral("wp_syncuser");
        const BackendHeaders headers{{"Authorization", "Bearer " + token->toUtf8()}};
        FunctionResponse reply = co_await supabase_.client().functions().invoke(function, body, headers);
        // Any status other than 200 becomes a BackendException with the reply body as its text. It
        // is caught below and only logged.
        if (reply.status != 200) throw BackendException(QString::fromUtf8(reply.body), reply.status);
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to synchronize the user with wordpress"));
    }
}

}  // namespace zt
