/*
 * Tests ExperienceService, which turns application moments (launch, login, registration, sections
 * entered, broker sessions, exit) into analytics events sent through a GA4Service. The fixture
 * connects both to a local collector and a settable clock from GA4StandIn. Durations are therefore
 * produced by advancing that clock, not by waiting. Each coroutine under test is started and the
 * event loop pumped until it finishes. The recorded requests are then read back by index, in the
 * order they were sent.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "services/experience/ExperienceService.h"
#include "services/google/GA4StandIn.h"

using namespace zt;
using namespace zt::test;
using OJson = nlohmann::ordered_json;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

class ExperienceServiceFixture : public ::testing::Test {
protected:
    // Fields initialize in declaration order: the settings file lives in dir, analytics needs
    // settings, and experience needs analytics, so this order must be kept.
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    GA4StandIn standIn;
    GA4Service analytics{standIn.dependencies(settings)};
    ExperienceService::UserInfo user{std::nullopt, QStringLiteral("EUR"), QStringLiteral("fr")};
    // The user lambda reads the field on every call, so a test can change user before calling into
    // the service.
    ExperienceService experience{{analytics, standIn.clock, [this] { return user; }, {}}};

    void run(QCoro::Task<void> task) {
        auto outcome = startTask(std::move(task));
        ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
        // get rethrows a failure of the task, which the EXPECT_THROW checks below rely on.
        outcome->get();
    }
    // The event's parameters after the two of every event.
    OJson eventParams(qsizetype index) {
        EXPECT_TRUE(standIn.waitForRequests(index + 1));
        OJson params = standIn.params(index);
        params.erase("engagement_time_msec");
        params.erase("session_id");
        return params;
    }
    std::string eventName(qsizetype index) {
        // Returns a readable placeholder instead of indexing a request that never arrived.
        if (!standIn.waitForRequests(index + 1)) return "(none)";
        return standIn.body(index)["events"][0]["name"];
    }
};

TEST_F(ExperienceServiceFixture, TheLaunchOfASignedOutUserSendsLocalAndTheDeviceGroupOnly) {
    run(experience.onAppStart());
    const OJson params = eventParams(0);
    EXPECT_EQ(eventName(0), "app_launch");
    std::vector<std::string> keys;
    for (const auto& [key, value] : params.items()) keys.push_back(key);
    // The ordered JSON keeps the body's key order, so this also checks the order the parameters
    // are sent in.
    EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "user_is_registered", "currency", "locale", "device_os",
                                              "device_product_name", "device_major_version"}));
    // A signed-out user has no id and is reported as local and unregistered.
    EXPECT_EQ(params["user_id"], "local");
    EXPECT_EQ(params["user_is_registered"], false);
    EXPECT_EQ(params["currency"], "EUR");
    EXPECT_EQ(params["locale"], "fr");
    EXPECT_EQ(params["device_os"], "Linux");
}

TEST_F(ExperienceServiceFixture, ALoginCarriesItsMethodAndAResetIsSentAfterAFailedRequestToo) {
    user.userId = QStringLiteral("u-1");
    run(experience.onUserLogin(QStringLiteral("discord")));
    EXPECT_EQ(eventName(0), "app_user_login");
    EXPECT_EQ(eventParams(0)["user_id"], "u-1");
    EXPECT_EQ(eventParams(0)["method"], "discord");
    // The reset page reports once its request has completed, whatever its outcome.
    run(experience.onUserResetPassword());
    EXPECT_EQ(eventName(1), "app_user_reset_password");
    // Once the two common parameters are removed, the reset event carries nothing.
    EXPECT_EQ(eventParams(1), OJson::object());
}

TEST_F(ExperienceServiceFixture, TheExitMeasuresFromARegistrationAndTimesEachSectionInFirstVisitOrder) {
    const QString charting = QStringLiteral("3f2b1c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");
    const QString journal = QStringLiteral("journal");
    run(experience.onAppStart());
    // This hour is not counted: the engagement below is measured from onUserRegistration.
    standIn.clock->advance(minutes(60));
    run(experience.onUserRegistration());
    experience.onEnterSection(charting);
    standIn.clock->advance(seconds(20));
    experience.onEnterSection(journal);
    standIn.clock->advance(seconds(10));
    experience.onEnterSection(charting);
    // Entering the section that is already current adds no second visit and no time.
    experience.onEnterSection(charting);
    standIn.clock->advance(seconds(30));
    run(experience.onApplicationExit());
    EXPECT_EQ(experience.visitedSections().size(), 2u);
    EXPECT_EQ(eventName(2), "app_completed");
    // Charting gets 20 s plus 30 s, journal 10 s, and the engagement 60 s in all; the section key
    // loses its dashes and is cut so the whole name is 40 characters, 14 of prefix plus 26 of the
    // id.
    EXPECT_EQ(eventParams(2).dump(),
              R"({"user_engagement_duration":"0:01:00.000000","page_duration_3f2b1c4d5e6f4a7b8c9d0e1f2a":"0:00:50.000000",)"
              R"("page_duration_journal":"0:00:10.000000"})");
}

TEST_F(ExperienceServiceFixture, AnExitWithoutSectionsSendsTheEngagementAloneAndTheFirst22Sections) {
    run(experience.onAppStart());
    standIn.clock->advance(milliseconds(90'250));
    run(experience.onApplicationExit());
    // 90250 ms prints as 0:01:30.250000, and with no section entered only the engagement is sent.
    EXPECT_EQ(eventParams(1).dump(), R"({"user_engagement_duration":"0:01:30.250000"})");

    for (int i = 0; i < 30; ++i) experience.onEnterSection(QStringLiteral("s%1").arg(i));
    run(experience.onApplicationExit());
    const OJson params = standIn.params(2);
    // 25 is the cap, made of the two common parameters, the engagement and the first 22 sections,
    // s0 to s21.
    EXPECT_EQ(params.size(), 25u);
    EXPECT_TRUE(params.contains("page_duration_s21"));
    EXPECT_FALSE(params.contains("page_duration_s22"));
}

TEST_F(ExperienceServiceFixture, ABrokerSessionIsMeasuredFromItsConnection) {
    // Disconnecting without a connection and exiting before the app started both throw; the single
    // request counted below shows neither sent anything.
    EXPECT_THROW(run(experience.onBrokerDisconnected(QStringLiteral("Binance"))), std::runtime_error);
    EXPECT_THROW(run(experience.onApplicationExit()), std::runtime_error);
    run(experience.onBrokerConnected());
    standIn.clock->advance(minutes(1));
    run(experience.onBrokerDisconnected(QStringLiteral("Binance")));
    EXPECT_EQ(eventName(0), "app_broker_engagement");
    EXPECT_EQ(eventParams(0).dump(), R"({"broker_id":"Binance","broker_engagement_duration":"0:01:00.000000"})");
    EXPECT_EQ(standIn.server.received().size(), 1);
}

TEST_F(ExperienceServiceFixture, WithTheCollectorDownCallsCompleteAndTheExitWaitsAtMostTwoSeconds) {
    // A collector that takes the request and never answers.
    ScriptedReply silent;
    silent.kind = ScriptedReply::Kind::raw;
    silent.body = QByteArray();
    silent.keepOpen = true;
    for (int i = 0; i < 3; ++i) standIn.server.enqueue(silent);
    run(experience.onAppStart());
    run(experience.onBrokerConnected());
    // onBrokerConnected sends nothing itself, so these three calls produce two requests.
    run(experience.onBrokerDisconnected(QStringLiteral("Kraken")));
    ASSERT_TRUE(standIn.waitForRequests(2));

    auto exit = startTask(experience.onApplicationExit());
    ASSERT_TRUE(standIn.waitForRequests(3));
    // One millisecond short of two seconds, the exit is still waiting on its unanswered request.
    standIn.clock->advance(milliseconds(1999));
    pumpUntil([] { return false; }, 50);
    EXPECT_FALSE(exit->done);
    standIn.clock->advance(milliseconds(1));
    ASSERT_TRUE(pumpUntil([&] { return exit->done; }));
    // Reaching two seconds ends the exit without an error even though no reply came.
    EXPECT_FALSE(exit->error);
    // Closes the connections the silent replies kept open.
    standIn.server.closeOpenConnections();
}

TEST(ExperienceDurationTextTest, HoursMinutesSecondsAndMicroseconds) {
    struct Case {
        qint64 micros;
        const char* text;
    };
    // Hours do not wrap at 24, so 125 hours print as 125; the part below a second fills six
    // digits, 250 microseconds giving .000250.
    for (const Case& c : {Case{0, "0:00:00.000000"}, Case{(2 * 3600 + 5 * 60 + 9) * 1'000'000LL + 250, "2:05:09.000250"},
                          Case{60'000'000, "0:01:00.000000"}, Case{125LL * 3600 * 1'000'000, "125:00:00.000000"}})
        EXPECT_EQ(ExperienceService::durationText(c.micros), QLatin1String(c.text));
}

}  // namespace
