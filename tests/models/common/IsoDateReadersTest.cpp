/*
 * Checks that each ISO-date reader in the model, from the JSON helper to the journal section and
 * the auth user's identities, drops the digits past milliseconds instead of rounding them. A
 * temporary support folder catches the log, which must still be empty at the end.
 */
#include <gtest/gtest.h>

#include "core/json/JsonRead.h"
#include "models/account/AuthUser.h"
#include "models/user_context/JournalSectionContext.h"
#include "support/TestSupport.h"

namespace zt {
namespace {

// Each reader of ISO texts in the model, given the last moment of a day with microseconds.
TEST(IsoDateReaders, SixFractionDigitsStayOnTheirDay) {
    test::TempSupportFolder home;
    const std::string lastMoment = "2024-05-10T23:59:59.999999Z";
    // 999999 microseconds must become 999 ms; rounding up would land on 2024-05-11 00:00.
    const QDateTime expected(QDate(2024, 5, 10), QTime(23, 59, 59, 999), Qt::UTC);

    EXPECT_EQ(JsonRead::parseIso(lastMoment), expected);
    // With no zone and a space as separator, the text reads as local time.
    EXPECT_EQ(JsonRead::parseIso("2024-05-10 23:59:59.999999"),
              QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59, 999), Qt::LocalTime));
    // A signed six-digit year; its 999 microseconds truncate to 0 ms, not round up to 1 ms.
    EXPECT_EQ(JsonRead::parseIso("+275760-09-13T00:00:00.000999Z"),
              QDateTime(QDate(275760, 9, 13), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(JsonRead::requireDateTime(Json{{"d", lastMoment}}, "d"), expected);

    JournalSectionContext journal;
    Json section = journal.toJson();
    section["from"] = "2024-05-10T00:00:00.000000Z";
    section["to"] = lastMoment;
    auto read = JournalSectionContext::fromJson(section, {});
    EXPECT_EQ(read->to.value(), expected);

    const AuthUser user = AuthUser::fromJson(
        Json{{"id", "u"}, {"identities", Json::array({Json{{"provider", "email"}, {"updated_at", "2024-05-10T23:59:59.999999+00:00"}}})}});
    ASSERT_EQ(user.identities().size(), 1);
    EXPECT_EQ(user.identities()[0].updatedAt, expected);
    EXPECT_EQ(home.logText(), QString());
}

}  // namespace
}  // namespace zt
