/*
 * Tests the timeframe helpers: fixed durations, date units, text names, enum parsing and
 * calendar-month arithmetic. It also tests axis labels, which depend on the timeframe and the app
 * language, and CandleStick::merge, which combines two bars of one period.
 */
#include "models/candles/InstrumentHelper.h"
#include "models/candles/InstrumentTimeframe.h"

#include "models/candles/CandleTestSupport.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

using namespace std::chrono;
using TF = InstrumentTimeframe;

TEST(InstrumentTimeframeTest, LengthsUnitsAndTexts) {
    struct Case {
        TF timeframe;
        milliseconds length;
        DateTimeUnit unit;
        const char* text;
    };
    const std::vector<Case> cases = {
        {TF::m1, minutes(1), DateTimeUnit::minute, "InstrumentTimeframe.m1"},
        {TF::m30, minutes(30), DateTimeUnit::minute, "InstrumentTimeframe.m30"},
        {TF::h1, hours(1), DateTimeUnit::hour, "InstrumentTimeframe.h1"},
        {TF::h12, hours(12), DateTimeUnit::hour, "InstrumentTimeframe.h12"},
        {TF::d3, hours(72), DateTimeUnit::day, "InstrumentTimeframe.d3"},
        {TF::w1, hours(24 * 7), DateTimeUnit::day, "InstrumentTimeframe.w1"},
        {TF::M1, seconds(2'678'400), DateTimeUnit::month, "InstrumentTimeframe.M1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstrumentTimeframeExtension::toDuration(c.timeframe), c.length) << c.text;
        EXPECT_EQ(InstrumentTimeframeExtension::getDateTimeUnit(c.timeframe), c.unit) << c.text;
        EXPECT_EQ(InstrumentTimeframeExtension::text(c.timeframe), c.text);
    }
    // The enum has 15 values in all, not only the ones listed, and parse accepts the bare name
    // without the prefix.
    EXPECT_EQ(enumInfoOf<TF>().values().size(), 15u);
    EXPECT_EQ(enumInfoOf<TF>().parse("M1"), TF::M1);
}

TEST(InstrumentTimeframeTest, MonthlyPeriodsFollowTheCalendar) {
    using test::utc;
    struct Case {
        qint64 from;
        qint64 n;
        qint64 expected;
    };
    const std::vector<Case> cases = {
        {utc(2024, 2, 1), 1, utc(2024, 3, 1)},    // 29 days in a leap February
        {utc(2023, 2, 1), 1, utc(2023, 3, 1)},    // 28 days
        {utc(2024, 3, 1), -1, utc(2024, 2, 1)},
        {utc(2024, 1, 31), 1, utc(2024, 2, 29)},  // clipped to the month's last day
        {utc(2024, 12, 1), 2, utc(2025, 2, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstrumentTimeframeExtension::addPeriods(TF::M1, c.from, c.n), c.expected) << c.from << " " << c.n;
    // Fixed-length timeframes step by duration: three 4-hour periods back from 1 February 00:00 is
    // 31 January 12:00.
    EXPECT_EQ(InstrumentTimeframeExtension::addPeriods(TF::h4, utc(2024, 2, 1), -3), utc(2024, 1, 31, 12));
}

TEST(InstrumentTimeframeTest, AxisLabels) {
    // Built in local time, so the expected labels hold in any time zone.
    const qint64 morning = QDateTime(QDate(2024, 1, 5), QTime(9, 5)).toMSecsSinceEpoch();  // local time
    // Intraday timeframes show the time of day, while day and month timeframes show month and day.
    EXPECT_EQ(InstrumentHelper::formatDateTime(morning, TF::h4), "09:05");
    EXPECT_EQ(InstrumentHelper::formatDateTime(morning, TF::h12), "09:05");
    EXPECT_EQ(InstrumentHelper::formatDateTime(morning, TF::d1), "Jan 5");
    EXPECT_EQ(InstrumentHelper::formatDateTime(morning, TF::M1), "Jan 5");
}

TEST(InstrumentTimeframeTest, AxisDatesInTheAppLanguage) {
    const qint64 january = QDateTime(QDate(2024, 1, 5), QTime(9, 5)).toMSecsSinceEpoch();
    const qint64 august = QDateTime(QDate(2024, 8, 12), QTime(9, 5)).toMSecsSinceEpoch();
    const struct {
        const char* language;
        qint64 time;
        const char* expected;
    } cases[] = {
        {"en", january, "Jan 5"},   {"fr", january, "5 janv."}, {"es", january, "5 ene"},
        {"en", august, "Aug 12"},   {"fr", august, "12 août"},  {"es", august, "12 ago"},
        {"de", january, "Jan 5"},  // a language the app does not have: English
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstrumentHelper::formatDateTime(c.time, TF::d1, QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.expected))
            << c.language;
    // Times of day do not depend on the language.
    EXPECT_EQ(InstrumentHelper::formatDateTime(january, TF::h1, QStringLiteral("fr")), "09:05");
}

TEST(CandleStickTest, MergeKeepsTimeAndOpenAndWidensTheRange) {
    const CandleStick a{1000, false, 10, 11, 12, 9, 100.0};
    // b's filler flag, open 50 and missing volume are all ignored by the merge.
    const CandleStick b{1500, true, 50, 13, 14, 9.5, std::nullopt};
    const CandleStick merged = CandleStick::merge(a, b);
    // Keeps a's time, flag and open. Takes b's close 13, high max(12, 14) = 14, low min(9, 9.5) =
    // 9, and keeps a's volume 100 because b has none.
    EXPECT_EQ(merged, (CandleStick{1000, false, 10, 13, 14, 9, 100.0}));
    const CandleStick nanHigh{1500, false, 1, 1, std::nan(""), 1, 7.0};
    const CandleStick withNan = CandleStick::merge(a, nanHigh);
    // A NaN high carries into the merged bar and is not dropped by the max.
    EXPECT_TRUE(std::isnan(withNan.high));
    EXPECT_EQ(withNan.low, 1);
    // When b has a volume, it replaces a's.
    EXPECT_EQ(withNan.volume, 7.0);
}

}  // namespace
}  // namespace zt
