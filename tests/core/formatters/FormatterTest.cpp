/*
 * Checks the text formatters against fixed expected texts. It covers prices whose decimals follow
 * the value's magnitude under a length cap, compact money texts, quantities, volumes, percentages,
 * dates, enum names, and the enum helper that maps broker texts in both directions. Most tests
 * loop over a table of cases and stream the input into the failure message so a failing row can be
 * found. The duration test instead runs Node with the humanize-duration package on the same spans
 * and compares each of its answers with DurationFormatter, so it needs Node and the npm directory
 * given by the test support.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/formatters/DateTimeUnit.h"
#include "core/formatters/EnumHelper.h"
#include "core/formatters/DurationFormatter.h"
#include "core/formatters/Formatter.h"
#include "core/formatters/MoneyFormatter.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <vector>

using namespace zt;

namespace {
// Non-finite inputs get a fixed text that differs between formatters: "/" for prices, "NaN" for
// quantities, "NaN%" for percentages.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// The rows show 1000 taking three decimals while 1000.01 takes two, and 123456789.123 losing its
// decimals. So the decimals come from the value's band, and the text is then cut to a length that
// never removes integer digits.
TEST(Formatter, PriceDecimalsByMagnitudeAndShortening) {
    struct Case {
        double value;
        Formatter::PriceOptions options;
        const char* text;
    };
    // With removeLeadingZero the expected texts drop trailing zeros and a bare point: 2 gives "2",
    // where 1 without the option gives "1.0000000".
    const Case cases[] = {
        {43250.5, {}, "43250.50"},
        {1000, {}, "1000.000"},  // boundaries are exclusive
        {1000.01, {}, "1000.01"},
        {1000.125, {}, "1000.13"},  // an exact half goes away from zero
        {1, {}, "1.0000000"},
        {-5, {}, "-5.00000"},  // decimals by magnitude; the sign counts in the length
        {0.00001234, {}, "0.0000123"},
        {12.3, {.removeLeadingZero = true}, "12.3"},
        {0.5, {.removeLeadingZero = true}, "0.5"},
        {2, {.removeLeadingZero = true}, "2"},
        {123456789.123, {}, "123456789"},  // cut to "123456789." and the point dropped
        {12345678901.5, {}, "12345678901"},  // integer digits are never cut
        {-99999999.99, {}, "-99999999"},
        {0.1234567, {.maxLength = 4}, "0.12"},
        {1e25, {}, "1e+25"},  // exponential texts are left whole
        {1e30, {.removeLeadingZero = true}, "1e+30"},
        {kNaN, {}, "/"},
        {kInf, {}, "Infinity"},
        {-kInf, {}, "-Infinity"},
        {43250.5, {.symbol = QStringLiteral("$")}, "$ 43250.50"},
        {kNaN, {.symbol = QStringLiteral("$")}, "/"},
    };
    // Streaming c.value names the failing row, since all rows share one line.
    for (const auto& c : cases) EXPECT_EQ(Formatter::formatPrice(c.value, c.options), c.text) << c.value;
}

TEST(Formatter, CompactMoneyTexts) {
    struct Case {
        double value;
        const char* compact;     // the en_US compact number
        const char* nonSymbol;   // the money text built from it
    };
    // The money text reuses the compact number. A compact number with a fraction is rounded to a
    // whole count (2.5K gives 3K, 43.3K gives 43K, 0.5 gives 1). A whole one gets two decimals (1K
    // gives 1.00K, 1500T gives 1,500.00T with a group separator). 999.95 already rounds up to the
    // next unit, 1K, in the compact step.
    const Case cases[] = {
        {2250, "2.25K", "2K"},         {1000, "1K", "1.00K"},         {100, "100", "100.00"},
        {43250.5, "43.3K", "43K"},     {2500, "2.5K", "3K"},          {0, "0", "0.00"},
        {999.95, "1K", "1.00K"},       {999950, "1M", "1.00M"},       {1234567, "1.23M", "1M"},
        {5e9, "5B", "5.00B"},          {7.5e12, "7.5T", "8T"},        {1.5e15, "1500T", "1,500.00T"},
        {0.5, "0.5", "1"},             {12.345, "12.3", "12"},        {-2250, "-2.25K", "-2K"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoneyFormatter::compactText(c.value), c.compact) << c.value;
        EXPECT_EQ(MoneyFormatter(c.value).output().compactNonSymbol, c.nonSymbol) << c.value;
    }
    // The long form spells out the unit word in place of its letter.
    EXPECT_EQ(MoneyFormatter::compactText(2250, CompactFormatType::long_), "2.25 thousand");
    // fractionDigits sets the decimals added to a whole compact number, here three in place of the
    // two seen in the table.
    EXPECT_EQ(MoneyFormatter(1000, {.fractionDigits = 3}).output().compactNonSymbol, "1.000K");
    // The symbol goes in front, separated by a space. Non-finite values ignore the symbol.
    EXPECT_EQ(Formatter::formatPriceCompact(2250, QStringLiteral("€")), "€ 2K");
    EXPECT_EQ(Formatter::formatPriceCompact(kNaN, QStringLiteral("€")), "/");
    EXPECT_EQ(Formatter::formatPriceCompact(kInf), "Infinity");
}

TEST(Formatter, QuantitiesVolumesAndPercentages) {
    // From 1000 up the counts are cut, not rounded: 1500 gives 1K, and 1999999 gives 1M. Below
    // that one decimal is kept. -5000 stays "-5000.0", so negatives do not take the K/M form.
    const std::pair<double, const char*> quantities[] = {
        {5, "5.0"},      {999.5, "999.5"},        {1000, "1K"},      {1500, "1K"},         {999999, "999K"},  {1999999, "1M"},
        {2500000, "2M"}, {-5000, "-5000.0"},      {0.1, "0.1"},      {kNaN, "NaN"},        {kInf, "Infinity"},
    };
    for (const auto& [value, text] : quantities) EXPECT_EQ(Formatter::formatQuantity(value), text) << value;

    // Volumes keep at most six significant digits (123.4567891 gives 123.457). 100000 stays plain,
    // while 2500000 and 0.0000001 switch to an exponent with five decimals.
    const std::pair<double, const char*> volumes[] = {
        {100, "100"},         {0.5, "0.5"},   {1234.5, "1234.5"}, {2500000, "2.50000e+6"},
        {100000, "100000"},   {0, "0"},       {123.4567891, "123.457"}, {0.0000001, "1.00000e-7"},
    };
    for (const auto& [value, text] : volumes) EXPECT_EQ(Formatter::formatVolume(value), text) << value;

    // trim drops trailing zeros, addPercent appends "%", and round rounds to a whole number before
    // the two decimals are written.
    struct PercentCase {
        double value;
        bool trim, addPercent, round;
        const char* text;
    };
    // Rounding goes away from zero: -12.5 gives "-13%". Infinity with trim gives "∞" without a
    // percent sign even though addPercent is false anyway. 0.005 rounds up to "0.01%".
    const PercentCase percentages[] = {
        {12.5, false, true, false, "12.50%"}, {12.5, true, true, false, "12.5%"}, {3, true, true, false, "3%"},
        {12.5, false, false, false, "12.50"}, {12.5, false, true, true, "13.00%"}, {-12.5, true, true, true, "-13%"},
        {100, true, true, false, "100%"},     {kInf, true, false, true, "∞"},      {kNaN, false, true, false, "NaN%"},
        {-kInf, false, true, false, "-Infinity%"}, {0.005, false, true, false, "0.01%"},
    };
    // The expected text is read as UTF-8 so the multi-byte "∞" compares as one character.
    for (const auto& c : percentages)
        EXPECT_EQ(Formatter::formatPercentage(c.value, c.trim, c.addPercent, c.round), QString::fromUtf8(c.text))
            << c.value;
}

TEST(Formatter, DatesAndEnumerationNames) {
    // The date is built in UTC, so the expected clock time does not depend on the machine's zone.
    const QDateTime date(QDate(2024, 1, 5), QTime(14, 3, 9), Qt::UTC);
    EXPECT_EQ(Formatter::formatDate(date), "Jan 5, 2024");
    // The day is not padded but the time fields are, on a 24-hour clock. Year 987 shows that the
    // year is not padded to four digits.
    EXPECT_EQ(Formatter::formatDateTime(date), "Jan 5, 2024 14:03:09");
    EXPECT_EQ(Formatter::formatDateTime(QDateTime(QDate(987, 12, 31), QTime(0, 0), Qt::UTC)), "Dec 31, 987 00:00:00");
    // Underscores become spaces and only the first letter stays upper case, so "GTC" becomes
    // "Gtc".
    EXPECT_EQ(Formatter::formatEnumName("stop_limit"), "Stop limit");
    EXPECT_EQ(Formatter::formatEnumName("partially_filled"), "Partially filled");
    EXPECT_EQ(Formatter::formatEnumName("GTC"), "Gtc");
    EXPECT_EQ(Formatter::formatEnum(DateTimeUnit::quarter), "Quarter");
}

namespace {
// The enum is local to this file and used only by the EnumHelper test below.
ZT_ENUM(TestOrderStatus, working, filled, canceled, unknown)
}

TEST(EnumHelper, MapsBrokerTextsBothWays) {
    // Matching ignores case and accepts both a member's own name and its extra texts. An unknown
    // text, an empty optional and a null pointer all give the fallback passed first.
    const EnumHelper<TestOrderStatus> helper(TestOrderStatus::unknown,
                                             {{TestOrderStatus::working, {"NEW"}},
                                              {TestOrderStatus::canceled, {"CANCELED", "expired", "Canceled"}}});
    for (const char* text : {"new", "NEW", "working", "WoRkInG"})
        EXPECT_EQ(helper.parse(text), TestOrderStatus::working) << text;
    EXPECT_EQ(helper.parse("EXPIRED"), TestOrderStatus::canceled);
    EXPECT_EQ(helper.parse("filled"), TestOrderStatus::filled);
    EXPECT_EQ(helper.parse("rejected"), TestOrderStatus::unknown);
    EXPECT_EQ(helper.parse(std::optional<std::string>{}), TestOrderStatus::unknown);
    EXPECT_EQ(helper.parse(static_cast<const char*>(nullptr)), TestOrderStatus::unknown);

    // toStringValue gives the first text in a member's list. Extra texts come before the name, so
    // working gives "NEW", while filled, having no extras, gives its name.
    EXPECT_EQ(helper.toStringValue(TestOrderStatus::working), "NEW");
    EXPECT_EQ(helper.toStringValue(TestOrderStatus::filled), "filled");
    EXPECT_EQ(helper.toStringValue(std::optional<TestOrderStatus>{}), std::nullopt);
    // The name already among the texts (ignoring case) is not added again.
    EXPECT_EQ(helper.mappings().at(TestOrderStatus::canceled), (std::vector<std::string>{"CANCELED", "expired", "Canceled"}));
    EXPECT_EQ(helper.mappings().at(TestOrderStatus::working), (std::vector<std::string>{"NEW", "working"}));

    // A text claimed by two members belongs to the later one.
    const EnumHelper<TestOrderStatus> clash({TestOrderStatus::working, TestOrderStatus::filled}, TestOrderStatus::unknown,
                                            {{TestOrderStatus::working, {"done"}}, {TestOrderStatus::filled, {"DONE"}}});
    EXPECT_EQ(clash.parse("done"), TestOrderStatus::filled);
    EXPECT_EQ(clash.parse("canceled"), TestOrderStatus::unknown) << "members left out are not mapped";
}

// Hold times read as npm humanize-duration writes them with its largest unit (weeks to seconds,
// whole counts); a negative one takes a "-".
TEST(Formatter, DurationsInTheirLargestUnitAsHumanizeDurationWritesThem) {
    // The spans sit near unit edges, such as 999 ms, 61 s, 6 days 23 hours and 2 minutes 59
    // seconds, where a whole count in the largest unit must round down.
    constexpr qint64 second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    const std::vector<qint64> spans = {10 * day,   90 * second,        400,      0,           999,
                                       7 * day,    day + 23 * hour,    hour,     61 * second, second,
                                       59 * minute, 6 * day + 23 * hour, 400 * day, 2 * minute + 59 * second};
    QJsonArray input;
    // The spans travel to Node as JSON numbers. Every value here is far below 2^53, so the double
    // holds it exactly.
    for (qint64 span : spans) input.append(static_cast<double>(span));
    // The script loads the package from argv[1], reads the spans from standard input (descriptor
    // 0) and prints one text per span as a JSON array, in input order.
    const QString script = QStringLiteral(
        "const h = require(process.argv[1]);"
        "const spans = JSON.parse(require('fs').readFileSync(0, 'utf8'));"
        "console.log(JSON.stringify(spans.map(ms => h(ms, {largest: 1, units: ['w','d','h','m','s'], "
        "maxDecimalPoints: 0}))));");
    // With "-e", the argument after the script becomes process.argv[1] in Node, which here is the
    // package path.
    const QByteArray output = zt::test::runNode(
        {QStringLiteral("-e"), script, zt::test::npmDir() + "/node_modules/humanize-duration"},
        QJsonDocument(input).toJson(QJsonDocument::Compact));
    const QJsonArray expected = QJsonDocument::fromJson(output).array();
    // The size check stops the test before indexing if Node failed, and prints whatever it wrote.
    ASSERT_EQ(expected.size(), static_cast<int>(spans.size())) << output.toStdString();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(DurationFormatter::durationText(spans[i]), expected[static_cast<int>(i)].toString()) << spans[i];
        // Only spans of a second or more are checked negated, because shorter ones read "0
        // seconds" with no sign, as the last line shows.
        if (spans[i] >= second) {
            EXPECT_EQ(DurationFormatter::durationText(-spans[i]), "-" + expected[static_cast<int>(i)].toString())
                << spans[i];
        }
    }
    // Fixed expectations keep the rounding down visible without Node: 10 days gives 1 week, and 90
    // seconds gives 1 minute.
    EXPECT_EQ(DurationFormatter::durationText(10 * day), "1 week");
    EXPECT_EQ(DurationFormatter::durationText(90 * second), "1 minute");
    EXPECT_EQ(DurationFormatter::durationText(400), "0 seconds");
    EXPECT_EQ(DurationFormatter::durationText(-400), "0 seconds");
}
