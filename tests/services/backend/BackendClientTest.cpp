#include <gtest/gtest.h>

#include <QUrlQuery>

#include "BackendStandIn.h"
#include "services/backend/BackendErrors.h"
#include "services/backend/SupabaseClient.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// Members initialize in declaration order and client is built by makeClient, which reads standIn,
// store, now and opened, so client must stay declared after all of them.
struct ClientFixture : ::testing::Test {
    TempSupportFolder support;
    BackendStandIn standIn;
    // Shared with every client makeClient builds; a test that replaces it must do so before
    // building the next client.
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    // Seconds clock handed to the client; tests add to it (3600, 7200) to age a kept session
    // without waiting.
    qint64 now = QDateTime::currentSecsSinceEpoch();
    // The opener appends here and returns true, so the client proceeds as though the page opened.
    QList<QUrl> opened;
    std::unique_ptr<SupabaseClient> client = makeClient();

    // Assigning the result to client destroys the previous client, while store and standIn stay
    // the same for the new one.
    std::unique_ptr<SupabaseClient> makeClient() {
        SupabaseClient::Options options;
        options.nowSeconds = [this] { return now; };
        options.urlOpener = [this](const QUrl& url) { opened.append(url); return true; };
        return std::make_unique<SupabaseClient>(standIn.settings(), store, options);
    }
    AuthClient& auth() { return client->auth(); }
    void signIn() { run(auth().signInWithPassword(BackendStandIn::email, BackendStandIn::password)); }
    Json lastRequest() { return standIn.requests().back(); }
};

}  // namespace

TEST_F(ClientFixture, RefusedSignInRaisesTheBackendsMessageAndKeepsNoSession) {
    try {
        run(auth().signInWithPassword(BackendStandIn::email, QStringLiteral("wrong")));
        FAIL() << "no error";
    } catch (const AuthException& e) {
        // Message, status and code all come from the backend's refusal, not from client-side text.
        EXPECT_EQ(e.message(), "Invalid login credentials");
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.code(), "invalid_credentials");
    }
    // Both the in-memory session and its stored copy must be absent after a refused sign-in.
    EXPECT_FALSE(auth().currentSession());
    EXPECT_FALSE(store->values().contains(AuthClient::sessionKey));
}

TEST_F(ClientFixture, PasswordSignInKeepsTheSessionAndSignOutEndsItAtTheBackend) {
    std::vector<AuthChangeEvent> events;
    // Held in a named const so the subscription lives for the whole test; events are recorded only
    // while it exists.
    const StreamSubscription listening =
        auth().authStateChanges().listen([&](const AuthStateChange& change) { events.push_back(change.event); });
    signIn();
    ASSERT_TRUE(auth().currentSession());
    const AuthSession session = *auth().currentSession();
    EXPECT_EQ(session.user.email(), BackendStandIn::email);
    EXPECT_EQ(session.user.userMetadata()["display_name"], "Trader Été");
    // The stored value is the serialized session, so it holds the refresh token a later run needs.
    EXPECT_TRUE(store->values().value(AuthClient::sessionKey).contains(session.refreshToken));

    run(auth().signOut());
    const Json logout = lastRequest();
    EXPECT_EQ(logout["path"], "/auth/v1/logout");
    // The logout is sent with the global scope in its query.
    EXPECT_EQ(logout["query"], "scope=global");
    EXPECT_EQ(logout["headers"]["authorization"], ("Bearer " + session.accessToken).toStdString());
    EXPECT_FALSE(auth().currentSession());
    EXPECT_FALSE(store->values().contains(AuthClient::sessionKey));
    EXPECT_EQ(events, (std::vector{AuthChangeEvent::signedIn, AuthChangeEvent::signedOut}));

    // The old token is dead at the backend: storage now answers as to an anonymous caller.
    EXPECT_THROW(run(client->storage().download("user_account", "x")), StorageException);
    // After sign-out, requests fall back to the anonymous key as their bearer.
    EXPECT_EQ(lastRequest()["headers"]["authorization"], "Bearer standin-anon-key");
}

TEST_F(ClientFixture, SignUpSignsTheNewUserInAndRefusesAKnownAddress) {
    auto session = run(auth().signUp(QStringLiteral("new@example.com"), QStringLiteral("secret-1")));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->user.email(), "new@example.com");
    const Json body = Json::parse(lastRequest()["body"].get<std::string>());
    // The sign-up body carries an s256 code challenge, so a code-based flow is ready even on
    // sign-up.
    EXPECT_EQ(body["code_challenge_method"], "s256");
    // 43 characters is a 32-byte SHA-256 digest in unpadded base64url: 32 × 4 / 3 rounds up to 43.
    EXPECT_EQ(body["code_challenge"].get<std::string>().size(), 43u);
    try {
        // The same address a second time is refused by the backend with status 422.
        run(auth().signUp(QStringLiteral("new@example.com"), QStringLiteral("secret-1")));
        FAIL() << "no error";
    } catch (const AuthException& e) {
        EXPECT_EQ(e.message(), "User already registered");
        EXPECT_EQ(e.status(), 422);
    }
}

TEST_F(ClientFixture, PasswordResetCodeIsExchangedWithTheKeptVerifierOnce) {
    std::vector<AuthChangeEvent> events;
    const StreamSubscription listening =
        auth().authStateChanges().listen([&](const AuthStateChange& change) { events.push_back(change.event); });
    run(auth().resetPasswordForEmail(BackendStandIn::email));
    const QString code = standIn.lastCode(BackendStandIn::email);
    ASSERT_FALSE(code.isEmpty());
    // A fresh client of the same store (the link may start a new run) finishes the exchange.
    client = makeClient();
    // The new client finds the verifier only through the shared store, since the client that made
    // it is gone.
    const AuthSession session = run(client->auth().exchangeCodeForSession(code));
    EXPECT_EQ(session.user.email(), BackendStandIn::email);
    // A successful exchange removes the verifier from the store.
    EXPECT_FALSE(store->values().contains(AuthClient::codeVerifierKey));
    // The verifier was used up: the same code cannot be exchanged again.
    EXPECT_THROW(run(client->auth().exchangeCodeForSession(code)), AuthException);
    EXPECT_TRUE(events.empty());  // listeners of the replaced client hear nothing
}

TEST_F(ClientFixture, CodeExchangeFailsWithAWrongOrMissingVerifier) {
    run(auth().resetPasswordForEmail(BackendStandIn::email));
    const QString code = standIn.lastCode(BackendStandIn::email);
    // Replaces the kept verifier with a different value, so it no longer matches the challenge
    // sent with the reset.
    run(store->write(AuthClient::codeVerifierKey, QString(112, QLatin1Char('a'))));
    try {
        run(auth().exchangeCodeForSession(code));
        FAIL() << "no error";
    } catch (const AuthException& e) {
        EXPECT_EQ(e.message(), "code challenge does not match previously saved code verifier");
    }
    run(store->remove(AuthClient::codeVerifierKey));
    // With no verifier at all, the exchange still throws and no session is set.
    EXPECT_THROW(run(auth().exchangeCodeForSession(code)), AuthException);
    EXPECT_FALSE(auth().currentSession());
}

TEST_F(ClientFixture, SocialSignInOpensTheProviderPageAndTheRedirectBringsTheSession) {
    // OAuth sign-in does not return a session: it only opens the provider page through the
    // fixture's opener.
    run(auth().signInWithOAuth(QStringLiteral("linkedin_oidc"), QStringLiteral("zentrel.trading://login-callback")));
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery query(opened[0]);
    EXPECT_EQ(opened[0].path(), "/auth/v1/authorize");
    EXPECT_EQ(query.queryItemValue("provider"), "linkedin_oidc");
    // redirect_to is read fully decoded because the scheme's colon and slashes are percent-encoded
    // inside the query.
    EXPECT_EQ(query.queryItemValue("redirect_to", QUrl::FullyDecoded), "zentrel.trading://login-callback");
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "s256");

    const QUrl redirect = standIn.redirectOf(opened[0]);
    EXPECT_EQ(redirect.scheme(), "zentrel.trading");
    const AuthSession session = run(auth().sessionFromRedirect(redirect));
    EXPECT_EQ(session.user.email(), "linkedin_oidc-user@example.com");

    try {
        // The error comes in the fragment; decoding turns the plus into a space, giving the
        // expected message.
        run(auth().sessionFromRedirect(QUrl("zentrel.trading://login-callback#error=access_denied&error_description=User+cancelled")));
        FAIL() << "no error";
    } catch (const AuthException& e) {
        EXPECT_EQ(e.message(), "User cancelled");
    }
}

TEST_F(ClientFixture, KeptSessionIsRestoredRefreshedWhenExpiredOrDroppedWhenRefused) {
    signIn();
    const AuthSession first = *auth().currentSession();

    client = makeClient();  // next run, session still valid
    // initialize reads the kept session from the shared store before currentSession is checked.
    run(client->auth().initialize());
    ASSERT_TRUE(client->auth().currentSession());
    EXPECT_EQ(client->auth().currentSession()->accessToken, first.accessToken);

    now += 3600;  // next run, an hour later: refreshed before use
    client = makeClient();
    run(client->auth().initialize());
    ASSERT_TRUE(client->auth().currentSession());
    EXPECT_NE(client->auth().currentSession()->accessToken, first.accessToken);
    // The refresh is the newest request, which shows that initialize refreshed the expired
    // session.
    EXPECT_EQ(lastRequest()["query"], "grant_type=refresh_token");

    // The first refresh token was used up; a store still holding it is refused and cleared.
    run(store->write(AuthClient::sessionKey, QString::fromStdString(first.toJson().dump())));
    client = makeClient();
    run(client->auth().initialize());
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_FALSE(store->values().contains(AuthClient::sessionKey));

    // Text that cannot be parsed as JSON is also dropped from the store rather than kept.
    run(store->write(AuthClient::sessionKey, QStringLiteral("{damaged")));
    client = makeClient();
    run(client->auth().initialize());
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_FALSE(store->values().contains(AuthClient::sessionKey));
}

TEST_F(ClientFixture, UserAttributesAreUpdatedAndKeptInTheSession) {
    signIn();
    UserAttributes attributes;
    // avatar_url is sent as null alongside the new name; only display_name is checked.
    attributes.data = Json{{"display_name", "Négociant"}, {"avatar_url", nullptr}};
    const AuthUser user = run(auth().updateUser(attributes));
    EXPECT_EQ(user.userMetadata()["display_name"], "Négociant");
    // The kept session's user is replaced by the one the update returns.
    EXPECT_EQ(auth().currentSession()->user.userMetadata()["display_name"], "Négociant");
    EXPECT_EQ(lastRequest()["method"], "PUT");

    UserAttributes password;
    password.password = QStringLiteral("new password");
    run(auth().updateUser(password));
    run(auth().signOut());
    // Once the password has changed, signing in with the old one is refused.
    EXPECT_THROW(signIn(), AuthException);
    run(auth().signInWithPassword(BackendStandIn::email, QStringLiteral("new password")));

    run(auth().signOut());
    // Without a session, updating the user throws instead of sending an anonymous request.
    EXPECT_THROW(run(auth().updateUser(attributes)), AuthException);
}

TEST_F(ClientFixture, StorageKeepsObjectNamesAsGivenAndReportsRefusals) {
    signIn();
    // Backslash, space and accented letters test encoding: "\" becomes %5C, space %20, and é its
    // UTF-8 bytes %C3%A9, while the stored key keeps the raw name.
    const QString name = QStringLiteral("u1\\Liste été.json");
    // With the last argument false, an existing object is refused; the call with true below
    // replaces it.
    run(client->storage().upload("user_account", name, QByteArray("{}"), "application/json", false));
    const Json upload = lastRequest();
    EXPECT_EQ(upload["path"], "/storage/v1/object/user_account/u1%5CListe%20%C3%A9t%C3%A9.json");
    EXPECT_EQ(standIn.objects()[0]["key"], "user_account/u1\\Liste été.json");

    try {
        run(client->storage().upload("user_account", name, QByteArray("[]"), "application/json", false));
        FAIL() << "no error";
    } catch (const StorageException& e) {
        EXPECT_EQ(e.message(), "The resource already exists");
    }
    run(client->storage().upload("user_account", name, QByteArray("[]"), "application/json", true));
    // The download returns the replacing content, so the true flag overwrote the first upload.
    EXPECT_EQ(run(client->storage().download("user_account", name)), "[]");

    // remove takes a list of names in one bucket.
    run(client->storage().remove("user_account", {name}));
    EXPECT_TRUE(standIn.objects().empty());
    try {
        run(client->storage().download("user_account", name));
        FAIL() << "no error";
    } catch (const StorageException& e) {
        EXPECT_EQ(e.message(), "Object not found");
    }
}

TEST_F(ClientFixture, FunctionRepliesAreDecodedByTheirTypeAndFailuresCarryTheBody) {
    signIn();
    // A JSON reply is decoded into Json; echo_text's reply stays the raw string it returned.
    FunctionResponse json = run(client->functions().invoke("wp_syncuser", Json{{"event", "update"}}));
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.data, (Json{{"synced", BackendStandIn::email}}));
    FunctionResponse text = run(client->functions().invoke("echo_text", Json{{"a", 1}}));
    EXPECT_EQ(text.data, "{\"a\":1}");

    standIn.fault("/functions/v1/wp_syncuser", 500, "sync failed");
    try {
        run(client->functions().invoke("wp_syncuser", Json::object()));
        FAIL() << "no error";
    } catch (const FunctionsHttpException& e) {
        EXPECT_EQ(e.status(), 500);
        // The failure keeps the raw body so callers can show the backend's text.
        EXPECT_EQ(e.body(), "sync failed");
    }
}

TEST_F(ClientFixture, RowsAreSelectedInsertedUpdatedAndDeletedWithTheUsersRights) {
    // Before sign-in the rows are refused, so select throws rather than returning an empty list.
    EXPECT_THROW(run(client->rows().select("broker_tokens")), RowsException);
    signIn();
    RowsClient& rows = client->rows();
    run(rows.insert("broker_tokens", Json{{"broker", "Alpaca"}, {"token", "t1"}}));
    run(rows.insert("broker_tokens", Json::array({Json{{"broker", "Binance"}, {"token", "t2"}}})));
    // The third argument names the column that matches an existing row: this Alpaca insert
    // replaces t1, leaving one Alpaca row with t3.
    run(rows.insert("broker_tokens", Json{{"broker", "Alpaca"}, {"token", "t3"}}, "broker"));
    Json alpaca = run(rows.select("broker_tokens", {{"broker", "Alpaca"}}));
    ASSERT_EQ(alpaca.size(), 1u);
    EXPECT_EQ(alpaca[0]["token"], "t3");
    // Each filter becomes a column=eq.value query term after select=*.
    EXPECT_EQ(lastRequest()["query"], "select=*&broker=eq.Alpaca");

    // Binance's token becomes t4 and every Alpaca row is removed, so one row, t4, remains.
    run(rows.update("broker_tokens", Json{{"token", "t4"}}, {{"broker", "Binance"}}));
    run(rows.remove("broker_tokens", {{"broker", "Alpaca"}}));
    Json all = run(rows.select("broker_tokens"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["token"], "t4");
}

TEST_F(ClientFixture, UnreachableBackendIsANetworkError) {
    BackendSettings settings = standIn.settings();
    // A loopback address where the test expects the connection to fail.
    settings.url = QUrl("http://127.0.0.1:9");
    // Built without options, so the client uses its own clock and URL opener.
    SupabaseClient offline(settings, store);
    EXPECT_THROW(run(offline.auth().signInWithPassword("a@b.c", "x")), BackendNetworkException);
}

TEST_F(ClientFixture, AnswersCutShortOrStalledAreNetworkErrorsNeverReplies) {
    using ScriptedReply = test::ScriptedReply;
    // Raw replies are written to the socket verbatim; keepOpen holds the connection open after
    // writing.
    auto raw = [](QByteArray bytes, bool keepOpen) {
        return ScriptedReply{.body = std::move(bytes), .kind = ScriptedReply::Kind::raw, .keepOpen = keepOpen};
    };
    // Each announces more bytes than it sends (10 versus the 5 of hello, 90 versus 3) or sends
    // nothing, so only a close or the timeout ends it.
    const std::vector<std::pair<const char*, ScriptedReply>> faults = {
        {"body cut short", raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello", false)},
        {"error body cut short", raw("HTTP/1.1 400 Bad\r\nContent-Length: 90\r\nConnection: close\r\n\r\n{\"m", false)},
        {"stalls in the body", raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true)},
        {"never answers", raw({}, true)},
    };
    test::LocalHttpServer server;
    // 300 ms bounds each stalled case, so the loop ends quickly.
    BackendTransport transport(std::chrono::milliseconds(300));
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        server.enqueue(fault);
        BackendRequest request;
        request.url = server.url("/storage/v1/object/user_account/x");
        EXPECT_THROW(run(transport.send(request)), BackendNetworkException);
    }
    // A whole answer of any status is a reply.
    server.enqueueStatus(404);
    BackendRequest request;
    request.url = server.url("/x");
    // A complete 404 is returned as a reply, not thrown; the scripted body is the status text 404.
    const BackendReply reply = run(transport.send(request));
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "404");
}

TEST_F(ClientFixture, BadlyFramedAnswersAreNetworkErrors) {
    using ScriptedReply = test::ScriptedReply;
    auto raw = [](QByteArray bytes) { return ScriptedReply{.body = std::move(bytes), .kind = ScriptedReply::Kind::raw}; };
    // The chunked header is shared by the first two faults, which differ only in their chunk data.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Bad hex in the size line, no terminating zero chunk, and two Content-Length values that
    // disagree.
    const std::vector<std::pair<const char*, ScriptedReply>> faults = {
        {"invalid chunk size", raw(chunked + "x1\r\n{}\r\n0\r\n\r\n")},
        {"closed before the last chunk", raw(chunked + "2\r\n{}\r\n")},
        {"conflicting Content-Length", raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 0\r\n\r\n{}")},
    };
    test::LocalHttpServer server;
    // A long timeout makes any failure come from framing, not from waiting.
    BackendTransport transport(std::chrono::milliseconds(2000));
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        server.enqueue(fault);
        BackendRequest request;
        request.url = server.url("/storage/v1/object/user_account/x");
        try {
            run(transport.send(request));
            ADD_FAILURE() << "answered";
        } catch (const BackendNetworkException& e) {
            EXPECT_TRUE(e.message().startsWith("The backend's answer is incomplete")) << e.message().toStdString();
            // The error message must not echo the request path, which contains the bucket name.
            EXPECT_FALSE(e.message().contains("user_account"));
        }
    }
}

// Operations in flight keep what they need: destroying the client under them is safe, no
// listener hears of them afterwards, and a session they obtain is still kept for the next run.
TEST_F(ClientFixture, DestroyingTheClientWhileARequestIsInFlightIsSafe) {
    // prepare runs before requests are held; start launches the operation that will be caught in
    // flight.
    struct Case {
        const char* name;
        std::function<void(ClientFixture&)> prepare;
        std::function<QCoro::Task<void>(ClientFixture&)> start;
    };
    const std::vector<Case> cases = {
        {"password sign-in", [](ClientFixture&) {},
         [](ClientFixture& f) -> QCoro::Task<void> {
             // Copied into locals so the arguments live in the coroutine frame for the whole
             // await.
             const QString email = BackendStandIn::email;
             const QString password = BackendStandIn::password;
             co_await f.auth().signInWithPassword(email, password);
         }},
        {"storage download that refreshes the session first",
         [](ClientFixture& f) {
             f.signIn();
             // Two hours exceeds the session's life, so the download must first refresh through
             // the token endpoint.
             f.now += 7200;  // the session has expired
         },
         [](ClientFixture& f) -> QCoro::Task<void> {
             const QString bucket = QStringLiteral("user_account");
             const QString path = QStringLiteral("nothing.json");
             co_await f.client->storage().download(bucket, path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case, so a session kept by an earlier case cannot satisfy the check
        // below.
        store = std::make_shared<MemorySecureStore>();
        client = makeClient();
        int heard = 0;
        const StreamSubscription listening = auth().authStateChanges().listen([&heard](const AuthStateChange&) { ++heard; });
        c.prepare(*this);
        const int heardBefore = heard;
        // Both cases pass through this endpoint: one to sign in, one to refresh.
        standIn.hold("POST", "/auth/v1/token");
        auto outcome = startTask(c.start(*this));
        // Waits until exactly one request is held, so the client is destroyed while that request
        // is pending.
        ASSERT_TRUE(pumpUntil([&] { return standIn.heldCount() == 1; }));

        // The client goes first, then the held request is answered, so the reply reaches an
        // operation whose client is gone.
        client.reset();
        standIn.release();
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
        // No state change is heard after destruction, not even from the completed sign-in or
        // refresh.
        EXPECT_EQ(heard, heardBefore);
        // The session obtained in flight is still written to the store for the next run.
        EXPECT_TRUE(store->values().contains(AuthClient::sessionKey));
    }
}
