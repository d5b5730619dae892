/*
 * Checks DateTimeHelper's calendar arithmetic against fixed tables: the first and last millisecond
 * of each unit around a date, adding whole units with month-end clipping, and zero-based day, week
 * and quarter indexes. It also checks local times across daylight-saving changes, refusal of
 * unknown units, epoch seconds and their range, RFC 3339 text with the true offset, and ISO texts
 * whose fraction has more than three digits. Most dates are built by utc() and compared as field
 * text through iso(), so a result in the wrong time spec or off by a millisecond shows in the
 * failure message.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/collection/CollectionErrors.h"
#include "core/formatters/DateTimeHelper.h"
#include "core/math/BigFloat.h"
#include "support/ScopedLocalZone.h"

using namespace zt;

namespace {

// The text has no offset, so it is read as local time; setTimeSpec then keeps the same date and
// time fields and marks them UTC, so the result does not depend on the machine's zone.
QDateTime utc(const char* text) {
    QDateTime d = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    d.setTimeSpec(Qt::UTC);
    return d;
}

// Formats the fields in the date-time's own spec, with no zone and always three millisecond
// digits, so the tables can compare plain strings.
QString iso(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

// The expected values of these tables came from Python's datetime and calendar modules, not
// from this code. Python's last moment of a unit ends in .999999; date-times here carry
// milliseconds, so they end in .999.
struct BeginEndCase {
    const char* date;
    DateTimeUnit unit;
    const char* begin;
    // The last millisecond of the unit, inclusive.
    const char* end;
};
// Weeks run Monday to Sunday: Sunday 2024-03-10 lies in 03-04..03-10, and the week of 2025-01-01
// starts in 2024. Quarters are three-month blocks from January, and 1900, not a leap year, ends
// February on the 28th.
const BeginEndCase kBeginEnd[] = {
    {"2024-03-10T14:37:25.123", DateTimeUnit::minute, "2024-03-10T14:37:00.000", "2024-03-10T14:37:59.999"},
    {"2024-03-10T14:37:25.123", DateTimeUnit::hour, "2024-03-10T14:00:00.000", "2024-03-10T14:59:59.999"},
    {"2024-03-10T14:37:25.123", DateTimeUnit::day, "2024-03-10T00:00:00.000", "2024-03-10T23:59:59.999"},
    {"2024-03-10T14:37:25.123", DateTimeUnit::week, "2024-03-04T00:00:00.000", "2024-03-10T23:59:59.999"},
    {"2024-03-10T14:37:25.123", DateTimeUnit::month, "2024-03-01T00:00:00.000", "2024-03-31T23:59:59.999"},
    {"2024-03-10T14:37:25.123", DateTimeUnit::quarter, "2024-01-01T00:00:00.000", "2024-03-31T23:59:59.999"},
    {"2024-03-10T14:37:25.123", DateTimeUnit::year, "2024-01-01T00:00:00.000", "2024-12-31T23:59:59.999"},
    {"2024-02-29T23:59:59.999", DateTimeUnit::minute, "2024-02-29T23:59:00.000", "2024-02-29T23:59:59.999"},
    {"2024-02-29T23:59:59.999", DateTimeUnit::hour, "2024-02-29T23:00:00.000", "2024-02-29T23:59:59.999"},
    {"2024-02-29T23:59:59.999", DateTimeUnit::day, "2024-02-29T00:00:00.000", "2024-02-29T23:59:59.999"},
    {"2024-02-29T23:59:59.999", DateTimeUnit::week, "2024-02-26T00:00:00.000", "2024-03-03T23:59:59.999"},
    {"2024-02-29T23:59:59.999", DateTimeUnit::month, "2024-02-01T00:00:00.000", "2024-02-29T23:59:59.999"},
    {"2024-02-29T23:59:59.999", DateTimeUnit::quarter, "2024-01-01T00:00:00.000", "2024-03-31T23:59:59.999"},
    {"2024-02-29T23:59:59.999", DateTimeUnit::year, "2024-01-01T00:00:00.000", "2024-12-31T23:59:59.999"},
    {"2025-01-01T00:00:00.000", DateTimeUnit::minute, "2025-01-01T00:00:00.000", "2025-01-01T00:00:59.999"},
    {"2025-01-01T00:00:00.000", DateTimeUnit::hour, "2025-01-01T00:00:00.000", "2025-01-01T00:59:59.999"},
    {"2025-01-01T00:00:00.000", DateTimeUnit::day, "2025-01-01T00:00:00.000", "2025-01-01T23:59:59.999"},
    {"2025-01-01T00:00:00.000", DateTimeUnit::week, "2024-12-30T00:00:00.000", "2025-01-05T23:59:59.999"},
    {"2025-01-01T00:00:00.000", DateTimeUnit::month, "2025-01-01T00:00:00.000", "2025-01-31T23:59:59.999"},
    {"2025-01-01T00:00:00.000", DateTimeUnit::quarter, "2025-01-01T00:00:00.000", "2025-03-31T23:59:59.999"},
    {"2025-01-01T00:00:00.000", DateTimeUnit::year, "2025-01-01T00:00:00.000", "2025-12-31T23:59:59.999"},
    {"2023-12-31T12:00:00.000", DateTimeUnit::minute, "2023-12-31T12:00:00.000", "2023-12-31T12:00:59.999"},
    {"2023-12-31T12:00:00.000", DateTimeUnit::hour, "2023-12-31T12:00:00.000", "2023-12-31T12:59:59.999"},
    {"2023-12-31T12:00:00.000", DateTimeUnit::day, "2023-12-31T00:00:00.000", "2023-12-31T23:59:59.999"},
    {"2023-12-31T12:00:00.000", DateTimeUnit::week, "2023-12-25T00:00:00.000", "2023-12-31T23:59:59.999"},
    {"2023-12-31T12:00:00.000", DateTimeUnit::month, "2023-12-01T00:00:00.000", "2023-12-31T23:59:59.999"},
    {"2023-12-31T12:00:00.000", DateTimeUnit::quarter, "2023-10-01T00:00:00.000", "2023-12-31T23:59:59.999"},
    {"2023-12-31T12:00:00.000", DateTimeUnit::year, "2023-01-01T00:00:00.000", "2023-12-31T23:59:59.999"},
    {"1900-02-14T06:05:04.000", DateTimeUnit::minute, "1900-02-14T06:05:00.000", "1900-02-14T06:05:59.999"},
    {"1900-02-14T06:05:04.000", DateTimeUnit::hour, "1900-02-14T06:00:00.000", "1900-02-14T06:59:59.999"},
    {"1900-02-14T06:05:04.000", DateTimeUnit::day, "1900-02-14T00:00:00.000", "1900-02-14T23:59:59.999"},
    {"1900-02-14T06:05:04.000", DateTimeUnit::week, "1900-02-12T00:00:00.000", "1900-02-18T23:59:59.999"},
    {"1900-02-14T06:05:04.000", DateTimeUnit::month, "1900-02-01T00:00:00.000", "1900-02-28T23:59:59.999"},
    {"1900-02-14T06:05:04.000", DateTimeUnit::quarter, "1900-01-01T00:00:00.000", "1900-03-31T23:59:59.999"},
    {"1900-02-14T06:05:04.000", DateTimeUnit::year, "1900-01-01T00:00:00.000", "1900-12-31T23:59:59.999"},
    {"2024-11-04T08:30:00.000", DateTimeUnit::minute, "2024-11-04T08:30:00.000", "2024-11-04T08:30:59.999"},
    {"2024-11-04T08:30:00.000", DateTimeUnit::hour, "2024-11-04T08:00:00.000", "2024-11-04T08:59:59.999"},
    {"2024-11-04T08:30:00.000", DateTimeUnit::day, "2024-11-04T00:00:00.000", "2024-11-04T23:59:59.999"},
    {"2024-11-04T08:30:00.000", DateTimeUnit::week, "2024-11-04T00:00:00.000", "2024-11-10T23:59:59.999"},
    {"2024-11-04T08:30:00.000", DateTimeUnit::month, "2024-11-01T00:00:00.000", "2024-11-30T23:59:59.999"},
    {"2024-11-04T08:30:00.000", DateTimeUnit::quarter, "2024-10-01T00:00:00.000", "2024-12-31T23:59:59.999"},
    {"2024-11-04T08:30:00.000", DateTimeUnit::year, "2024-01-01T00:00:00.000", "2024-12-31T23:59:59.999"},
};

struct AddCase {
    const char* date;
    DateTimeUnit unit;
    int n;
    const char* result;
};
// Months that lack the day clip to their last day: Jan 31 + 1 month is Feb 29 in 2024 and Feb 28
// in 2023, and May 31 2024 − 15 months is Feb 28 2023. A quarter counts as three months.
// 2000-02-29 − 100 years lands on Feb 28 because 1900 is not a leap year, and 2024-03-01T00:30 −
// 25 hours passes Feb 29 to reach Feb 28 23:30.
const AddCase kAdd[] = {
    {"2024-01-31T10:15:00.000", DateTimeUnit::month, 1, "2024-02-29T10:15:00.000"},
    {"2023-01-31T10:15:00.000", DateTimeUnit::month, 1, "2023-02-28T10:15:00.000"},
    {"2024-11-15T09:00:00.000", DateTimeUnit::month, 1, "2024-12-15T09:00:00.000"},
    {"2024-12-31T18:00:00.000", DateTimeUnit::month, 2, "2025-02-28T18:00:00.000"},
    {"2024-03-31T00:00:00.000", DateTimeUnit::month, -1, "2024-02-29T00:00:00.000"},
    {"2024-05-31T00:00:00.000", DateTimeUnit::month, -15, "2023-02-28T00:00:00.000"},
    {"2024-01-01T00:00:00.000", DateTimeUnit::quarter, 1, "2024-04-01T00:00:00.000"},
    {"2024-11-30T07:00:00.000", DateTimeUnit::quarter, 1, "2025-02-28T07:00:00.000"},
    {"2024-08-31T07:00:00.000", DateTimeUnit::quarter, -2, "2024-02-29T07:00:00.000"},
    {"2024-02-29T12:00:00.000", DateTimeUnit::year, 1, "2025-02-28T12:00:00.000"},
    {"2024-02-29T12:00:00.000", DateTimeUnit::year, 4, "2028-02-29T12:00:00.000"},
    {"2000-02-29T12:00:00.000", DateTimeUnit::year, -100, "1900-02-28T12:00:00.000"},
    {"2024-02-28T23:30:00.000", DateTimeUnit::day, 1, "2024-02-29T23:30:00.000"},
    {"2024-12-28T01:00:00.000", DateTimeUnit::week, 1, "2025-01-04T01:00:00.000"},
    {"2024-03-01T00:30:00.000", DateTimeUnit::hour, -25, "2024-02-28T23:30:00.000"},
    {"2024-12-31T23:45:00.000", DateTimeUnit::minute, 30, "2025-01-01T00:15:00.000"},
    {"2023-03-01T00:00:00.000", DateTimeUnit::day, -1, "2023-02-28T00:00:00.000"},
};

// Zero-based indexes within the year: days since 1 January, weeks equal to days / 7 rounded down
// in every row, and quarters 0 to 3.
struct IndexCase {
    const char* date;
    int days, weeks, quarters;
};
// 2024 is a leap year, so 31 December is day 365 and 1 March is day 60 (31 + 29), against 364 and
// 59 in 2023; 1 October 2024 is day 274, and 274 / 7 gives week 39.
const IndexCase kIndex[] = {
    {"2024-01-01T00:00:00.000", 0, 0, 0},
    {"2024-12-31T23:59:00.000", 365, 52, 3},
    {"2023-12-31T00:00:00.000", 364, 52, 3},
    {"2024-03-01T00:00:00.000", 60, 8, 0},
    {"2023-03-01T00:00:00.000", 59, 8, 0},
    {"2024-01-07T12:00:00.000", 6, 0, 0},
    {"2024-01-08T00:00:00.000", 7, 1, 0},
    {"2024-10-01T00:00:00.000", 274, 39, 3},
};

}  // namespace

TEST(DateTimeHelper, BeginAndEndOfEachUnitMatchTheCalendar) {
    for (const auto& c : kBeginEnd) {
        const QDateTime date = utc(c.date);
        const char* unit = enumName(c.unit).c_str();
        EXPECT_EQ(iso(DateTimeHelper::begin(date, c.unit)), c.begin) << c.date << " " << unit;
        EXPECT_EQ(iso(DateTimeHelper::end(date, c.unit)), c.end) << c.date << " " << unit;
        // The result keeps the input's spec, so begin of a UTC date is not shifted into local
        // time.
        EXPECT_EQ(DateTimeHelper::begin(date, c.unit).timeSpec(), Qt::UTC) << "a UTC date stays UTC";
    }
}

TEST(DateTimeHelper, AddPeriodClipsToMonthEndsAndLeapYears) {
    for (const auto& c : kAdd)
        EXPECT_EQ(iso(DateTimeHelper::addPeriod(utc(c.date), c.unit, c.n)), c.result)
            << c.date << " + " << c.n << " " << enumName(c.unit);
}

TEST(DateTimeHelper, DayWeekAndQuarterIndexes) {
    for (const auto& c : kIndex) {
        EXPECT_EQ(DateTimeHelper::inDays(utc(c.date)), c.days) << c.date;
        EXPECT_EQ(DateTimeHelper::inWeeks(utc(c.date)), c.weeks) << c.date;
        EXPECT_EQ(DateTimeHelper::inQuarters(utc(c.date)), c.quarters) << c.date;
    }
}

TEST(DateTimeHelper, LocalDatesKeepTheirWallClockAcrossSummerTime) {
    // Calendar steps keep the time of day in a zone that changes its offset in between;
    // fixed steps add elapsed time.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // Berlin moves to summer time on 31 March 2024, which lies between 15 March and each result
    // below.
    const QDateTime march(QDate(2024, 3, 15), QTime(10, 0), berlin);
    EXPECT_EQ(DateTimeHelper::addPeriod(march, DateTimeUnit::month, 1), QDateTime(QDate(2024, 4, 15), QTime(10, 0), berlin));
    EXPECT_EQ(DateTimeHelper::addPeriod(march, DateTimeUnit::week, 3), QDateTime(QDate(2024, 4, 5), QTime(10, 0), berlin));
    // 17 × 24 = 408 elapsed hours reach 1 April, but the clock jumped an hour forward on the way,
    // so it reads 11:00 instead of 10:00.
    EXPECT_EQ(DateTimeHelper::addPeriod(march, DateTimeUnit::hour, 17 * 24),
              QDateTime(QDate(2024, 4, 1), QTime(11, 0), berlin));
    const QDateTime july(QDate(2024, 7, 1), QTime(0, 0), berlin);
    EXPECT_EQ(DateTimeHelper::begin(july, DateTimeUnit::year), QDateTime(QDate(2024, 1, 1), QTime(0, 0), berlin));
    // 182 = 31 + 29 + 31 + 30 + 31 + 30, the days of January to June 2024.
    EXPECT_EQ(DateTimeHelper::inDays(july), 182) << "a summer midnight is not counted as the day before";
}

// Local date-times in zones with daylight saving: days and weeks are calendar days at the same
// time of day (a time in the spring gap moves forward past it), minutes and hours elapsed time.
TEST(DateTimeHelper, DaysAndWeeksAreCalendarDaysAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* date;
        DateTimeUnit unit;
        int n;
        const char* result;
        // Whole hours between the input and the result, truncated by integer division.
        qint64 elapsedHours;
    };
    // Paris springs forward on 31 March and falls back on 27 October 2024; New York does so on 10
    // March and 3 November. A day spanning the spring change lasts 23 hours and one spanning the
    // autumn change 25; one and two weeks give 168 − 1 and 336 + 1. 02:30 on 31 March does not
    // exist in Paris, so the day step lands on 03:30, and 01:59 + 1 minute is 03:00, 60 seconds
    // that truncate to 0 hours. In New York, 00:30 + 3 hours reads 02:30 because 01:00–02:00
    // happens twice.
    const Case cases[] = {
        {"Europe/Paris", "2024-03-30T00:00:00.000", DateTimeUnit::day, 1, "2024-03-31T00:00:00.000", 24},
        {"Europe/Paris", "2024-03-30T00:00:00.000", DateTimeUnit::day, 2, "2024-04-01T00:00:00.000", 47},
        {"Europe/Paris", "2024-03-31T23:30:00.000", DateTimeUnit::day, -1, "2024-03-30T23:30:00.000", -23},
        {"Europe/Paris", "2024-10-26T23:30:00.000", DateTimeUnit::day, 1, "2024-10-27T23:30:00.000", 25},
        {"Europe/Paris", "2024-03-25T00:00:00.000", DateTimeUnit::week, 1, "2024-04-01T00:00:00.000", 167},
        {"Europe/Paris", "2024-10-21T00:00:00.000", DateTimeUnit::week, 2, "2024-11-04T00:00:00.000", 337},
        {"Europe/Paris", "2024-03-30T02:30:00.000", DateTimeUnit::day, 1, "2024-03-31T03:30:00.000", 24},
        {"Europe/Paris", "2024-03-31T01:30:00.000", DateTimeUnit::hour, 1, "2024-03-31T03:30:00.000", 1},
        {"Europe/Paris", "2024-03-31T01:59:00.000", DateTimeUnit::minute, 1, "2024-03-31T03:00:00.000", 0},
        {"America/New_York", "2024-03-09T12:00:00.000", DateTimeUnit::day, 1, "2024-03-10T12:00:00.000", 23},
        {"America/New_York", "2024-11-03T00:00:00.000", DateTimeUnit::day, 1, "2024-11-04T00:00:00.000", 25},
        {"America/New_York", "2024-11-03T00:30:00.000", DateTimeUnit::hour, 3, "2024-11-03T02:30:00.000", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date + " + " + std::to_string(c.n) + " " + enumName(c.unit));
        test::ScopedLocalZone zone(c.zone);
        const QDateTime date = QDateTime::fromString(QString::fromLatin1(c.date), Qt::ISODateWithMs);
        // The text carries no offset, so Qt reads it as local time; the result must stay local
        // too.
        ASSERT_EQ(date.timeSpec(), Qt::LocalTime);
        const QDateTime result = DateTimeHelper::addPeriod(date, c.unit, c.n);
        EXPECT_EQ(iso(result), c.result);
        EXPECT_EQ(result.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(date.secsTo(result) / 3600, c.elapsedHours);
    }
}

TEST(DateTimeHelper, UnknownUnitIsRefused) {
    const auto bad = static_cast<DateTimeUnit>(42);
    const QDateTime date = utc("2024-01-01T00:00:00.000");
    // The unary + turns each captureless lambda into a plain function pointer, so the three share
    // one type and fit in one initializer list.
    for (auto call : {+[](const QDateTime& d, DateTimeUnit u) { (void)DateTimeHelper::begin(d, u); },
                      +[](const QDateTime& d, DateTimeUnit u) { (void)DateTimeHelper::end(d, u); },
                      +[](const QDateTime& d, DateTimeUnit u) { (void)DateTimeHelper::addPeriod(d, u, 1); }}) {
        try {
            // Each of begin, end and addPeriod must throw UnsupportedOperationError with exactly
            // this message.
            call(date, bad);
            ADD_FAILURE() << "no error";
        } catch (const UnsupportedOperationError& e) {
            EXPECT_STREQ(e.what(), "Unsupported date time unit.");
        }
    }
}

TEST(DateTimeHelper, EpochSecondsAndTheirLimits) {
    // 2024-01-01T00:00:00Z is 1704067200 s; the .999 fraction is dropped, giving 1704067201.
    EXPECT_EQ(DateTimeHelper::secondsSinceEpoch(utc("2024-01-01T00:00:01.999")), 1704067201);
    // −1.5 s gives −1, not −2.
    EXPECT_EQ(DateTimeHelper::secondsSinceEpoch(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)), -1)
        << "truncated towards zero";
    const QDateTime back = DateTimeHelper::fromSecondsSinceEpoch(1704067201);
    // The seconds come back as a local date-time for the same instant.
    EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back.toMSecsSinceEpoch(), 1704067201000);
    // 8640000000000 s = 86400 × 10^8, a hundred million days either side of the epoch; one second
    // beyond either bound throws RangeError.
    EXPECT_NO_THROW(DateTimeHelper::fromSecondsSinceEpoch(8640000000000));
    EXPECT_THROW(DateTimeHelper::fromSecondsSinceEpoch(8640000000001), RangeError);
    EXPECT_THROW(DateTimeHelper::fromSecondsSinceEpoch(-8640000000001), RangeError);

    EXPECT_TRUE(DateTimeHelper::isMinOrMax(DateTimeHelper::minValue()));
    EXPECT_TRUE(DateTimeHelper::isMinOrMax(DateTimeHelper::maxValue()));
    // The maximum falls in year 275760, at the far end of that range.
    EXPECT_EQ(DateTimeHelper::maxValue().date().year(), 275760);
    EXPECT_FALSE(DateTimeHelper::isMinOrMax(utc("2024-01-01T00:00:00.000")));
}

TEST(DateTimeHelper, Rfc3339TextWritesTheTrueOffset) {
    const QDateTime newYork(QDate(1970, 1, 1), QTime(0, 0), QTimeZone("America/New_York"));
    // The offset is the zone's own at that instant: −05:00 in New York winter, −04:00 in its
    // summer, +05:30 in Kolkata, and Z for UTC.
    EXPECT_EQ(DateTimeHelper::toRfc3339String(newYork), "1970-01-01T00:00:00-05:00");
    const QDateTime summer(QDate(2024, 7, 4), QTime(9, 5, 7), QTimeZone("America/New_York"));
    EXPECT_EQ(DateTimeHelper::toRfc3339String(summer), "2024-07-04T09:05:07-04:00");
    const QDateTime india(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone("Asia/Kolkata"));
    EXPECT_EQ(DateTimeHelper::toRfc3339String(india), "2024-01-02T03:04:05+05:30");
    EXPECT_EQ(DateTimeHelper::toRfc3339String(utc("1970-01-01T00:00:00.000")), "1970-01-01T00:00:00Z");
    // Built without a zone, so it is local time; whatever the machine's zone, the text must carry
    // the right offset for the round trip to match.
    const QDateTime local(QDate(1970, 1, 1), QTime(0, 0));
    EXPECT_EQ(QDateTime::fromString(DateTimeHelper::toRfc3339String(local), Qt::ISODate), local)
        << "a local date reads back as the same instant";
}

TEST(DateTimeHelper, IsoTextsKeepTheirDayWhateverTheFractionLength) {
    struct Case {
        const char* text;
        const char* expected;  // the fields read, in the text's own kind
        Qt::TimeSpec spec;
    };
    // Fractions longer than three digits are cut to milliseconds, not rounded: rounding .999999
    // would carry into the next day, and into 2025 for the 31 December row. A space in place of T
    // and a comma as decimal mark are accepted. No zone gives local time, Z gives UTC and +02:00 a
    // fixed offset.
    const Case cases[] = {
        {"2024-05-10T23:59:59.999999", "2024-05-10T23:59:59.999", Qt::LocalTime},
        {"2024-05-10T23:59:59.9999999Z", "2024-05-10T23:59:59.999", Qt::UTC},
        {"2024-05-10 23:59:59.9996Z", "2024-05-10T23:59:59.999", Qt::UTC},
        {"2024-12-31T23:59:59,999999Z", "2024-12-31T23:59:59.999", Qt::UTC},
        {"2024-05-10T10:00:00.1234+02:00", "2024-05-10T10:00:00.123", Qt::OffsetFromUTC},
        {"2024-05-10T10:00:00.5Z", "2024-05-10T10:00:00.500", Qt::UTC},
        {"2024-05-10T10:00:00Z", "2024-05-10T10:00:00.000", Qt::UTC},
    };
    for (const Case& c : cases) {
        const QDateTime read = DateTimeHelper::parseIso(QString::fromLatin1(c.text));
        ASSERT_TRUE(read.isValid()) << c.text;
        EXPECT_EQ(iso(read), QString::fromLatin1(c.expected)) << c.text;
        EXPECT_EQ(read.timeSpec(), c.spec) << c.text;
    }
    // Refused: empty text, hour 25, a day-first format, and a decimal point with no digits.
    for (const char* bad : {"", "2024-05-10T25:00:00Z", "10/05/2024", "2024-05-10T10:00:00.Z"})
        EXPECT_FALSE(DateTimeHelper::parseIso(QString::fromLatin1(bad)).isValid()) << bad;
}
