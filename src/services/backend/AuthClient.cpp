/*
 * Runs the backend's auth API: password and OAuth sign-in, sign-up, password recovery, user
 * updates, token refresh and sign-out, keeping the current session in memory and in a secure
 * store. Each public method forwards to a static Ops coroutine that holds a shared pointer to
 * State, so an operation in flight keeps its data alive after the client is destroyed; the closed
 * flag then only silences notifications and browser opening. Every flow that issues a code stores
 * a PKCE verifier first, and exchangeCodeForSession consumes it. setSession and clearSession are
 * where the session is persisted and the change event posted.
 */
#include "services/backend/AuthClient.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "core/log/LogService.h"
#include "services/backend/BackendErrors.h"

namespace zt {

namespace {

// Appended to the stored verifier to mark that the code will come from a password-recovery flow.
// exchangeCodeForSession strips it and reports passwordRecovery instead of signedIn.
const QString recoverySuffix = QStringLiteral("/PASSWORD_RECOVERY");

// QString forms of the store keys, built once.
const QString sessionKeyText = QString::fromLatin1(AuthClient::sessionKey);
const QString verifierKeyText = QString::fromLatin1(AuthClient::codeVerifierKey);

QString randomVerifier() {
    // 56 random bytes as 112 hexadecimal digits: inside the 43..128 characters PKCE allows.
    QByteArray bytes(56, Qt::Uninitialized);
    // The system generator draws from the operating system's secure source, as a PKCE verifier
    // must not be guessable.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

Json withSecurity(Json body) {
    // Every body sent through requestSession, signUp and resetPasswordForEmail gets this empty
    // object; nothing is ever put in it.
    body["gotrue_meta_security"] = Json::object();
    return body;
}

}  // namespace

// Shared by the client and every running operation.
struct AuthClient::State {
    std::shared_ptr<BackendConnection> connection;
    std::shared_ptr<SecureStore> store;
    UrlOpener urlOpener;
    std::optional<AuthSession> session;
    BroadcastStream<AuthStateChange> changes;
    // Set by the destructor; notify and signInWithOAuth check it.
    bool closed = false;  // the client was destroyed
};

// The operations, each holding the state it works on for as long as it runs.
struct AuthClient::Ops {
    using StatePtr = std::shared_ptr<State>;

    static QCoro::Task<void> initialize(StatePtr s);
    static QCoro::Task<std::optional<QString>> validAccessToken(StatePtr s);
    static QCoro::Task<AuthSession> signInWithPassword(StatePtr s, QString email, QString password);
    static QCoro::Task<std::optional<AuthSession>> signUp(StatePtr s, QString email, QString password, Json data);
    static QCoro::Task<void> resetPasswordForEmail(StatePtr s, QString email, QString redirectTo);
    static QCoro::Task<AuthSession> exchangeCodeForSession(StatePtr s, QString code);
    static QCoro::Task<QUrl> oauthSignInUrl(StatePtr s, QString provider, QString redirectTo);
    static QCoro::Task<void> signInWithOAuth(StatePtr s, QString provider, QString redirectTo);
    static QCoro::Task<AuthSession> sessionFromRedirect(StatePtr s, QUrl url);
    static QCoro::Task<AuthUser> updateUser(StatePtr s, UserAttributes attributes);
    static QCoro::Task<AuthSession> refreshSession(StatePtr s);
    static QCoro::Task<void> signOut(StatePtr s);

    static QCoro::Task<BackendReply> post(StatePtr s, QString path, QueryItems query, Json body,
                                          QString accessToken = {});
    static QCoro::Task<AuthSession> requestSession(StatePtr s, QString grantType, Json body);
    static QCoro::Task<void> setSession(StatePtr s, AuthSession session, AuthChangeEvent event);
    static QCoro::Task<void> clearSession(StatePtr s);
    static QCoro::Task<std::pair<QString, QString>> newCodeChallenge(StatePtr s, bool passwordRecovery);
    static void notify(State& s, AuthChangeEvent event);
    [[noreturn]] static void throwAuthError(const BackendReply& reply);
};

AuthClient::AuthClient(std::shared_ptr<BackendConnection> connection, std::shared_ptr<SecureStore> store,
                       UrlOpener urlOpener)
    : state_(std::make_shared<State>()) {
    state_->connection = std::move(connection);
    state_->store = std::move(store);
    state_->urlOpener = std::move(urlOpener);
    // With no opener given, the default hands the URL to the desktop's handler.
    if (!state_->urlOpener) state_->urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

AuthClient::~AuthClient() {
    // Operations still in flight finish on the state; nobody is told of their outcome.
    state_->closed = true;
}

const std::optional<AuthSession>& AuthClient::currentSession() const { return state_->session; }

// The S256 PKCE challenge: the SHA-256 of the verifier's UTF-8 bytes, in base64url without
// padding, so the 32-byte digest always gives 43 characters.
QString AuthClient::codeChallengeOf(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<void> AuthClient::initialize() { return Ops::initialize(state_); }

QCoro::Task<std::optional<QString>> AuthClient::validAccessToken() { return Ops::validAccessToken(state_); }

QCoro::Task<AuthSession> AuthClient::signInWithPassword(QString email, QString password) {
    return Ops::signInWithPassword(state_, std::move(email), std::move(password));
}

QCoro::Task<std::optional<AuthSession>> AuthClient::signUp(QString email, QString password, Json data) {
    return Ops::signUp(state_, std::move(email), std::move(password), std::move(data));
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(QString email, QString redirectTo) {
    return Ops::resetPasswordForEmail(state_, std::move(email), std::move(redirectTo));
}

QCoro::Task<AuthSession> AuthClient::exchangeCodeForSession(QString code) {
    return Ops::exchangeCodeForSession(state_, std::move(code));
}

QCoro::Task<QUrl> AuthClient::oauthSignInUrl(QString provider, QString redirectTo) {
    return Ops::oauthSignInUrl(state_, std::move(provider), std::move(redirectTo));
}

QCoro::Task<void> AuthClient::signInWithOAuth(QString provider, QString redirectTo) {
    return Ops::signInWithOAuth(state_, std::move(provider), std::move(redirectTo));
}

QCoro::Task<AuthSession> AuthClient::sessionFromRedirect(QUrl url) {
    return Ops::sessionFromRedirect(state_, std::move(url));
}

QCoro::Task<AuthUser> AuthClient::updateUser(UserAttributes attributes) {
    return Ops::updateUser(state_, std::move(attributes));
}

QCoro::Task<AuthSession> AuthClient::refreshSession() { return Ops::refreshSession(state_); }

QCoro::Task<void> AuthClient::signOut() { return Ops::signOut(state_); }

// Restores the stored session. A store that cannot be read, a text that does not parse, or a parse
// that yields no session all leave the user signed out; in the last two cases the stored entry is
// also removed.
QCoro::Task<void> AuthClient::Ops::initialize(StatePtr s) {
    std::optional<QString> stored;
    try {
        stored = co_await s->store->read(sessionKeyText);
    } catch (const std::exception& e) {
        // An unreadable secure store starts signed out.
        LogService::error(e, QStringLiteral("Unable to read the stored backend session"));
    }
    if (stored) {
        try {
            Json json = Json::parse(stored->toStdString());
            s->session = AuthSession::fromJson(json, s->connection->nowSeconds());
        } catch (const std::exception&) {
            // The text of the stored session stays out of the log: it holds tokens.
            LogService::error(QStringLiteral("The stored backend session is unreadable"),
                              QStringLiteral("It is forgotten; the user signs in again"));
        }
        if (!s->session) co_await s->store->remove(sessionKeyText);
    }
    // A session near expiry is refreshed at once. A refusal by the backend drops it, while any
    // other failure keeps it for a later refresh in validAccessToken.
    if (s->session && s->session->expiresWithin(expiryMarginSeconds, s->connection->nowSeconds())) {
        bool refused = false;
        try {
            co_await refreshSession(s);
        } catch (const AuthException& e) {
            // The backend no longer knows the session: the user signs in again.
            LogService::error(e, QStringLiteral("Unable to refresh the backend session"));
            refused = true;
        } catch (const std::exception& e) {
            // Unreachable backend: keep the session and refresh it when it is next used.
            LogService::error(e, QStringLiteral("Unable to refresh the backend session"));
        }
        if (refused) {
            s->session.reset();
            co_await s->store->remove(sessionKeyText);
        }
    }
    // Posted with or without a session, so listeners learn the starting state.
    notify(*s, AuthChangeEvent::initialSession);
}

QCoro::Task<std::optional<QString>> AuthClient::Ops::validAccessToken(StatePtr s) {
    if (!s->session) co_return std::nullopt;
    // A refresh failure propagates to the caller; a successful refresh replaces the session
    // through setSession.
    if (s->session->expiresWithin(expiryMarginSeconds, s->connection->nowSeconds())) co_await refreshSession(s);
    // Checked again because the session can be cleared, for example by a sign-out, while the
    // refresh was awaited.
    if (!s->session) co_return std::nullopt;
    // A copy: QCoro moves from what co_return names, which must never be the session itself.
    std::optional<QString> token = s->session->accessToken;
    co_return token;
}

QCoro::Task<BackendReply> AuthClient::Ops::post(StatePtr s, QString path, QueryItems query, Json body,
                                                QString accessToken) {
    BackendRequest request;
    request.method = "POST";
    // Every auth path lies under /auth/v1. An empty token is passed on to authHeaders unchanged.
    request.url = s->connection->endpoint(QStringLiteral("/auth/v1") + path, query);
    request.headers = s->connection->authHeaders(accessToken);
    request.headers.push_back({"Content-Type", "application/json;charset=UTF-8"});
    request.headers.push_back({"X-Supabase-Api-Version", "2024-01-01"});
    request.body = QByteArray::fromStdString(body.dump());
    // The transport is copied into a local, so it stays alive for the whole send even if the
    // connection's member changes.
    const std::shared_ptr<BackendTransport> transport = s->connection->transport;
    co_return co_await transport->send(std::move(request));
}

// The message is looked up across the fields msg, message, error_description and error. Without
// any of them it names the HTTP status, for example "(status 500)".
void AuthClient::Ops::throwAuthError(const BackendReply& reply) {
    const Json json = parseJsonBody(reply.body);
    QString message = firstText(json, {"msg", "message", "error_description", "error"});
    if (message.isEmpty()) message = QStringLiteral("The backend refused the request (status %1)").arg(reply.status);
    throw AuthException(message, reply.status, firstText(json, {"error_code", "error"}));
}

// Posts to /token with the grant type as a query item and turns a success into a session. An
// unreadable body becomes an AuthException carrying the reply's status.
QCoro::Task<AuthSession> AuthClient::Ops::requestSession(StatePtr s, QString grantType, Json body) {
    const QueryItems query{{QStringLiteral("grant_type"), grantType}};
    const QString path = QStringLiteral("/token");
    const Json secured = withSecurity(std::move(body));
    BackendReply reply = co_await post(s, path, query, secured);
    // throwAuthError never returns, so the parsing below runs only on success.
    if (!reply.isSuccess()) throwAuthError(reply);
    try {
        co_return AuthSession::fromJson(parseJsonBody(reply.body), s->connection->nowSeconds());
    } catch (const std::invalid_argument& e) {
        throw AuthException(QStringLiteral("The backend sent an unreadable session"), reply.status);
    }
}

QCoro::Task<AuthSession> AuthClient::Ops::signInWithPassword(StatePtr s, QString email, QString password) {
    Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    const QString grant = QStringLiteral("password");
    // Only a successful session is stored and announced as signedIn; a refusal throws before
    // setSession is reached.
    AuthSession session = co_await requestSession(s, grant, body);
    co_await setSession(s, session, AuthChangeEvent::signedIn);
    co_return session;
}

// Writes the verifier to the store before returning its challenge, so a later code exchange can
// find it. Every call writes under the same key. The method "s256" names the SHA-256 transform.
QCoro::Task<std::pair<QString, QString>> AuthClient::Ops::newCodeChallenge(StatePtr s, bool passwordRecovery) {
    const QString verifier = randomVerifier();
    // Arguments of awaited calls are named values: GCC 12 mishandles temporaries there.
    const QString stored = passwordRecovery ? verifier + recoverySuffix : verifier;
    co_await s->store->write(verifierKeyText, stored);
    co_return std::pair{codeChallengeOf(verifier), QStringLiteral("s256")};
}

QCoro::Task<std::optional<AuthSession>> AuthClient::Ops::signUp(StatePtr s, QString email, QString password,
                                                                Json data) {
    // (No structured binding: GCC 12 loses it across the suspension.)
    const std::pair<QString, QString> pkce = co_await newCodeChallenge(s, false);
    const QString challenge = pkce.first;
    const QString method = pkce.second;
    Json body{{"email", email.toStdString()},
              {"password", password.toStdString()},
              {"data", data.is_object() ? data : Json::object()},
              {"code_challenge", challenge.toStdString()},
              {"code_challenge_method", method.toStdString()}};
    const QString path = QStringLiteral("/signup");
    const Json secured = withSecurity(std::move(body));
    const QueryItems query;
    BackendReply reply = co_await post(s, path, query, secured);
    if (!reply.isSuccess()) throwAuthError(reply);
    const Json json = parseJsonBody(reply.body);
    // A body with an access token means the backend signed the user in directly; the session is
    // stored and announced like a password sign-in.
    if (json.is_object() && json.contains("access_token")) {
        AuthSession session;
        try {
            session = AuthSession::fromJson(json, s->connection->nowSeconds());
        } catch (const std::invalid_argument&) {
            throw AuthException(QStringLiteral("The backend sent an unreadable session"), reply.status);
        }
        co_await setSession(s, session, AuthChangeEvent::signedIn);
        co_return session;
    }
    // Without a session the answer is the new user, who confirms the e-mail first.
    if (!json.is_object() || !json.contains("id"))
        throw AuthException(QStringLiteral("The backend sent an unreadable answer to the sign-up"), reply.status);
    // No session: the caller learns the account exists but is not signed in yet.
    co_return std::nullopt;
}

QCoro::Task<void> AuthClient::Ops::resetPasswordForEmail(StatePtr s, QString email, QString redirectTo) {
    // (No structured binding: GCC 12 loses it across the suspension.)
    const std::pair<QString, QString> pkce = co_await newCodeChallenge(s, true);
    const QString challenge = pkce.first;
    const QString method = pkce.second;
    QueryItems query;
    // The redirect is sent only when one is given.
    if (!redirectTo.isEmpty()) query.push_back({QStringLiteral("redirect_to"), redirectTo});
    Json body{{"email", email.toStdString()},
              {"code_challenge", challenge.toStdString()},
              {"code_challenge_method", method.toStdString()}};
    const QString path = QStringLiteral("/recover");
    const Json secured = withSecurity(std::move(body));
    BackendReply reply = co_await post(s, path, query, secured);
    if (!reply.isSuccess()) throwAuthError(reply);
}

QCoro::Task<AuthSession> AuthClient::Ops::exchangeCodeForSession(StatePtr s, QString code) {
    // The verifier written by newCodeChallenge is required. Without one no exchange is attempted,
    // and the code pkce_verifier_missing lets callers tell this case apart.
    std::optional<QString> stored = co_await s->store->read(verifierKeyText);
    if (!stored || stored->isEmpty())
        throw AuthException(QStringLiteral("No sign-in is waiting for this code"), 400, QStringLiteral("pkce_verifier_missing"));
    const bool recovery = stored->endsWith(recoverySuffix);
    // For example, a stored "ab12/PASSWORD_RECOVERY" yields the verifier "ab12" with recovery
    // true.
    const QString verifier = recovery ? stored->chopped(recoverySuffix.size()) : *stored;
    Json body{{"auth_code", code.toStdString()}, {"code_verifier", verifier.toStdString()}};
    const QString grant = QStringLiteral("pkce");
    AuthSession session = co_await requestSession(s, grant, body);
    // Removed only after the exchange succeeds, so a failed exchange can be retried with the same
    // verifier.
    co_await s->store->remove(verifierKeyText);
    const AuthChangeEvent event = recovery ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn;
    co_await setSession(s, session, event);
    co_return session;
}

QCoro::Task<QUrl> AuthClient::Ops::oauthSignInUrl(StatePtr s, QString provider, QString redirectTo) {
    // (No structured binding: GCC 12 loses it across the suspension.)
    const std::pair<QString, QString> pkce = co_await newCodeChallenge(s, false);
    const QString challenge = pkce.first;
    const QString method = pkce.second;
    const QueryItems query{{QStringLiteral("provider"), provider},
                           {QStringLiteral("redirect_to"), redirectTo},
                           {QStringLiteral("code_challenge"), challenge},
                           {QStringLiteral("code_challenge_method"), method}};
    // Only builds the address; the verifier is already stored, so the code that comes back on the
    // redirect can be exchanged later.
    co_return s->connection->endpoint(QStringLiteral("/auth/v1/authorize"), query);
}

QCoro::Task<void> AuthClient::Ops::signInWithOAuth(StatePtr s, QString provider, QString redirectTo) {
    const QUrl url = co_await oauthSignInUrl(s, provider, redirectTo);
    // A client destroyed meanwhile opens no browser.
    if (s->closed) throw BackendException(QStringLiteral("The backend client was closed"), 0);
    // An opener that returns false is reported as a failure with status 0.
    if (!s->urlOpener(url)) throw BackendException(QStringLiteral("Unable to open the browser for the sign-in"), 0);
}

QCoro::Task<AuthSession> AuthClient::Ops::sessionFromRedirect(StatePtr s, QUrl url) {
    // The backend puts its answer in the query (PKCE) or, for errors, also in the fragment.
    QUrlQuery query(url);
    const QUrlQuery fragment(url.fragment());
    // Form encoding: "+" stands for a space.
    auto decoded = [](const QUrlQuery& items, const QString& key) {
        // Values are taken fully encoded and decoded here so that "+" can become a space first; a
        // literal plus arrives as %2B and survives.
        QString raw = items.queryItemValue(key, QUrl::FullyEncoded);
        return QUrl::fromPercentEncoding(raw.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
    };
    auto item = [&](const QString& key) {
        QString value = decoded(query, key);
        // The query wins; the fragment is read only when the query lacks the key.
        return value.isEmpty() ? decoded(fragment, key) : value;
    };
    // error_description is preferred over error as the message. Either one makes the whole link an
    // error, and it is checked before any code.
    const QString error = item(QStringLiteral("error_description")).isEmpty() ? item(QStringLiteral("error"))
                                                                               : item(QStringLiteral("error_description"));
    if (!error.isEmpty()) throw AuthException(error, 400, item(QStringLiteral("error_code")));
    const QString code = item(QStringLiteral("code"));
    if (code.isEmpty()) throw AuthException(QStringLiteral("The sign-in link carries no code"), 400);
    co_return co_await exchangeCodeForSession(s, code);
}

QCoro::Task<AuthUser> AuthClient::Ops::updateUser(StatePtr s, UserAttributes attributes) {
    // validAccessToken may refresh first. With no session at all, this stops with session_missing
    // before anything is sent.
    std::optional<QString> token = co_await validAccessToken(s);
    if (!token) throw AuthException(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_missing"));
    Json body = Json::object();
    if (attributes.email) body["email"] = attributes.email->toStdString();
    if (attributes.password) body["password"] = attributes.password->toStdString();
    if (attributes.data) body["data"] = *attributes.data;
    // Only an e-mail change sends a PKCE challenge, so a code it later yields can be exchanged
    // with the stored verifier.
    if (attributes.email) {
        // (No structured binding: GCC 12 loses it across the suspension.)
        const std::pair<QString, QString> pkce = co_await newCodeChallenge(s, false);
        const QString challenge = pkce.first;
        const QString method = pkce.second;
        body["code_challenge"] = challenge.toStdString();
        body["code_challenge_method"] = method.toStdString();
    }
    BackendRequest request;
    request.method = "PUT";
    request.url = s->connection->endpoint(QStringLiteral("/auth/v1/user"));
    request.headers = s->connection->authHeaders(*token);
    request.headers.push_back({"Content-Type", "application/json;charset=UTF-8"});
    request.headers.push_back({"X-Supabase-Api-Version", "2024-01-01"});
    request.body = QByteArray::fromStdString(body.dump());
    const std::shared_ptr<BackendTransport> transport = s->connection->transport;
    BackendReply reply = co_await transport->send(std::move(request));
    if (!reply.isSuccess()) throwAuthError(reply);
    AuthUser user;
    try {
        user = AuthUser::fromJson(parseJsonBody(reply.body));
    } catch (const std::invalid_argument&) {
        throw AuthException(QStringLiteral("The backend sent an unreadable user"), reply.status);
    }
    // The user is merged into the session only if a session still exists after the request; if it
    // was cleared meanwhile, nothing is stored.
    if (s->session) {
        AuthSession session = *s->session;
        session.user = user;
        co_await setSession(s, session, AuthChangeEvent::userUpdated);
    }
    co_return user;
}

QCoro::Task<AuthSession> AuthClient::Ops::refreshSession(StatePtr s) {
    if (!s->session) throw AuthException(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_missing"));
    // The current refresh token is traded for a new session, which replaces the old one through
    // setSession as tokenRefreshed.
    Json body{{"refresh_token", s->session->refreshToken.toStdString()}};
    const QString grant = QStringLiteral("refresh_token");
    AuthSession session = co_await requestSession(s, grant, body);
    co_await setSession(s, session, AuthChangeEvent::tokenRefreshed);
    co_return session;
}

QCoro::Task<void> AuthClient::Ops::signOut(StatePtr s) {
    // A backend failure is held rather than thrown, so the local session is cleared first and the
    // failure rethrown afterwards.
    std::exception_ptr failure;
    if (s->session) {
        try {
            const QueryItems query{{QStringLiteral("scope"), QStringLiteral("global")}};
            const QString path = QStringLiteral("/logout");
            const Json empty = Json::object();
            // The token is copied before the await, since the session may change meanwhile.
            const QString token = s->session->accessToken;
            BackendReply reply = co_await post(s, path, query, empty, token);
            // 401, 403 and 404: the backend has already forgotten the session.
            if (!reply.isSuccess() && reply.status != 401 && reply.status != 403 && reply.status != 404)
                throwAuthError(reply);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The session is forgotten here whatever the backend answered.
    co_await clearSession(s);
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AuthClient::Ops::setSession(StatePtr s, AuthSession session, AuthChangeEvent event) {
    // Memory is updated first, and a failed store write does not undo it: the session stays usable
    // for this run and is only logged as not kept.
    s->session = std::move(session);
    try {
        const QString text = QString::fromStdString(s->session->toJson().dump());
        co_await s->store->write(sessionKeyText, text);
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to keep the backend session"));
    }
    // Notified after the write attempt, whether or not the write succeeded.
    notify(*s, event);
}

QCoro::Task<void> AuthClient::Ops::clearSession(StatePtr s) {
    // signedOut is posted only when a session actually existed, so signing out twice posts it
    // once.
    const bool hadSession = s->session.has_value();
    s->session.reset();
    co_await s->store->remove(sessionKeyText);
    if (hadSession) notify(*s, AuthChangeEvent::signedOut);
}

BroadcastStream<AuthStateChange>& AuthClient::authStateChanges() { return state_->changes; }

void AuthClient::Ops::notify(State& s, AuthChangeEvent event) {
    // Carries the current session with the event; once the client is destroyed, nothing is posted.
    if (!s.closed) s.changes.post(AuthStateChange{event, s.session});
}

}  // namespace zt
