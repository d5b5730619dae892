#include <gtest/gtest.h>

#include <QUrlQuery>

#include "core/result/ServerException.h"
#include "services/backend/BackendServerFunctions.h"
#include "services/backend/BackendStandIn.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Client.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Utils.h"
#include "services/brokers/auth_oauth2/OAuth2SupabaseProxy.h"
#include "services/brokers/auth_oauth2/base/TokenRemoteStorage.h"
#include "services/brokers/settings/BrokersSettings.h"
#include "services/local_vault/LocalVaultService.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// Turns a JSON string field of a recorded call into a QString, so it can be compared with Qt
// values.
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// The manager over the backend stand-in: a signed-in user, a fake clock for the code poll and
// the expiries, and a browser that hands each authorisation page to the stand-in's broker.
struct OAuthFixture : ::testing::Test {
    TempSupportFolder support;
    BackendStandIn standIn;
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    // The backend gets its own secure store, so `secrets` holds only what the vault writes; tests
    // read the remembered broker connection from it.
    SupabaseClient backend{standIn.settings(), std::make_shared<MemorySecureStore>()};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    LocalVaultService vault{secrets};
    QList<QUrl> opened;      // pages the browser has not shown yet
    QList<QUrl> allOpened;   // every page asked for
    // When false, drive() drops each page unanswered, so no code ever arrives and only the clock
    // moves.
    bool browserAgrees = true;
    // Members are built in declaration order, and makeManager() reads backend, clock, vault and
    // the page lists, so this line must stay below them.
    std::unique_ptr<BrokersOAuth2Manager> manager = makeManager();
    AlpacaBrokerSettings alpaca;
    CoinbaseBrokerSettings coinbase;

    // Each call builds a new manager over the same backend, vault and clock; the
    // reconnect-provider test uses a second one to act as a new run of the program.
    std::unique_ptr<BrokersOAuth2Manager> makeManager() {
        BrokersOAuth2Connector::Dependencies connector;
        connector.functions = std::make_shared<BackendServerFunctions>(backend);
        connector.rows = &backend.rows();
        // The session is read on every call, so a later sign-out is seen by a manager that was
        // already built.
        connector.currentUserId = [this]() -> std::optional<QString> {
            const auto& session = backend.auth().currentSession();
            return session ? std::optional<QString>(session->user.id()) : std::nullopt;
        };
        connector.clock = clock;
        // Nothing is shown: the page is only queued, and true tells the connector that the browser
        // opened it.
        connector.urlOpener = [this](const QUrl& url) {
            opened << url;
            allOpened << url;
            return true;
        };
        connector.allowLoopbackHttp = true;
        return std::make_unique<BrokersOAuth2Manager>(BrokersOAuth2Manager::Dependencies{vault, std::move(connector)});
    }

    void SetUp() override {
        // The sign-in must come first, since the code polls and token calls carry the session's
        // bearer.
        run(backend.auth().signInWithPassword(BackendStandIn::email, BackendStandIn::password));
        const QString base = standIn.url().toString();
        for (BrokersOAuth2Settings* settings : std::initializer_list<BrokersOAuth2Settings*>{&alpaca, &coinbase}) {
            settings->redirectUri = base + QLatin1String(BrokersSettings::redirectFunctionPath);
        }
        alpaca.authorizeUrl = base + QStringLiteral("/__broker/oauth/authorize");
        alpaca.dataUrl = base + QStringLiteral("/__broker/");
        coinbase.authorizeUrl = base + QStringLiteral("/__broker/oauth2/auth");
        coinbase.restUrl = base + QStringLiteral("/__broker");
        // Clears what the sign-in recorded, so each test starts with no recorded calls.
        standIn.reset();
    }

    // Runs the task while the browser agrees and the fake clock moves from one poll to the next.
    template <typename T>
    std::shared_ptr<TaskOutcome<T>> drive(QCoro::Task<T> task) {
        // Each step pumps events until one of three things happens: the task ends, a sleep is
        // pending, or a page is waiting. A waiting page is answered first, then the loop goes back
        // to pumping. Only when no page is waiting does the clock jump to the next sleep. This way
        // the 300 s wait takes 151 steps and no real time, and the cap of 400 steps stops a task
        // that never ends.
        auto outcome = startTask(std::move(task));
        for (int step = 0; step < 400 && !outcome->done; ++step) {
            const bool moved = pumpUntil([&] { return outcome->done || clock->hasPendingSleep() || !opened.isEmpty(); });
            // If nothing happened within pumpUntil's wait, the loop ends and the outcome may still
            // be unfinished.
            if (!moved) break;
            if (!opened.isEmpty() && browserAgrees) {
                standIn.authorizeBroker(opened.takeFirst());
                continue;
            }
            opened.clear();
            if (clock->hasPendingSleep()) clock->advanceToNextSleep();
        }
        return outcome;
    }
    AccessTokenResponse connect(const QString& provider, const BrokersOAuth2Settings& settings) {
        // get() rethrows the task's exception, which is why tests catch ServerException around
        // connect().
        return drive(manager->connect(provider, settings))->get();
    }

    Json calls(const char* name) {
        Json found = Json::array();
        for (const Json& call : standIn.calls())
            if (call["name"] == name) found.push_back(call);
        return found;
    }
    Json storedRows() { return standIn.tables()["brokers_tokens"]; }
    // The value column holds JSON text, which is parsed here; null means the provider has no row,
    // which tests use to check a deletion.
    Json storedValue(const char* provider) {
        for (const Json& row : storedRows())
            if (row["provider_id"] == provider) return Json::parse(row["value"].get<std::string>());
        return nullptr;
    }
    QString sessionBearer() { return QStringLiteral("Bearer ") + backend.auth().currentSession()->accessToken; }
    // The request carries its own authorization header, so tests can check that the client sends
    // the token on its own copy and leaves the caller's headers as they were.
    HttpRequest brokerRequest(const char* path = "v2/account") {
        HttpRequest request;
        request.url = QUrl(alpaca.dataUrl + QLatin1String(path));
        request.headers = {{"Accept", "application/json"}, {"authorization", "Bearer caller-value"}};
        return request;
    }
};

// The query's parameter names in order, and their values as written.
QList<std::pair<QString, QString>> parametersOf(const QUrl& url) {
    QList<std::pair<QString, QString>> parameters;
    // Splits the raw query on '&' and at the first '=', keeping the percent-encoding, so the
    // values are compared as they were sent. An item with no '=' gives -1, and Qt then returns the
    // whole item as both name and value.
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        parameters.push_back({item.left(equals), item.mid(equals + 1)});
    }
    return parameters;
}

QStringList namesOf(const QList<std::pair<QString, QString>>& parameters) {
    QStringList names;
    for (const auto& p : parameters) names << p.first;
    return names;
}

}  // namespace

TEST_F(OAuthFixture, AlpacaAuthorisesWithoutPkceAfterTwoEmptyPolls) {
    const AccessTokenResponse token = connect(QStringLiteral("Alpaca"), alpaca);
    EXPECT_TRUE(token.isValid());
    EXPECT_TRUE(token.isBearer());

    // The whole address setting (port included), then the parameters in order, no challenge.
    ASSERT_EQ(allOpened.size(), 1);
    const QUrl page = allOpened[0];
    // RemoveQuery keeps the scheme, host, port and path, so the page must match the setting
    // exactly, port included.
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), alpaca.authorizeUrl);
    const auto parameters = parametersOf(page);
    EXPECT_EQ(namesOf(parameters), (QStringList{"client_id", "redirect_uri", "response_type", "scope", "state"}));
    EXPECT_EQ(parameters[0].second, alpaca.clientId);
    // The redirect is percent-encoded inside the query, so it is decoded before being compared
    // with the setting.
    EXPECT_EQ(QUrl::fromPercentEncoding(parameters[1].second.toLatin1()), alpaca.redirectUri);
    EXPECT_EQ(parameters[2].second, "code");
    // The raw value is form-encoded: spaces became '+' and each ':' became %3A. The stored token
    // below keeps the same scope split into three items.
    EXPECT_EQ(parameters[3].second, "account%3Awrite+trading+data");
    EXPECT_EQ(parameters[4].second.size(), 25);

    const Json polls = calls("oauth2_handler/oauth_get_code");
    ASSERT_EQ(polls.size(), 3u);  // 204, 204, then the code
    for (const Json& call : polls) {
        EXPECT_EQ(text(call["authorization"]), sessionBearer());
        EXPECT_EQ(text(Json::parse(call["body"].get<std::string>())["state"]), parameters[4].second);
    }
    const Json request = calls("oauth2_token_request").at(0);
    const Json body = Json::parse(request["body"].get<std::string>());
    // Alpaca runs without PKCE, so the exchange sends no verifier.
    EXPECT_FALSE(body.contains("code_verifier"));
    EXPECT_EQ(body["provider"], "Alpaca");
    EXPECT_EQ(text(body["redirect_uri"]), alpaca.redirectUri);
    EXPECT_EQ(text(request["authorization"]), sessionBearer());

    // Stored as {"_default_": {..., "scope": [...]}} and remembered for the next run.
    const Json stored = storedValue("Alpaca");
    ASSERT_TRUE(stored.is_object());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored["_default_"]["scope"], (Json::array({"account:write", "trading", "data"})));
    EXPECT_EQ(stored["_default_"]["access_token"], token.accessToken()->toStdString());
    // All rows are filed under the key "oauth2", the same key the storage test passes to
    // TokenRemoteStorage.
    EXPECT_EQ(storedRows()[0]["key"], "oauth2");
    // The vault remembers the provider, which the reconnect test later reads back through
    // getAutoreconnectionProvider.
    EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection)), "Alpaca");
    ASSERT_TRUE(manager->client());
    EXPECT_EQ(manager->client()->token()->accessToken(), token.accessToken());

    // The next connect uses the stored token without the browser.
    standIn.reset();
    // After the reset, no code poll and no new page show that the stored row alone gave back the
    // same token.
    EXPECT_EQ(connect(QStringLiteral("Alpaca"), alpaca).accessToken(), token.accessToken());
    EXPECT_EQ(allOpened.size(), 1);
    EXPECT_TRUE(calls("oauth2_handler/oauth_get_code").empty());
}

TEST_F(OAuthFixture, CoinbaseSendsTheChallengeAndExchangesWithItsVerifier) {
    connect(QStringLiteral("Coinbase"), coinbase);
    ASSERT_EQ(allOpened.size(), 1);
    const auto parameters = parametersOf(allOpened[0]);
    // For Coinbase, index 4 is the challenge and index 5 its method; the state moves to the end of
    // the list.
    EXPECT_EQ(namesOf(parameters), (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                                 "code_challenge_method", "state"}));
    EXPECT_EQ(parameters[5].second, "S256");
    const Json body = Json::parse(calls("oauth2_token_request").at(0)["body"].get<std::string>());
    ASSERT_TRUE(body.contains("code_verifier"));
    EXPECT_EQ(text(body["code_verifier"]).size(), 80);
    // Hashing the verifier that was sent with the exchange gives the challenge that was on the
    // page, so both steps used the same pair. The connector still holds that challenge afterwards.
    EXPECT_EQ(BrokersOAuth2Utils::generateCodeChallenge(text(body["code_verifier"])), parameters[4].second);
    EXPECT_EQ(manager->connector().codeChallenge(), parameters[4].second);
}

TEST_F(OAuthFixture, TheWaitEndsAfterThreeHundredSecondsWithNoPollAfter) {
    // Pages are dropped, so each drive() step only moves the fake clock to the next 2 s pause.
    browserAgrees = false;
    const qint64 started = clock->nowMs();
    auto outcome = drive(manager->connect(QStringLiteral("Alpaca"), alpaca));
    ASSERT_TRUE(outcome->done);
    try {
        outcome->get();
        FAIL() << "connected without a code";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.toString(), "Timeout reached while waiting for OAuth code");
    }
    // One poll is made at each even second from 0 to 300 inclusive: 300 / 2 + 1 = 151.
    EXPECT_EQ(calls("oauth2_handler/oauth_get_code").size(), 151u);  // at 0, 2, ..., 300 s
    EXPECT_LE(clock->nowMs() - started, 302'000);
    // Ten more seconds and a pump show that no pause is left behind to poll again.
    clock->advance(10s);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(calls("oauth2_handler/oauth_get_code").size(), 151u);
    EXPECT_FALSE(clock->hasPendingSleep());
    // The "?" default is returned only when the key is absent, so a failed connect writes nothing
    // to the vault.
    EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection), "?"), "?");
}

TEST_F(OAuthFixture, ACancelEndsTheWaitAndNoPollFollows) {
    auto outcome = startTask(manager->connect(QStringLiteral("Alpaca"), alpaca));
    // Waiting until a poll pause is pending puts the cancel in the middle of the wait, not before
    // it starts.
    ASSERT_TRUE(pumpUntil([&] { return clock->hasPendingSleep(); }));
    manager->cancelAuthorization();
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    EXPECT_THROW(outcome->get(), ServerException);
    const size_t polls = calls("oauth2_handler/oauth_get_code").size();
    clock->advance(10s);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(calls("oauth2_handler/oauth_get_code").size(), polls);
}

TEST_F(OAuthFixture, StoredTokensAreRefreshedOnlyUnderThirtySecondsLeft) {
    struct Case {
        const char* name;
        std::optional<qint64> leftMs;
        bool refreshed;
    };
    // Each case stores a token that expires 100 s ahead, or with no expiry, then moves the clock
    // so that leftMs remains. Only under 30 s is the token refreshed.
    for (const Case c : {Case{"29 s", 29'000, true}, Case{"31 s", 31'000, false}, Case{"no expiry", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        const qint64 expiry = clock->nowMs() + 100'000;
        standIn.oauth(Json{{"expirationDate", c.leftMs ? Json(expiry) : Json(nullptr)}});
        const AccessTokenResponse first = connect(QStringLiteral("Alpaca"), alpaca);
        // The step is measured from the current time, which the first connect's poll pauses have
        // already moved. For 29 s the clock lands at expiry - 29000 ms; for no expiry, value_or(0)
        // moves it to the expiry itself, and that still causes no refresh.
        clock->advance(std::chrono::milliseconds(expiry - c.leftMs.value_or(0) - clock->nowMs()));
        standIn.reset();
        const AccessTokenResponse second = connect(QStringLiteral("Alpaca"), alpaca);
        EXPECT_EQ(calls("oauth2_token_refresh").size(), c.refreshed ? 1u : 0u);
        EXPECT_EQ(second.accessToken() != first.accessToken(), c.refreshed);
        EXPECT_TRUE(calls("oauth2_handler/oauth_get_code").empty());
        if (c.refreshed) {
            const Json body = Json::parse(calls("oauth2_token_refresh")[0]["body"].get<std::string>());
            EXPECT_EQ(body, (Json{{"provider", "Alpaca"}, {"refresh_token", first.refreshToken()->toStdString()}}));
            EXPECT_EQ(storedValue("Alpaca")["_default_"]["access_token"], second.accessToken()->toStdString());
        }
        // Deleting the token makes the next case go through the browser again and store a new
        // expiry.
        run(manager->disconnect());
    }
}

TEST_F(OAuthFixture, ARefusedRequestIsSentOnceMoreWithANewTokenAndTheCallersRequestStays) {
    const AccessTokenResponse first = connect(QStringLiteral("Alpaca"), alpaca);
    standIn.reset();
    // The broker refuses the next request; the client refreshes once and sends it again with the
    // new bearer.
    standIn.oauth(Json{{"rejectNext", 1}});
    const HttpRequest request = brokerRequest();
    const HttpResponse response = run(manager->client()->send(request));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(calls("oauth2_token_refresh").size(), 1u);
    std::vector<std::string> bearers;
    for (const Json& seen : standIn.requests())
        if (text(seen["path"]).startsWith(QLatin1String("/__broker/"))) bearers.push_back(seen["headers"]["authorization"]);
    ASSERT_EQ(bearers.size(), 2u);
    EXPECT_EQ(bearers[0], "Bearer " + first.accessToken()->toStdString());
    const Json stored = storedValue("Alpaca")["_default_"];
    EXPECT_EQ(bearers[1], "Bearer " + stored["access_token"].get<std::string>());
    // Only the client's copy of the request got the token; the caller's headers are unchanged.
    EXPECT_EQ(request.headers, brokerRequest().headers);

    // A second refusal after the retry is handed back as it came.
    standIn.oauth(Json{{"rejectNext", 2}});
    EXPECT_EQ(run(manager->client()->send(brokerRequest())).statusCode, 401);
}

// Coinbase's calls go through the backend relay: the broker's 401 comes back as the broker's
// reply, so the token is refreshed and the request sent once more, through the relay again.
TEST_F(OAuthFixture, ARefusalRelayedByTheBackendRefreshesTheTokenAndRetriesOnce) {
    drive(manager->connect(QStringLiteral("Coinbase"), coinbase, true))->get();
    standIn.reset();
    standIn.oauth(Json{{"rejectNext", 1}});
    HttpRequest request;
    request.url = QUrl(coinbase.restUrl + QStringLiteral("/api/v3/brokerage/accounts"));
    const HttpResponse response = run(manager->client()->send(request));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(Json::parse(response.body.toStdString())["provider"], "Coinbase");
    EXPECT_EQ(calls("oauth2_token_refresh").size(), 1u);
    // Two relay calls: the refused one and the retry after the refresh.
    EXPECT_EQ(calls("cors_proxy").size(), 2u);

    // Refused again after the retry: the broker's 401 and its body reach the caller.
    standIn.oauth(Json{{"rejectNext", 2}});
    const HttpResponse refused = run(manager->client()->send(request));
    EXPECT_EQ(refused.statusCode, 401);
    EXPECT_EQ(Json::parse(refused.body.toStdString())["message"], "token expired");
}

TEST_F(OAuthFixture, TwoExpiringRequestsMakeOneRefresh) {
    // The first token expires after 60 s, and the refresh then hands out one that lasts an hour.
    // After 40 s, 20 s are left, which is under the 30 s threshold.
    standIn.oauth(Json{{"expirationDate", clock->nowMs() + 60'000}});
    connect(QStringLiteral("Alpaca"), alpaca);
    standIn.oauth(Json{{"expirationDate", clock->nowMs() + 3'600'000}});
    clock->advance(40s);
    standIn.reset();
    auto a = startTask(manager->client()->get(QUrl(alpaca.dataUrl + QStringLiteral("v2/account"))));
    auto b = startTask(manager->client()->get(QUrl(alpaca.dataUrl + QStringLiteral("v2/positions"))));
    // Both gets find the token near its expiry at the same time, yet only one refresh call is
    // made.
    ASSERT_TRUE(pumpUntil([&] { return a->done && b->done; }));
    EXPECT_EQ(a->get().statusCode, 200);
    EXPECT_EQ(b->get().statusCode, 200);
    EXPECT_EQ(calls("oauth2_token_refresh").size(), 1u);
}

TEST_F(OAuthFixture, TheTokenGoesOnlyToTheBrokersAddressesAndKnownMethods) {
    connect(QStringLiteral("Alpaca"), alpaca);
    standIn.reset();
    HttpRequest elsewhere = brokerRequest();
    // These three addresses differ from dataUrl in host, host name and port; each one is refused
    // before anything is sent.
    elsewhere.url = QUrl(QStringLiteral("https://example.com/v2/account"));
    HttpRequest otherHost = brokerRequest();
    otherHost.url.setHost(QStringLiteral("localhost"));
    HttpRequest otherPort = brokerRequest();
    otherPort.url.setPort(standIn.url().port() + 1);
    for (const HttpRequest& request : {elsewhere, otherHost, otherPort})
        EXPECT_THROW(run(manager->client()->send(request)), OAuth2Exception);
    HttpRequest options = brokerRequest();
    options.method = "OPTIONS";
    try {
        run(manager->client()->send(options));
        FAIL();
    } catch (const OAuth2Exception& error) {
        EXPECT_EQ(error.message(), "Unknown method OPTIONS!");
    }
    EXPECT_TRUE(standIn.requests().empty());

    // Without the loopback test setting, plain http carries no token anywhere.
    BrokersOAuth2Client strict(std::make_shared<SmartHttpClient>(QStringLiteral("x")), {}, {QUrl(alpaca.dataUrl)}, false);
    EXPECT_FALSE(strict.isAllowed(QUrl(alpaca.dataUrl + QStringLiteral("v2/account"))));
    BrokersOAuth2Client https(std::make_shared<SmartHttpClient>(QStringLiteral("x")), {},
                              {QUrl(QStringLiteral("https://api.alpaca.markets/"))}, false);
    EXPECT_TRUE(https.isAllowed(QUrl(QStringLiteral("https://api.alpaca.markets/v2/orders"))));
    // The listed https address has no port; a different port on the same host is refused.
    EXPECT_FALSE(https.isAllowed(QUrl(QStringLiteral("https://api.alpaca.markets:8443/v2/orders"))));
}

TEST_F(OAuthFixture, EachBrokerHasItsOwnRowAndAFailedWriteKeepsTheOldToken) {
    connect(QStringLiteral("Coinbase"), coinbase);
    const Json coinbaseRow = storedValue("Coinbase");
    const AccessTokenResponse alpacaToken = connect(QStringLiteral("Alpaca"), alpaca);
    // Connecting Alpaca leaves Coinbase's row untouched: each provider has a row of its own.
    EXPECT_EQ(storedValue("Coinbase"), coinbaseRow);
    EXPECT_EQ(storedRows().size(), 2u);

    // The refresh's write fails: the old token stays stored, the error names no token.
    standIn.fault(QStringLiteral("/rest/v1/brokers_tokens"), 500, Json{{"message", "disk full"}, {"code", "53100"}}, 1,
                  "POST");
    try {
        run(manager->connector().refreshToken(alpacaToken));
        FAIL();
    } catch (const ServerException& error) {
        EXPECT_EQ(error.toString(), "Error writing token: disk full, code: 53100");
    }
    EXPECT_EQ(storedValue("Alpaca")["_default_"]["access_token"], alpacaToken.accessToken()->toStdString());

    // A refused refresh deletes the stored token.
    standIn.fault(QStringLiteral("/functions/v1/oauth2_token_refresh"), 400,
                  Json{{"error", "invalid_grant"}, {"refresh_token", "leaked"}});
    try {
        run(manager->connector().refreshToken(alpacaToken));
        FAIL();
    } catch (const ServerException& error) {
        EXPECT_FALSE(error.toString().contains(QLatin1String("leaked")));
        EXPECT_TRUE(error.toString().contains(QLatin1String("invalid_grant")));
    }
    EXPECT_TRUE(storedValue("Alpaca").is_null());
    EXPECT_EQ(storedValue("Coinbase"), coinbaseRow);
}

TEST_F(OAuthFixture, DisconnectDeletesTheTokenAndRevokesItWhenTheBrokerRevokes) {
    // Alpaca revokes nothing.
    connect(QStringLiteral("Alpaca"), alpaca);
    standIn.reset();
    run(manager->disconnect());
    EXPECT_TRUE(storedValue("Alpaca").is_null());
    EXPECT_TRUE(calls("oauth2_token_revoke").empty());
    EXPECT_FALSE(manager->client()->token());
    // Disconnect writes an empty string to the vault; it does not remove the key.
    EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection)), "");

    // Coinbase revokes; a failed revocation is logged, not raised.
    const AccessTokenResponse token = connect(QStringLiteral("Coinbase"), coinbase);
    standIn.reset();
    run(manager->disconnect());
    const Json revoke = calls("oauth2_token_revoke");
    ASSERT_EQ(revoke.size(), 1u);
    // The revoke sends the access token together with the provider.
    EXPECT_EQ(Json::parse(revoke[0]["body"].get<std::string>()),
              (Json{{"token", token.accessToken()->toStdString()}, {"provider", "Coinbase"}}));
    const Json oauth = standIn.oauth();  // the loop reads into it
    for (const Json& live : oauth.at("tokens")) EXPECT_NE(live, token.accessToken()->toStdString());

    connect(QStringLiteral("Coinbase"), coinbase);
    // A revoke failure still lets the disconnect delete the row, and only a log line records it.
    standIn.fault(QStringLiteral("/functions/v1/oauth2_token_revoke"), 502, Json{{"error", "broker down"}});
    EXPECT_NO_THROW(run(manager->disconnect()));
    EXPECT_TRUE(storedValue("Coinbase").is_null());
    EXPECT_TRUE(support.logText().contains(QLatin1String("Unable to revoke the token of Coinbase")));
}

TEST_F(OAuthFixture, WithoutASessionEveryStorageCallFails) {
    run(backend.auth().signOut());
    // The user-id callback always returns no id, so every call below fails before any request is
    // made, as the check of the empty request list shows.
    TokenRemoteStorage remote({backend.rows(), [] { return std::optional<QString>(); }, clock}, QStringLiteral("oauth2"));
    const auto expectUnauthenticated = [](auto task) {
        try {
            run(std::move(task));
            FAIL();
        } catch (const TokenStorageException& error) {
            EXPECT_EQ(error.message(), "User not authenticated");
        }
    };
    standIn.reset();
    expectUnauthenticated(remote.read(QStringLiteral("Alpaca")));
    expectUnauthenticated(remote.write(QStringLiteral("Alpaca"), QStringLiteral("{}")));
    expectUnauthenticated(remote.remove(QStringLiteral("Alpaca")));
    EXPECT_TRUE(standIn.requests().empty());
    try {
        // The manager reads the signed-out session through its own currentUserId and fails with
        // the same text.
        run(manager->connect(QStringLiteral("Alpaca"), alpaca));
        FAIL();
    } catch (const ServerException& error) {
        EXPECT_EQ(error.toString(), "User not authenticated");
    }
}

TEST_F(OAuthFixture, TheReconnectProviderIsHandedOutOncePerRun) {
    run(vault.saveValue(QLatin1String(LocalVaultService::brokerConnection), QStringLiteral("Alpaca")));
    // The first call hands out the saved provider and the second returns an empty string, even
    // though the vault still holds the value.
    EXPECT_EQ(run(manager->getAutoreconnectionProvider()), "Alpaca");
    EXPECT_EQ(run(manager->getAutoreconnectionProvider()), "");
    run(manager->resetAutoreconnectionProvider());
    EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection)), "");
    run(vault.saveValue(QLatin1String(LocalVaultService::brokerConnection), QStringLiteral("Coinbase")));
    EXPECT_EQ(run(manager->getAutoreconnectionProvider()), "");
    // A value saved later is not handed out again by the same manager, but a new manager hands it
    // out.
    EXPECT_EQ(run(makeManager()->getAutoreconnectionProvider()), "Coinbase");
}

TEST_F(OAuthFixture, NoTokenCodeOrSecretReachesTheLogOrAnErrorText) {
    // With 10 s left, which is under the 30 s threshold, the following getToken() refreshes the
    // token.
    standIn.oauth(Json{{"expirationDate", clock->nowMs() + 10'000}});
    const AccessTokenResponse first = connect(QStringLiteral("Coinbase"), coinbase);
    standIn.oauth(Json{{"expirationDate", nullptr}});
    const AccessTokenResponse second = run(manager->connector().getToken());  // refreshed
    ASSERT_NE(second.accessToken(), first.accessToken());
    QStringList errors;
    // A refused code poll quoting the code, a refused exchange quoting the code.
    standIn.fault(QStringLiteral("/functions/v1/oauth2_handler/oauth_get_code"), 500, Json{{"code", "code-secret"}});
    try {
        drive(manager->connector().fetchToken())->get();
    } catch (const std::exception& error) {
        errors << QString::fromUtf8(error.what());
    }
    standIn.fault(QStringLiteral("/functions/v1/oauth2_token_revoke"), 500, Json{{"token", "x"}});
    run(manager->disconnect());

    QStringList secretsSeen{first.accessToken().value(), first.refreshToken().value(), second.accessToken().value(),
                            second.refreshToken().value(), QStringLiteral("code-secret"),
                            backend.auth().currentSession()->accessToken};
    // The codes actually exchanged are taken from the recorded request bodies and added to the
    // secrets.
    for (const Json& call : calls("oauth2_token_request"))
        secretsSeen << text(Json::parse(call["body"].get<std::string>())["code"]);
    const QString log = support.logText();
    // A non-empty list shows that the failing poll really raised an error for the checks to look
    // at.
    ASSERT_FALSE(errors.isEmpty());
    for (const QString& secret : secretsSeen) {
        EXPECT_FALSE(log.contains(secret)) << "log";
        for (const QString& error : errors) EXPECT_FALSE(error.contains(secret)) << error.toStdString();
    }
}

TEST_F(OAuthFixture, AnInvalidOrNonBearerTokenFailsTheConnect) {
    struct Case {
        Json reply;
        const char* message;
    };
    // Each reply comes back with HTTP 200. In the second case the body's http_status_code of 401
    // becomes the reported status, and the missing error fields print as null.
    const Case cases[] = {
        {Json{{"error", "access_denied"}, {"error_description", "User denied"}, {"code", "c"}},
         "Provider error 200: access_denied: User denied"},
        {Json{{"http_status_code", 401}, {"access_token", "t"}}, "Provider error 401: null: null"},
        {Json{{"access_token", "t"}, {"token_type", "mac"}}, "Only Bearer tokens are currently supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        standIn.fault(QStringLiteral("/functions/v1/oauth2_token_request"), 200, c.reply);
        try {
            connect(QStringLiteral("Alpaca"), alpaca);
            FAIL();
        } catch (const ServerException& error) {
            EXPECT_EQ(error.toString(), c.message);
        }
        // A failed connect leaves no provider in the vault, so nothing is reconnected on the next
        // run.
        EXPECT_EQ(secrets->values().value(QLatin1String(LocalVaultService::brokerConnection), "?"), "?");
    }
}
