#include "services/data_analysis/EpochMsCache.h"
#include "support/ScopedLocalZone.h"

#include <gtest/gtest.h>

using namespace zt;

// Every 7 minutes over the days around daylight-saving changes (an hour in Paris, half an hour
// at Lord Howe, at midnight in São Paulo), date-times made from epoch milliseconds and from local
// fields convert as QDateTime converts them, and so do UTC and offset date-times.
TEST(EpochMsCacheTest, ConvertsAsQDateTimeAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* day;
    };
    const Case cases[] = {
        {"Europe/Paris", "2024-03-31"},      {"Europe/Paris", "2024-10-27"},
        {"Australia/Lord_Howe", "2024-04-07"}, {"Australia/Lord_Howe", "2024-10-06"},
        {"America/Sao_Paulo", "2018-11-04"},   {"America/Sao_Paulo", "2019-02-17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day);
        zt::test::ScopedLocalZone zone(c.zone);
        EpochMsCache cache;
        const QDate day = QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate);
        const qint64 start = QDateTime(day.addDays(-1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        int checked = 0;
        for (qint64 ms = start; ms < start + 3 * 86'400'000LL; ms += 7 * 60'000 + 13) {
            const QDateTime fromEpoch = QDateTime::fromMSecsSinceEpoch(ms);
            ASSERT_EQ(cache.toMs(fromEpoch), ms) << fromEpoch.toString(Qt::ISODateWithMs).toStdString();
            const QDateTime fromFields(fromEpoch.date(), fromEpoch.time(), Qt::LocalTime);
            ASSERT_EQ(cache.toMs(fromFields), fromFields.toMSecsSinceEpoch())
                << fromFields.toString(Qt::ISODateWithMs).toStdString();
            ASSERT_EQ(cache.toMs(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)), ms);
            ASSERT_EQ(cache.toMs(QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, 5400)), ms);
            ++checked;
        }
        EXPECT_GT(checked, 600);
        // Each day's first instant: its midnight, or the end of the gap that skips it.
        for (int d = -2; d <= 2; ++d)
            EXPECT_EQ(cache.startOfLocalDayMs(day.addDays(d)), day.addDays(d).startOfDay(Qt::LocalTime).toMSecsSinceEpoch())
                << d;
    }
}

// Local date-times far from today (before time zones, past 2038, before year 1) convert as
// QDateTime converts them too.
TEST(EpochMsCacheTest, ConvertsDistantLocalDatesAsQDateTime) {
    const QDate days[] = {QDate(-4000, 3, 1), QDate(1, 1, 1),     QDate(1800, 6, 1), QDate(1900, 1, 1),
                          QDate(1969, 12, 31), QDate(2038, 1, 19), QDate(2100, 7, 1),  QDate(9999, 12, 31)};
    for (const char* name : {"Europe/Paris", "America/Sao_Paulo", "Asia/Kolkata"}) {
        zt::test::ScopedLocalZone zone(name);
        EpochMsCache cache;
        for (const QDate& day : days)
            for (const QTime& time : {QTime(0, 0), QTime(12, 34, 56, 789), QTime(23, 59, 59, 999)}) {
                const QDateTime local(day, time, Qt::LocalTime);
                EXPECT_EQ(cache.toMs(local), local.toMSecsSinceEpoch())
                    << name << " " << local.toString(Qt::ISODateWithMs).toStdString();
            }
    }
}
