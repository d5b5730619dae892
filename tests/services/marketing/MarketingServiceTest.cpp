/*
 * Tests MarketingService, its impression history and its scheduler against a settings file in a
 * temporary folder. The runAt helper simulates one start of the application: a new service with
 * its own clock adds the registration campaign, loads the history, starts scheduling and counts
 * show events. Because the settings file outlives each run, successive runAt calls build up the
 * same impression history, which is what lets the tests check daily and weekly caps, weekly
 * pruning and the discarding of history that does not parse. The other tests use the history and
 * scheduler directly to pin eligibility windows, ordering, actions and the default campaign's
 * settings.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "services/marketing/MarketingService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;

namespace {

// Monday 14 December 2026, local time.
QDateTime marketingDay(int dayOfWeek, int hour, int minute = 0) {
    // Day 13 plus dayOfWeek, so 1 is the Monday named above and 3 gives Wednesday 16 December.
    return QDateTime(QDate(2026, 12, 13 + dayOfWeek), QTime(hour, minute));
}

class MarketingServiceFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    // Replaced on every runAt, so each simulated start has its own current time.
    std::shared_ptr<FakeClock> clock;

    // One run of the application at that time: made, loaded, scheduled. Whether it showed the
    // registration campaign.
    bool runAt(const QDateTime& at, bool signedIn = false) {
        // Each run starts at the given instant with a new clock and a new service, as if the
        // application had been restarted.
        clock = std::make_shared<FakeClock>(at.toMSecsSinceEpoch());
        // The third member answers whether the user is signed in; no action opener is needed here.
        MarketingService service({settings, clock, [signedIn] { return signedIn; }, {}});
        // Made at start-up, a moment before the scheduling after the first frame.
        service.addCampaign(MarketingDefaultCampaigns::createDefaultRegistrationCampaign(clock->now().addMSecs(-500)));
        // The history must be loaded before scheduling, so the load is pumped to completion first.
        auto load = startTask(service.load());
        EXPECT_TRUE(pumpUntil([&] { return load->done; }));
        int shown = 0;
        auto subscription = service.events().listen([&](const MarketingCampaignEvent& event) {
            EXPECT_EQ(event.campaign->id(), QLatin1String("app-marketing-register-sidebar"));
            EXPECT_EQ(event.action, QLatin1String("show"));
            ++shown;
        });
        service.startScheduling();
        // The wait result is ignored because a run that shows nothing is expected in some tests;
        // it simply ends at the limit.
        pumpUntil([&] { return shown > 0; }, 200);
        // Exactly one show event counts as shown; a second would also fail the test.
        return shown == 1;
    }
    nlohmann::ordered_json stored() const {
        // An absent key parses as null. The ordered type keeps key order, so dump() can be
        // compared as a string.
        return nlohmann::ordered_json::parse(
            settings.getString(QLatin1String(SettingsKeys::campaignHistory)).value_or(QStringLiteral("null")).toStdString());
    }
    void store(const char* json) { settings.setString(QLatin1String(SettingsKeys::campaignHistory), QLatin1String(json)); }
};

TEST_F(MarketingServiceFixture, AFirstStartSignedOutShowsTheRegistrationCampaignAndRecordsIt) {
    EXPECT_TRUE(runAt(marketingDay(3, 10, 30)));
    // The impression is stored in local time with milliseconds and no zone suffix.
    EXPECT_EQ(stored().dump(), R"({"app-marketing-register-sidebar":["2026-12-16T10:30:00.000"]})");
}

TEST_F(MarketingServiceFixture, ASignedInStartShowsNothingAndRecordsNothing) {
    EXPECT_FALSE(runAt(marketingDay(3, 10), true));
    // A signed-in start does not even create the history key.
    EXPECT_FALSE(settings.contains(QLatin1String(SettingsKeys::campaignHistory)));
}

TEST_F(MarketingServiceFixture, TheDailyAndWeeklyCapsHold) {
    EXPECT_TRUE(runAt(marketingDay(1, 9)));
    EXPECT_TRUE(runAt(marketingDay(1, 10)));
    // The default campaign's daily cap is 2, so the third start on Monday is refused.
    EXPECT_FALSE(runAt(marketingDay(1, 11)));  // third start of the day

    // This replaces the whole history, including Monday's two impressions, with three at noon from
    // Monday to Wednesday.
    store(R"({"app-marketing-register-sidebar":["2026-12-14T12:00:00.000","2026-12-15T12:00:00.000","2026-12-16T12:00:00.000"]})");
    // The week starts on Monday at 09:00, so Monday's noon counts: three stored, below the cap of
    // 4, so the campaign shows and a fourth is added.
    EXPECT_TRUE(runAt(marketingDay(4, 9)));   // Thursday: three this week
    // With the week starting on Monday at 08:00, all four impressions count, which reaches the
    // cap.
    EXPECT_FALSE(runAt(marketingDay(5, 8)));  // Friday: four this week
}

TEST_F(MarketingServiceFixture, TheWeekStartsOnMondayAtNowsTimeOfDay) {
    struct Case {
        const char* impression;
        int counted;
    };
    // Now is Wednesday 10:00. Monday 09:00 and Sunday 23:00 fall before the week's start on Monday
    // at 10:00, Monday 11:00 and Thursday 09:59 are counted, and Thursday 10:00, a full day after
    // now, is not.
    for (const Case& c : {Case{"2026-12-14T09:00:00.000", 0}, Case{"2026-12-14T11:00:00.000", 1},
                          Case{"2026-12-13T23:00:00.000", 0}, Case{"2026-12-17T09:59:00.000", 1},
                          Case{"2026-12-17T10:00:00.000", 0}}) {
        SCOPED_TRACE(c.impression);
        store((std::string(R"({"a":[")") + c.impression + R"("]})").c_str());
        MarketingCampaignHistory history(settings,
                                         std::make_shared<FakeClock>(marketingDay(3, 10).toMSecsSinceEpoch()));
        // The history is reloaded for each case because store() rewrote the settings.
        history.loadHistory();
        EXPECT_EQ(history.getImpressionsThisWeek(QStringLiteral("a")), c.counted);
        // An id with no entry counts as zero.
        EXPECT_EQ(history.getImpressionsThisWeek(QStringLiteral("absent")), 0);
    }
}

TEST_F(MarketingServiceFixture, ANextStartDropsCampaignsWhoseImpressionsAreAllOverAWeekOld) {
    // old has only impressions from more than a week before Wednesday, mixed has one recent entry,
    // and empty has none.
    store(R"({"old":["2026-12-08T10:00:00.000"],"mixed":["2026-12-08T10:00:00.000","2026-12-14T10:00:00.000"],"empty":[]})");
    EXPECT_TRUE(runAt(marketingDay(3, 10)));
    // old and empty are dropped, mixed keeps both entries including the stale one, and the new
    // impression is added under a key appended last.
    EXPECT_EQ(stored().dump(),
              R"({"mixed":["2026-12-08T10:00:00.000","2026-12-14T10:00:00.000"],)"
              R"("app-marketing-register-sidebar":["2026-12-16T10:00:00.000"]})");
}

TEST_F(MarketingServiceFixture, AHistoryThatDoesNotReadIsDiscardedWithALogLine) {
    // Opens a support folder whose log the assertion after the loop reads.
    TempSupportFolder support;
    // Not JSON, a top-level array, a value that is not a list, and a date that does not parse are
    // all rejected.
    for (const char* bad : {"not json", "[1,2]", R"({"a":"2026-12-14"})", R"({"a":["someday"]})"}) {
        SCOPED_TRACE(bad);
        store(bad);
        EXPECT_TRUE(runAt(marketingDay(3, 10)));
        // The bad history is replaced by just this run's impression, so the next case starts from
        // a clean history.
        EXPECT_EQ(stored().dump(), R"({"app-marketing-register-sidebar":["2026-12-16T10:00:00.000"]})");
    }
    EXPECT_TRUE(support.logText().contains(QLatin1String("The campaign history does not read")));
}

TEST_F(MarketingServiceFixture, ACampaignOutsideItsWindowOrDatesIsNeverEligible) {
    const QDateTime now = marketingDay(3, 10);
    auto history = MarketingCampaignHistory(settings, std::make_shared<FakeClock>(now.toMSecsSinceEpoch()));
    UserPersona persona;
    // After this the persona carries the plan:none tag the criteria below require, since the open
    // case is eligible.
    PersonaAnalyzer::analyze(persona, false);
    struct Case {
        const char* name;
        QDateTime windowStart, windowEnd, start, end;
        bool eligible;
    };
    const QDateTime before = now.addDays(-1), after = now.addDays(1);
    // The targeting window includes both of its ends, while the campaign's own dates exclude both:
    // a campaign ending or starting exactly now is not eligible.
    for (const Case& c : {Case{"open", before, after, before, after, true},
                          Case{"window bounds included", now, now, before, after, true},
                          Case{"window ended", before.addDays(-1), before, before, after, false},
                          Case{"window ahead", after, after.addDays(1), before, after, false},
                          Case{"campaign ended", before, after, before, now, false},
                          Case{"campaign ahead", before, after, now, after, false}}) {
        SCOPED_TRACE(c.name);
        // Fields in order: window start and end, required tags, daily cap, weekly cap.
        TargetingCriteria criteria{c.windowStart, c.windowEnd, {QStringLiteral("plan:none")}, 2, 4};
        MarketingScheduler scheduler;
        scheduler.scheduleCampaigns({std::make_shared<MarketingWPCampaign>("x", criteria, c.start, c.end, "x")},
                                    persona, history, now);
        EXPECT_EQ(scheduler.getNextEligibleCampaign() != nullptr, c.eligible);
    }
}

TEST_F(MarketingServiceFixture, TheSchedulerPutsTheEarliestStartFirstAndKeepsListOrderOnTies) {
    const QDateTime now = marketingDay(3, 10);
    MarketingCampaignHistory history(settings, std::make_shared<FakeClock>(now.toMSecsSinceEpoch()));
    UserPersona persona;
    // No required tags, so the persona that was never analysed still matches.
    TargetingCriteria open{now.addDays(-9), now.addDays(9), {}, 2, 4};
    auto make = [&](const char* id, int startDays) {
        return std::make_shared<MarketingWPCampaign>(id, open, now.addDays(startDays), now.addDays(5), id);
    };
    MarketingScheduler scheduler;
    // a starts three days ago, while b and c tie at one day, so b stays ahead of c as it does in
    // the input list.
    scheduler.scheduleCampaigns({make("b", -1), make("a", -3), make("c", -1)}, persona, history, now);
    QStringList order;
    for (const auto& campaign : scheduler.eligible()) order << campaign->id();
    EXPECT_EQ(order, (QStringList{"a", "b", "c"}));
}

TEST_F(MarketingServiceFixture, CtaRegisterOpensTheSignInPageAndAnUnknownActionOnlyWritesALine) {
    QObject context;
    std::vector<std::pair<QObject*, QString>> opened;
    // No signed-in function is given; the fourth member receives the context and the route each
    // time a page is opened.
    MarketingService service({settings, std::make_shared<FakeClock>(), {},
                              [&](QObject* from, const QString& route) { opened.emplace_back(from, route); }});
    // The plan parameter does not change the route.
    service.executeAction(QStringLiteral("cta_register"), &context, {{QStringLiteral("plan"), QStringLiteral("pro")}});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().first, &context);
    EXPECT_EQ(opened.front().second, QLatin1String("/account/login"));

    testing::internal::CaptureStdout();
    service.executeAction(QStringLiteral("cta_subscribe"), &context, {});
    // An unknown action prints this line to standard output and opens no page.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "⚠️ Aucune action définie pour : cta_subscribe\n");
    EXPECT_EQ(opened.size(), 1u);
}

TEST(MarketingDefaultCampaignsTest, TheRegistrationCampaignRunsThirtyDaysForSignedOutUsers) {
    const QDateTime now = marketingDay(3, 10);
    const auto campaign = MarketingDefaultCampaigns::createDefaultRegistrationCampaign(now);
    EXPECT_EQ(campaign->id(), QLatin1String("app-marketing-register-sidebar"));
    EXPECT_EQ(campaign->slug(), QLatin1String("app-marketing-register-sidebar"));
    // Both the campaign's end and its targeting window end 30 days after the time passed in.
    EXPECT_EQ(campaign->end(), now.addDays(30));
    EXPECT_EQ(campaign->criteria().windowEnd, now.addDays(30));
    EXPECT_EQ(campaign->criteria().requiredTags, QStringList{"plan:none"});
    EXPECT_EQ(campaign->criteria().dailyCap, 2);
    EXPECT_EQ(campaign->criteria().weeklyCap, 4);
}

}  // namespace
