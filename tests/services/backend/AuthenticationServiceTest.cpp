#include <gtest/gtest.h>

#include <QBuffer>
#include <QSettings>

#include "BackendStandIn.h"
#include "core/result/ServerException.h"
#include "services/backend/AuthenticationService.h"
#include "services/backend/RemoteStorageService.h"
#include "services/backend/SupabaseService.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

QByteArray pngBytes(QColor color) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The three services wired as at start-up, over the stand-in.
struct Services {
    std::unique_ptr<SupabaseService> supabase;
    std::unique_ptr<AuthenticationService> auth;
    std::unique_ptr<RemoteStorageService> storage;
    QList<QUrl> opened;
    QList<QUrl> pictureLoads;

    Services(const BackendSettings& settings, std::shared_ptr<SecureStore> store) {
        SupabaseClient::Options options;
        options.urlOpener = [this](const QUrl& url) { opened.append(url); return true; };
        supabase = std::make_unique<SupabaseService>(settings, store, options);
        // Remote pictures are never fetched: the loader records the address and always returns a
        // red PNG, so a red result means the loader was used and not storage.
        auth = std::make_unique<AuthenticationService>(*supabase, [this](QUrl url) -> QCoro::Task<QByteArray> {
            pictureLoads.append(url);
            co_return pngBytes(Qt::red);
        });
        storage = std::make_unique<RemoteStorageService>(*supabase, *auth);
        // Storage needs the authentication service at construction, so the reverse link can only
        // be set afterwards.
        auth->setRemoteStorage(storage.get());
        run(supabase->connect());
    }
};

struct AuthFixture : ::testing::Test {
    TempSupportFolder support;
    BackendStandIn standIn;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::unique_ptr<Services> services = std::make_unique<Services>(standIn.settings(), store);
    AuthenticationService& auth() { return *services->auth; }

    void signIn() { run(auth().signInWithPassword(BackendStandIn::email, BackendStandIn::password)); }
    Json syncCalls() {
        Json out = Json::array();
        for (const Json& call : standIn.calls())
            if (call["name"] == "wp_syncuser") out.push_back(call);
        return out;
    }
    int storageRequests() {
        int count = 0;
        for (const Json& r : standIn.requests())
            count += r["path"].get<std::string>().rfind("/storage/", 0) == 0;
        return count;
    }
};

// Returns the text of a ServerException thrown by the call, or a marker when none was thrown;
// other exception types pass through.
template <typename F>
QString serverMessage(F&& call) {
    try {
        call();
    } catch (const ServerException& e) {
        return e.toString();
    }
    return QStringLiteral("<no ServerException>");
}

}  // namespace

TEST_F(AuthFixture, PasswordSignInHoldsTheAccountAndSynchronisesTheUser) {
    EXPECT_FALSE(auth().isSignedIn());
    signIn();
    ASSERT_TRUE(auth().isSignedIn());
    EXPECT_EQ(auth().userAccount()->displayName(), "Trader Été");
    EXPECT_EQ(auth().userAccount()->user().email, BackendStandIn::email);
    const Json calls = syncCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The first synchronisation after sign-in sends only the update event and is authorised with
    // the new session's access token.
    EXPECT_EQ(Json::parse(calls[0]["body"].get<std::string>()), (Json{{"event", "update"}}));
    EXPECT_EQ(calls[0]["authorization"],
              ("Bearer " + services->supabase->client().auth().currentSession()->accessToken).toStdString());
}

TEST_F(AuthFixture, RefusalsReachTheCallerWithTheBackendsMessageAndSynchroniseNothing) {
    EXPECT_EQ(serverMessage([&] { run(auth().signInWithPassword(BackendStandIn::email, "wrong")); }),
              "Invalid login credentials");
    EXPECT_EQ(serverMessage([&] { run(auth().signUp(BackendStandIn::email, "secret-1")); }), "User already registered");
    EXPECT_EQ(serverMessage([&] { run(auth().resetPasswordForEmail("")); }),
              "To send a recovery e-mail, an e-mail address is required");
    EXPECT_EQ(serverMessage([&] { run(auth().exchangeCodeForSession("no-such-code")); }),
              "invalid flow state, no valid flow state found");
    EXPECT_FALSE(auth().isSignedIn());
    EXPECT_TRUE(syncCalls().empty());
    const QString log = support.logText();
    EXPECT_TRUE(log.contains("Sign in with password"));
    EXPECT_TRUE(log.contains("Sign up with password"));
    // The log names the attempted operations but never the wrong password.
    EXPECT_FALSE(log.contains("wrong"));
}

TEST_F(AuthFixture, UnreachableBackendFailsTheSignInInsteadOfReportingSuccess) {
    BackendSettings settings = standIn.settings();
    settings.url = QUrl("http://127.0.0.1:9");
    Services offline(settings, store);
    // Port 9 on loopback is expected to refuse the connection; any ServerException counts, the
    // exact text varying with the failure.
    EXPECT_NE(serverMessage([&] { run(offline.auth->signInWithPassword(BackendStandIn::email, "x")); }),
              "<no ServerException>");
    EXPECT_FALSE(offline.auth->isSignedIn());
}

TEST_F(AuthFixture, SignUpResetAndCodeExchangeSignTheUserIn) {
    run(auth().signUp("new@example.com", "secret-1"));
    EXPECT_EQ(syncCalls().size(), 1u);
    ASSERT_TRUE(auth().isSignedIn());
    EXPECT_EQ(auth().userAccount()->user().email, "new@example.com");
    run(auth().signOut());
    EXPECT_FALSE(auth().isSignedIn());

    run(auth().resetPasswordForEmail(BackendStandIn::email));
    run(auth().exchangeCodeForSession(standIn.lastCode(BackendStandIn::email)));
    ASSERT_TRUE(auth().isSignedIn());
    run(auth().updateUserPassword("brand new"));
    run(auth().signOut());
    // Signing in with the new password proves the update reached the backend.
    run(auth().signInWithPassword(BackendStandIn::email, "brand new"));
    EXPECT_TRUE(auth().isSignedIn());
}

TEST_F(AuthFixture, KeptSessionSignsTheUserInOnTheNextRunAndOnlyInTheSecureStore) {
    const QString settingsPath = support.path() + "/settings.ini";
    {
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(BackendSettings::urlKey, standIn.url().toString());
        settings.setValue(BackendSettings::anonKeyKey, BackendStandIn::anonKey);
    }
    QSettings settings(settingsPath, QSettings::IniFormat);
    services = std::make_unique<Services>(BackendSettings::load(settings), store);
    signIn();
    // A failed synchronisation writes to the log; nothing of the session may go with it.
    standIn.fault("/functions/v1/wp_syncuser", 500, "sync down");
    run(auth().updateUserDisplayName("Night Trader"));
    EXPECT_EQ(auth().userAccount()->displayName(), "Night Trader");
    const AuthSession session = *services->supabase->client().auth().currentSession();

    // Rebuilding the services over the same store simulates a restart, which must restore the
    // session without signing in again.
    services = std::make_unique<Services>(BackendSettings::load(settings), store);  // next run
    EXPECT_TRUE(auth().isSignedIn());
    EXPECT_EQ(auth().userAccount()->displayName(), "Night Trader");

    settings.sync();
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString settingsText = QString::fromUtf8(file.readAll());
    const QString log = support.logText();
    EXPECT_TRUE(log.contains("Unable to synchronize the user with wordpress"));
    EXPECT_TRUE(settingsText.contains(BackendStandIn::anonKey));
    // Neither token may reach the settings file or the log, while the anonymous key is expected in
    // the settings.
    for (const QString& secret : {session.accessToken, session.refreshToken}) {
        EXPECT_FALSE(settingsText.contains(secret));
        EXPECT_FALSE(log.contains(secret));
    }
    // The kept session lives only in the secure store, under the client's session key.
    EXPECT_TRUE(store->values().value(AuthClient::sessionKey).contains(session.refreshToken));
}

TEST_F(AuthFixture, EmailChangeSynchronisesWithTheOldAddress) {
    signIn();
    run(auth().updateUserEmail("moved@example.com"));
    EXPECT_EQ(auth().userAccount()->user().email, "moved@example.com");
    const Json calls = syncCalls();
    ASSERT_EQ(calls.size(), 2u);
    // The second synchronisation, caused by the e-mail change, also carries the previous address.
    EXPECT_EQ(Json::parse(calls[1]["body"].get<std::string>()),
              (Json{{"event", "update"}, {"oldEmail", BackendStandIn::email}}));
}

TEST_F(AuthFixture, SocialSignInArrivesThroughTheCallbackAndIsAnnounced) {
    std::vector<AuthEventType> events;
    const StreamSubscription listening = auth().authEvents().listen([&](const AuthEvent& e) { events.push_back(e.type); });
    run(auth().signInWithSocial(AuthenticationProvider::linkedin));
    ASSERT_EQ(services->opened.size(), 1);
    // The opened URL names the provider as linkedin_oidc, and no session exists until the callback
    // comes back.
    EXPECT_TRUE(services->opened[0].query().contains("provider=linkedin_oidc"));
    EXPECT_FALSE(auth().isSignedIn());

    run(auth().handleLoginCallback(standIn.redirectOf(services->opened[0])));
    ASSERT_TRUE(auth().isSignedIn());
    EXPECT_EQ(auth().userAccount()->user().email, "linkedin_oidc-user@example.com");
    EXPECT_EQ(syncCalls().size(), 1u);
    run(auth().signOut());
    EXPECT_FALSE(auth().isSignedIn());
    // Sign-in and sign-out are each announced once, in that order.
    EXPECT_EQ(events, (std::vector{AuthEventType::connected, AuthEventType::disconnected}));

    // A failed browser start is logged with the provider's text, not raised.
    SupabaseClient::Options noBrowser;
    noBrowser.urlOpener = [](const QUrl&) { return false; };
    SupabaseService supabase(standIn.settings(), std::make_shared<MemorySecureStore>(), noBrowser);
    // Built without a picture loader and never connected, since only the failed browser start is
    // under test.
    AuthenticationService broken(supabase);
    run(broken.signInWithSocial(AuthenticationProvider::google));
    EXPECT_TRUE(support.logText().contains("Sign in with AuthenticationProvider.google"));
}

TEST_F(AuthFixture, PicturesComeFromTheUsersOwnFolderOrAnHttpsAddressOnly) {
    // Without a session there is no avatar to download.
    EXPECT_FALSE(run(auth().downloadAvatar(8, 8)));
    signIn();
    const QString userId = auth().userAccount()->user().id;
    const QString own = userId + "\\avatar.png";
    run(services->storage->uploadFromBytes(pngBytes(Qt::blue), "avatar.png"));

    standIn.setMetadata(BackendStandIn::email, Json{{"avatar_url", own.toStdString()}});
    run(services->supabase->client().auth().refreshSession());
    standIn.reset();
    // The picture is scaled to the asked size, 8 by 6, and its colour shows it came from storage
    // and not from the loader.
    auto first = run(auth().downloadAvatar(8, 6));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(8, 6));
    EXPECT_EQ(first->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(run(auth().downloadAvatar(2, 2)));
    // Cleared by reset just before, the counter shows one storage download for the two calls.
    EXPECT_EQ(storageRequests(), 1);  // the second call reuses the picture

    const struct {
        const char* url;
        bool loaded;
    } cases[] = {
        {"https://cdn.example.com/a.png", true},
        {"http://cdn.example.com/a.png", false},
        {"other-user\\avatar.png", false},
        {"\\avatar.png", false},
    };
    // For each address the metadata is refreshed and the records cleared, so only that download's
    // requests are counted; none of these cases touches storage.
    for (const auto& c : cases) {
        standIn.setMetadata(BackendStandIn::email, Json{{"avatar_url", c.url}});
        run(services->supabase->client().auth().refreshSession());
        services->pictureLoads.clear();
        standIn.reset();
        EXPECT_EQ(run(auth().downloadAvatar(4, 4)).has_value(), c.loaded) << c.url;
        EXPECT_EQ(storageRequests(), 0) << c.url;
    }
    standIn.setMetadata(BackendStandIn::email, Json{{"avatar_url", (userId + "\\..\\x.png").toStdString()}});
    run(services->supabase->client().auth().refreshSession());
    // A path that climbs out of the user's folder with .. is not the user's own, while a
    // forward-slash subfolder is.
    EXPECT_FALSE(AuthenticationService::isOwnStoragePath(userId + "\\..\\x.png", userId));
    EXPECT_TRUE(AuthenticationService::isOwnStoragePath(userId + "/pictures/me.png", userId));
}

TEST_F(AuthFixture, DeleteAvatarRemovesTheOwnFileAndForgetsTheAddress) {
    run(auth().deleteAvatar());  // without a session: nothing happens
    EXPECT_TRUE(standIn.requests().empty());

    signIn();
    const QString own = auth().userAccount()->user().id + "\\avatar.png";
    run(services->storage->uploadFromBytes(pngBytes(Qt::blue), "avatar.png"));
    standIn.setMetadata(BackendStandIn::email, Json{{"avatar_url", own.toStdString()}});
    run(services->supabase->client().auth().refreshSession());
    ASSERT_TRUE(run(auth().downloadAvatar(4, 4)));

    run(auth().deleteAvatar());
    EXPECT_TRUE(standIn.objects().empty());
    // Deleting removes the stored object, sets the metadata address to null and drops the cached
    // image, so a later download finds nothing.
    EXPECT_TRUE(auth().userAccount()->user().userMetadata->at("avatar_url").is_null());
    EXPECT_FALSE(auth().avatarImage());
    EXPECT_FALSE(run(auth().downloadAvatar(4, 4)));
}
