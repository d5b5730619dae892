/*
 * Tests GA4Service, which posts analytics events to a collector over HTTP, and GA4Settings, which
 * loads the collector address and measurement id. Each service is built from GA4StandIn
 * dependencies: a local server that records requests and scripts replies, a settable clock and the
 * settings store in a temporary folder. The fixture's send runs sendEvent, pumps the event loop
 * until it ends, then returns its response or rethrows its failure. Tests cover request shape, the
 * stored user id, session parameters, status handling, secret-free logging, cancellation on
 * destruction, missing settings and protocol limits.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/http/HttpErrors.h"
#include "core/http/HttpTransport.h"
#include "services/google/GA4ServiceProxy.h"
#include "services/google/GA4Settings.h"
#include "services/settings/SettingsKeys.h"
#include "services/google/GA4StandIn.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using OJson = nlohmann::ordered_json;

namespace {

class GA4ServiceFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    GA4StandIn standIn;

    // An empty optional means the service sent nothing; a failed send throws from get instead.
    std::optional<HttpResponse> send(GA4Service& service, GA4ServiceEvents event, Json parameters = {}) {
        auto outcome = startTask(service.sendEvent(event, std::move(parameters)));
        EXPECT_TRUE(pumpUntil([&] { return outcome->done; }));
        return outcome->get();
    }
};

TEST_F(GA4ServiceFixture, PostsTheEventToCollectWithItsQueryIntactAndNoCrossOriginHeaders) {
    GA4Service service(standIn.dependencies(settings));
    Json parameters = Json::object();
    parameters["user_id"] = "local";
    parameters["user_is_registered"] = false;
    const std::optional<HttpResponse> response = send(service, GA4ServiceEvents::app_launch, parameters);
    ASSERT_TRUE(response);
    ASSERT_EQ(standIn.server.received().size(), 1);
    const ReceivedRequest& request = standIn.server.received().first();
    EXPECT_EQ(request.method, "POST");
    // The measurement id and api secret travel in the query of the collect path, which must reach
    // the server unaltered.
    EXPECT_TRUE(request.target.startsWith("/mp/collect?"));
    EXPECT_EQ(GA4StandIn::serverValue(request.target, "measurement_id"), GA4StandIn::measurementId);
    EXPECT_EQ(GA4StandIn::serverValue(request.target, "api_secret"), GA4StandIn::secret);
    EXPECT_EQ(findHttpHeader(request.headers, "Content-Type"), "application/json");
    EXPECT_EQ(findHttpHeader(request.headers, "User-Agent"), "ZentrelTrading/test (linux)");
    // No referer is configured here, so none may be sent.
    EXPECT_FALSE(findHttpHeader(request.headers, "Referer"));
    for (const HttpHeader& header : request.headers)
        EXPECT_FALSE(header.first.toLower().startsWith("access-control-")) << header.first.constData();

    const OJson body = standIn.body(0);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    // ordered_json keeps the body's key order, so the top-level order is checked as well.
    EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "user_id", "events"}));
    EXPECT_TRUE(QString::fromStdString(body["client_id"].get<std::string>())
                    .startsWith(DeviceIdProvider::platformWord() + QLatin1Char('-')));
    EXPECT_EQ(body["events"].size(), 1u);
    EXPECT_EQ(body["events"][0]["name"], "app_launch");
    // The service puts engagement_time_msec and session_id first, then the caller's parameters;
    // the first event of a run reports 0 ms.
    EXPECT_EQ(body["events"][0]["params"].dump(),
              R"({"engagement_time_msec":0,"session_id":"2023-11-14T22:13:20.000Z","user_id":"local","user_is_registered":false})");
}

TEST_F(GA4ServiceFixture, TheFirstRunStoresAUserIdBeforeItsRequestAndTheNextRunSendsIt) {
    std::optional<QString> storedAtRequest;
    // Runs when the server sees the request and captures what is stored at that moment, which
    // shows the id is written before sending.
    standIn.server.onRequest = [&](const ReceivedRequest&) {
        storedAtRequest = settings.getString(QLatin1String(SettingsKeys::ga4UserId));
    };
    {
        // The scope destroys this service before the next one is built, as between two runs.
        GA4Service firstRun(standIn.dependencies(settings));
        send(firstRun, GA4ServiceEvents::app_launch);
    }
    ASSERT_TRUE(storedAtRequest);
    // A first run generates a 36-character id.
    EXPECT_EQ(storedAtRequest->size(), 36);
    EXPECT_EQ(standIn.body(0)["user_id"], storedAtRequest->toStdString());
    GA4Service nextRun(standIn.dependencies(settings));
    send(nextRun, GA4ServiceEvents::app_launch);
    EXPECT_EQ(standIn.body(1)["user_id"], storedAtRequest->toStdString());
    // The client id is kept across runs as well.
    EXPECT_EQ(standIn.body(1)["client_id"], standIn.body(0)["client_id"]);
}

TEST_F(GA4ServiceFixture, ASetUserIdHoldsForTheRestOfTheRunAndIsNotStored) {
    GA4Service service(standIn.dependencies(settings));
    service.setUserId(QStringLiteral("user-7"));
    send(service, GA4ServiceEvents::app_user_login);
    // Signing out touches nothing of the analytics session.
    send(service, GA4ServiceEvents::app_completed);
    EXPECT_EQ(standIn.body(0)["user_id"], "user-7");
    EXPECT_EQ(standIn.body(1)["user_id"], "user-7");
    // The id given by setUserId is never written, and no generated id is stored in its place
    // either.
    EXPECT_FALSE(settings.contains(QLatin1String(SettingsKeys::ga4UserId)));
}

TEST_F(GA4ServiceFixture, EventsOfARunShareTheSessionAndACallerKeyReplacesItsValueInPlace) {
    GA4Service service(standIn.dependencies(settings));
    send(service, GA4ServiceEvents::app_launch);
    // 1.5 s later, the second event reports 1500 ms of engagement.
    standIn.clock->advance(std::chrono::milliseconds(1500));
    Json parameters = Json::object();
    parameters["method"] = "discord";
    parameters["session_id"] = "mine";
    send(service, GA4ServiceEvents::app_user_login, parameters);
    send(service, GA4ServiceEvents::app_completed);
    EXPECT_EQ(standIn.params(0).dump(), R"({"engagement_time_msec":0,"session_id":"2023-11-14T22:13:20.000Z"})");
    // The caller's session_id keeps the service's slot, second, but carries the caller's value;
    // method follows it.
    EXPECT_EQ(standIn.params(1).dump(), R"({"engagement_time_msec":1500,"session_id":"mine","method":"discord"})");
    // The override holds for that event only, and the next one is back on the run's session.
    EXPECT_EQ(standIn.params(2)["session_id"], "2023-11-14T22:13:20.000Z");
}

TEST_F(GA4ServiceFixture, Status200And204CompleteAndAnyOtherFailsWithWrongCall) {
    struct Case {
        int status;
        bool completes;
    };
    for (const Case& c : {Case{200, true}, Case{204, true}, Case{400, false}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        // A fresh service per case, with the scripted status as the server's next reply.
        GA4Service service(standIn.dependencies(settings));
        standIn.server.enqueueStatus(c.status);
        auto outcome = startTask(service.sendEvent(GA4ServiceEvents::app_launch));
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
        if (c.completes) {
            EXPECT_EQ(outcome->get()->statusCode, c.status);
            continue;
        }
        try {
            outcome->get();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            // Any status other than 200 and 204 fails with this message.
            EXPECT_STREQ(error.what(), "Wrong call to GA4");
        }
    }
}

TEST_F(GA4ServiceFixture, APostThatFailsIsLoggedWithoutItsSecret) {
    TempSupportFolder support;
    GA4Service service(standIn.dependencies(settings));
    standIn.server.enqueueStatus(400);
    // post does not wait, so the failure shows only in the log, and the test waits for that line
    // to appear.
    service.post(GA4ServiceEvents::app_launch);
    ASSERT_TRUE(pumpUntil([&] { return support.logText().contains(QLatin1String("Wrong call to GA4")); }));

    // A peer that cannot be reached: the transport's error is logged, the secret is not.
    GA4Service::Dependencies unreachable = standIn.dependencies(settings);
    // Only the address changes; the rest of the dependencies, the secret included, stay as in the
    // first service.
    unreachable.config.collectUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    GA4Service down(std::move(unreachable));
    auto outcome = startTask(down.sendEvent(GA4ServiceEvents::app_launch));
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    try {
        outcome->get();
    } catch (const std::exception& error) {
        // The marker k9 must appear in neither the exception text, the log, nor the settings file
        // on disk.
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("k9")));
    }
    EXPECT_FALSE(support.logText().contains(QStringLiteral("k9")));
    // sync writes the store out, so the file read below sees everything the service set.
    settings.sync();
    QFile file(dir.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("k9"));
}

// Sends to a collector that never answers end with the service: nothing is left waiting on the
// transport once it is gone, a posted event is dropped without a log line, and an awaited one
// fails with the cancellation.
TEST_F(GA4ServiceFixture, TheServiceEndsItsSendsInFlightWhenItGoes) {
    TempSupportFolder support;
    ScriptedReply silent;
    silent.kind = ScriptedReply::Kind::raw;
    silent.keepOpen = true;
    standIn.server.enqueue(silent);
    standIn.server.enqueue(silent);
    // The test holds its own transport, so the in-flight count can still be read after the service
    // is gone.
    auto transport = std::make_shared<HttpTransport>();
    GA4Service::Dependencies deps = standIn.dependencies(settings);
    deps.http = std::make_shared<DefaultHttpClient>(transport);
    auto service = std::make_unique<GA4Service>(std::move(deps));
    service->post(GA4ServiceEvents::app_launch);
    auto awaited = startTask(service->sendEvent(GA4ServiceEvents::app_completed));
    ASSERT_TRUE(standIn.waitForRequests(2));
    // Both the posted and the awaited request are held open by the silent replies.
    ASSERT_TRUE(pumpUntil([&] { return transport->inFlightCount() == 2; }));

    service.reset();
    // Destroying the service cancels both at once; the awaited task is already finished with
    // HttpCancelledError, without any pumping.
    EXPECT_EQ(transport->inFlightCount(), 0);
    ASSERT_TRUE(awaited->done);
    EXPECT_THROW(awaited->get(), HttpCancelledError);
    // Runs queued work, such as log writing, before checking that the posted event's cancellation
    // left no line.
    pumpPostedEvents();
    EXPECT_FALSE(support.logText().contains(QStringLiteral("cancelled"))) << support.logText().toStdString();
    standIn.server.closeOpenConnections();
}

TEST_F(GA4ServiceFixture, NothingIsSentOrStoredWhileASettingIsMissing) {
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        GA4Service::Dependencies deps = standIn.dependencies(settings);
        // Each case removes one of the three settings: the collect address, the measurement id or
        // the api secret.
        if (missing == 0) deps.config.collectUrl.reset();
        if (missing == 1) deps.config.measurementId.clear();
        if (missing == 2) standIn.apiSecret.clear();
        GA4Service service(std::move(deps));
        // A missing setting gives an empty result rather than a failure.
        EXPECT_FALSE(send(service, GA4ServiceEvents::app_launch));
    }
    EXPECT_TRUE(standIn.server.received().isEmpty());
    // Nothing is stored either, so the user id is written only when a send goes ahead.
    EXPECT_FALSE(settings.contains(QLatin1String(SettingsKeys::ga4UserId)));
}

TEST_F(GA4ServiceFixture, ParametersAreCutToTheProtocolLimitsAndARefererGoesOnlyWhenSet) {
    GA4Service::Dependencies deps = standIn.dependencies(settings);
    deps.config.referer = "https://app.example.com/";
    GA4Service service(std::move(deps));
    Json parameters = Json::object();
    // A 50-character name and a 150-character value, to be cut to 40 and 100.
    parameters[std::string(50, 'n')] = std::string(150, 't');
    for (int i = 0; i < 30; ++i) parameters["p" + std::to_string(i)] = i;
    send(service, GA4ServiceEvents::app_launch, parameters);
    const OJson params = standIn.params(0);
    // Of the 31 caller parameters plus the two the service adds, 25 are kept, and p21 is the last
    // one in.
    EXPECT_EQ(params.size(), 25u);
    EXPECT_EQ(params[std::string(40, 'n')], std::string(100, 't'));
    EXPECT_TRUE(params.contains("p21"));
    EXPECT_FALSE(params.contains("p22"));
    // With a referer configured, it is sent as a header.
    EXPECT_EQ(findHttpHeader(standIn.server.received().first().headers, "Referer"), "https://app.example.com/");
}

TEST(GA4SettingsTest, TheAddressDefaultsToThePublishedHostAndTheIdIsEmpty) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    GA4Settings loaded = GA4Settings::load(settings);
    // With nothing stored, the address is the public collector host and the measurement id is
    // empty.
    EXPECT_EQ(loaded.collectUrl, QUrl(QStringLiteral("https://www.google-analytics.com")));
    EXPECT_TRUE(loaded.measurementId.isEmpty());
    settings.setString(QLatin1String(GA4Settings::collectUrlKey), QStringLiteral("ftp://x"));
    // An ftp address loads as no address at all, which, like the missing-setting cases, leaves
    // nothing to send to.
    EXPECT_FALSE(GA4Settings::load(settings).collectUrl);
}

}  // namespace

namespace {

TEST_F(GA4ServiceFixture, EveryBodyPassesTheProtocolsSchemaAndTheSchemaCatchesABrokenLimit) {
    GA4Service service(standIn.dependencies(settings));
    Json launch = Json::object();
    launch["user_id"] = "local";
    launch["user_is_registered"] = false;
    launch["device_os"] = "Linux";
    send(service, GA4ServiceEvents::app_launch, launch);
    Json completed = Json::object();
    completed["user_engagement_duration"] = "0:01:00.000000";
    // Thirty parameters with 45- or 46-character names and 120-character values, so the body
    // passes only if the service applies its cuts.
    for (int i = 0; i < 30; ++i)
        completed["page_duration_" + std::string(30, static_cast<char>('a' + i % 26)) + std::to_string(i)] =
            std::string(120, 'x');
    send(service, GA4ServiceEvents::app_completed, completed);
    send(service, GA4ServiceEvents::app_user_reset_password);
    ASSERT_EQ(standIn.server.received().size(), 3);
    for (const ReceivedRequest& request : standIn.server.received())
        EXPECT_EQ(GA4StandIn::schemaErrors(request.body, dir.path()), QString()) << request.body.constData();

    // The same check refuses a text over 100 characters and a name over 40.
    OJson broken = standIn.body(0);
    // A 101-character value, one past the text limit.
    broken["events"][0]["params"]["device_os"] = std::string(101, 'x');
    EXPECT_NE(GA4StandIn::schemaErrors(QByteArray::fromStdString(broken.dump()), dir.path()), QString());
    broken = standIn.body(0);
    // A 41-character event name, one past the name limit.
    broken["events"][0]["name"] = std::string(41, 'a');
    EXPECT_NE(GA4StandIn::schemaErrors(QByteArray::fromStdString(broken.dump()), dir.path()), QString());
}

}  // namespace
