#include "services/backend/AuthClient.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "core/log/LogService.h"
#include "services/backend/BackendErrors.h"

namespace zt {

namespace {

const QString recoverySuffix = QStringLiteral("/PASSWORD_RECOVERY");

const QString sessionKeyText = QString::fromLatin1(AuthClient::sessionKey);
const QString verifierKeyText = QString::fromLatin1(AuthClient::codeVerifierKey);

QString randomVerifier() {
    // 56 random bytes as 112 hexadecimal digits: inside the 43..128 characters PKCE allows.
    QByteArray bytes(56, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

Json withSecurity(Json body) {
    body["gotrue_meta_security"] = Json::object();
    return body;
}

}  // namespace

AuthClient::AuthClient(std::shared_ptr<BackendConnection> connection, std::shared_ptr<SecureStore> store,
                       UrlOpener urlOpener)
    : connection_(std::move(connection)), store_(std::move(store)), urlOpener_(std::move(urlOpener)) {
    if (!urlOpener_) urlOpener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString AuthClient::codeChallengeOf(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<void> AuthClient::initialize() {
    std::optional<QString> stored;
    try {
        stored = co_await store_->read(sessionKeyText);
    } catch (const std::exception& e) {
        // An unreadable secure store starts signed out.
        LogService::error(e, QStringLiteral("Unable to read the stored backend session"));
    }
    if (stored) {
        try {
            Json json = Json::parse(stored->toStdString());
            session_ = AuthSession::fromJson(json, connection_->nowSeconds());
        } catch (const std::exception&) {
            // The text of the stored session stays out of the log: it holds tokens.
            LogService::error(QStringLiteral("The stored backend session is unreadable"),
                              QStringLiteral("It is forgotten; the user signs in again"));
        }
        if (!session_) co_await store_->remove(sessionKeyText);
    }
    if (session_ && session_->expiresWithin(expiryMarginSeconds, connection_->nowSeconds())) {
        bool refused = false;
        try {
            co_await refreshSession();
        } catch (const AuthException& e) {
            // The backend no longer knows the session: the user signs in again.
            LogService::error(e, QStringLiteral("Unable to refresh the backend session"));
            refused = true;
        } catch (const std::exception& e) {
            // Unreachable backend: keep the session and refresh it when it is next used.
            LogService::error(e, QStringLiteral("Unable to refresh the backend session"));
        }
        if (refused) {
            session_.reset();
            co_await store_->remove(sessionKeyText);
        }
    }
    notify(AuthChangeEvent::initialSession);
}

QCoro::Task<std::optional<QString>> AuthClient::validAccessToken() {
    if (!session_) co_return std::nullopt;
    if (session_->expiresWithin(expiryMarginSeconds, connection_->nowSeconds())) co_await refreshSession();
    if (!session_) co_return std::nullopt;
    // A copy: QCoro moves from what co_return names, which must never be the session itself.
    std::optional<QString> token = session_->accessToken;
    co_return token;
}

QCoro::Task<BackendReply> AuthClient::post(QString path, QueryItems query, Json body, QString accessToken) {
    BackendRequest request;
    request.method = "POST";
    request.url = connection_->endpoint(QStringLiteral("/auth/v1") + path, query);
    request.headers = connection_->authHeaders(accessToken);
    request.headers.push_back({"Content-Type", "application/json;charset=UTF-8"});
    request.headers.push_back({"X-Supabase-Api-Version", "2024-01-01"});
    request.body = QByteArray::fromStdString(body.dump());
    co_return co_await connection_->transport->send(std::move(request));
}

void AuthClient::throwAuthError(const BackendReply& reply) {
    const Json json = parseJsonBody(reply.body);
    QString message = firstText(json, {"msg", "message", "error_description", "error"});
    if (message.isEmpty()) message = QStringLiteral("The backend refused the request (status %1)").arg(reply.status);
    throw AuthException(message, reply.status, firstText(json, {"error_code", "error"}));
}

QCoro::Task<AuthSession> AuthClient::requestSession(QString grantType, Json body) {
    const QueryItems query{{QStringLiteral("grant_type"), grantType}};
    const QString path = QStringLiteral("/token");
    const Json secured = withSecurity(std::move(body));
    BackendReply reply = co_await post(path, query, secured);
    if (!reply.isSuccess()) throwAuthError(reply);
    try {
        co_return AuthSession::fromJson(parseJsonBody(reply.body), connection_->nowSeconds());
    } catch (const std::invalid_argument& e) {
        throw AuthException(QStringLiteral("The backend sent an unreadable session"), reply.status);
    }
}

QCoro::Task<AuthSession> AuthClient::signInWithPassword(QString email, QString password) {
    Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    const QString grant = QStringLiteral("password");
    AuthSession session = co_await requestSession(grant, body);
    co_await setSession(session, AuthChangeEvent::signedIn);
    co_return session;
}

QCoro::Task<std::pair<QString, QString>> AuthClient::newCodeChallenge(bool passwordRecovery) {
    const QString verifier = randomVerifier();
    // Arguments of awaited calls are named values: GCC 12 mishandles temporaries there.
    const QString stored = passwordRecovery ? verifier + recoverySuffix : verifier;
    co_await store_->write(verifierKeyText, stored);
    co_return std::pair{codeChallengeOf(verifier), QStringLiteral("s256")};
}

QCoro::Task<std::optional<AuthSession>> AuthClient::signUp(QString email, QString password, Json data) {
    // (No structured binding: GCC 12 loses it across the suspension.)
    const std::pair<QString, QString> pkce = co_await newCodeChallenge(false);
    const QString challenge = pkce.first;
    const QString method = pkce.second;
    Json body{{"email", email.toStdString()},
              {"password", password.toStdString()},
              {"data", data.is_object() ? data : Json::object()},
              {"code_challenge", challenge.toStdString()},
              {"code_challenge_method", method.toStdString()}};
    const QString path = QStringLiteral("/signup");
    const Json secured = withSecurity(std::move(body));
    BackendReply reply = co_await post(path, {}, secured);
    if (!reply.isSuccess()) throwAuthError(reply);
    const Json json = parseJsonBody(reply.body);
    if (json.is_object() && json.contains("access_token")) {
        AuthSession session;
        try {
            session = AuthSession::fromJson(json, connection_->nowSeconds());
        } catch (const std::invalid_argument&) {
            throw AuthException(QStringLiteral("The backend sent an unreadable session"), reply.status);
        }
        co_await setSession(session, AuthChangeEvent::signedIn);
        co_return session;
    }
    // Without a session the answer is the new user, who confirms the e-mail first.
    if (!json.is_object() || !json.contains("id"))
        throw AuthException(QStringLiteral("The backend sent an unreadable answer to the sign-up"), reply.status);
    co_return std::nullopt;
}

QCoro::Task<void> AuthClient::resetPasswordForEmail(QString email, QString redirectTo) {
    // (No structured binding: GCC 12 loses it across the suspension.)
    const std::pair<QString, QString> pkce = co_await newCodeChallenge(true);
    const QString challenge = pkce.first;
    const QString method = pkce.second;
    QueryItems query;
    if (!redirectTo.isEmpty()) query.push_back({QStringLiteral("redirect_to"), redirectTo});
    Json body{{"email", email.toStdString()},
              {"code_challenge", challenge.toStdString()},
              {"code_challenge_method", method.toStdString()}};
    const QString path = QStringLiteral("/recover");
    const Json secured = withSecurity(std::move(body));
    BackendReply reply = co_await post(path, query, secured);
    if (!reply.isSuccess()) throwAuthError(reply);
}

QCoro::Task<AuthSession> AuthClient::exchangeCodeForSession(QString code) {
    std::optional<QString> stored = co_await store_->read(verifierKeyText);
    if (!stored || stored->isEmpty())
        throw AuthException(QStringLiteral("No sign-in is waiting for this code"), 400, QStringLiteral("pkce_verifier_missing"));
    const bool recovery = stored->endsWith(recoverySuffix);
    const QString verifier = recovery ? stored->chopped(recoverySuffix.size()) : *stored;
    Json body{{"auth_code", code.toStdString()}, {"code_verifier", verifier.toStdString()}};
    const QString grant = QStringLiteral("pkce");
    AuthSession session = co_await requestSession(grant, body);
    co_await store_->remove(verifierKeyText);
    const AuthChangeEvent event = recovery ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn;
    co_await setSession(session, event);
    co_return session;
}

QCoro::Task<QUrl> AuthClient::oauthSignInUrl(QString provider, QString redirectTo) {
    // (No structured binding: GCC 12 loses it across the suspension.)
    const std::pair<QString, QString> pkce = co_await newCodeChallenge(false);
    const QString challenge = pkce.first;
    const QString method = pkce.second;
    const QueryItems query{{QStringLiteral("provider"), provider},
                           {QStringLiteral("redirect_to"), redirectTo},
                           {QStringLiteral("code_challenge"), challenge},
                           {QStringLiteral("code_challenge_method"), method}};
    co_return connection_->endpoint(QStringLiteral("/auth/v1/authorize"), query);
}

QCoro::Task<void> AuthClient::signInWithOAuth(QString provider, QString redirectTo) {
    const QUrl url = co_await oauthSignInUrl(provider, redirectTo);
    if (!urlOpener_(url)) throw BackendException(QStringLiteral("Unable to open the browser for the sign-in"), 0);
}

QCoro::Task<AuthSession> AuthClient::sessionFromRedirect(QUrl url) {
    // The backend puts its answer in the query (PKCE) or, for errors, also in the fragment.
    QUrlQuery query(url);
    const QUrlQuery fragment(url.fragment());
    // Form encoding: "+" stands for a space.
    auto decoded = [](const QUrlQuery& items, const QString& key) {
        QString raw = items.queryItemValue(key, QUrl::FullyEncoded);
        return QUrl::fromPercentEncoding(raw.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
    };
    auto item = [&](const QString& key) {
        QString value = decoded(query, key);
        return value.isEmpty() ? decoded(fragment, key) : value;
    };
    const QString error = item(QStringLiteral("error_description")).isEmpty() ? item(QStringLiteral("error"))
                                                                               : item(QStringLiteral("error_description"));
    if (!error.isEmpty()) throw AuthException(error, 400, item(QStringLiteral("error_code")));
    const QString code = item(QStringLiteral("code"));
    if (code.isEmpty()) throw AuthException(QStringLiteral("The sign-in link carries no code"), 400);
    co_return co_await exchangeCodeForSession(code);
}

QCoro::Task<AuthUser> AuthClient::updateUser(UserAttributes attributes) {
    std::optional<QString> token = co_await validAccessToken();
    if (!token) throw AuthException(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_missing"));
    Json body = Json::object();
    if (attributes.email) body["email"] = attributes.email->toStdString();
    if (attributes.password) body["password"] = attributes.password->toStdString();
    if (attributes.data) body["data"] = *attributes.data;
    if (attributes.email) {
        // (No structured binding: GCC 12 loses it across the suspension.)
    const std::pair<QString, QString> pkce = co_await newCodeChallenge(false);
    const QString challenge = pkce.first;
    const QString method = pkce.second;
        body["code_challenge"] = challenge.toStdString();
        body["code_challenge_method"] = method.toStdString();
    }
    BackendRequest request;
    request.method = "PUT";
    request.url = connection_->endpoint(QStringLiteral("/auth/v1/user"));
    request.headers = connection_->authHeaders(*token);
    request.headers.push_back({"Content-Type", "application/json;charset=UTF-8"});
    request.headers.push_back({"X-Supabase-Api-Version", "2024-01-01"});
    request.body = QByteArray::fromStdString(body.dump());
    BackendReply reply = co_await connection_->transport->send(std::move(request));
    if (!reply.isSuccess()) throwAuthError(reply);
    AuthUser user;
    try {
        user = AuthUser::fromJson(parseJsonBody(reply.body));
    } catch (const std::invalid_argument&) {
        throw AuthException(QStringLiteral("The backend sent an unreadable user"), reply.status);
    }
    if (session_) {
        AuthSession session = *session_;
        session.user = user;
        co_await setSession(session, AuthChangeEvent::userUpdated);
    }
    co_return user;
}

QCoro::Task<AuthSession> AuthClient::refreshSession() {
    if (!session_) throw AuthException(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_missing"));
    Json body{{"refresh_token", session_->refreshToken.toStdString()}};
    const QString grant = QStringLiteral("refresh_token");
    AuthSession session = co_await requestSession(grant, body);
    co_await setSession(session, AuthChangeEvent::tokenRefreshed);
    co_return session;
}

QCoro::Task<void> AuthClient::signOut() {
    std::exception_ptr failure;
    if (session_) {
        try {
            const QueryItems query{{QStringLiteral("scope"), QStringLiteral("global")}};
            const QString path = QStringLiteral("/logout");
            const Json empty = Json::object();
            const QString token = session_->accessToken;
            BackendReply reply = co_await post(path, query, empty, token);
            // 401, 403 and 404: the backend has already forgotten the session.
            if (!reply.isSuccess() && reply.status != 401 && reply.status != 403 && reply.status != 404)
                throwAuthError(reply);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The session is forgotten here whatever the backend answered.
    co_await clearSession();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AuthClient::setSession(AuthSession session, AuthChangeEvent event) {
    session_ = std::move(session);
    try {
        const QString text = QString::fromStdString(session_->toJson().dump());
        co_await store_->write(sessionKeyText, text);
    } catch (const std::exception& e) {
        LogService::error(e, QStringLiteral("Unable to keep the backend session"));
    }
    notify(event);
}

QCoro::Task<void> AuthClient::clearSession() {
    const bool hadSession = session_.has_value();
    session_.reset();
    co_await store_->remove(sessionKeyText);
    if (hadSession) notify(AuthChangeEvent::signedOut);
}

int AuthClient::onAuthStateChange(Listener listener) {
    const int id = nextSubscription_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void AuthClient::unsubscribe(int subscription) {
    std::erase_if(listeners_, [subscription](const auto& entry) { return entry.first == subscription; });
}

void AuthClient::notify(AuthChangeEvent event) {
    const auto listeners = listeners_;  // listeners may subscribe or unsubscribe while notified
    const std::optional<AuthSession> session = session_;
    for (const auto& [id, listener] : listeners) {
        try {
            listener(event, session);
        } catch (const std::exception& e) {
            LogService::error(e, QStringLiteral("Authentication listener failed"));
        }
    }
}

}  // namespace zt
