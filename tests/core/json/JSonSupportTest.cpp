/*
 * Tests JSonSupport, which reads typed values from a Json document by key and writes some back. A
 * missing scalar key or the text "null" gives none silently. A value of the wrong type or range
 * logs a 'Json serialization error' and yields the caller's fallback, or none without one; lists
 * and maps fall back as a whole. JsonReadScope counts the fallbacks reported while it lives.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/json/JSonSupport.h"
#include "support/TestSupport.h"

using zt::BigFloat;
using zt::Json;
using zt::JSonSupport;

namespace {
// Fruit has a member named default_ so the test can check how its trailing underscore shows in the
// enum's text.
ZT_ENUM(Fruit, apple, pear, default_)

int errorCount(const QString& log) { return log.count(QStringLiteral("Json serialization error")); }
}  // namespace

class JSonSupportTest : public ::testing::Test {
protected:
    // It is declared before doc and json, so the log folder exists before any read and is
    // destroyed after them.
    zt::test::TempSupportFolder folder;
    Json doc = Json::parse(R"({"d":5,"dt":"1.25","dbad":"abc","dnull":"null","i":5.0,"i2":7,
        "b":"12.5","bnum":12.5,"s":"text","snum":3,"e":"pear","ebad":"plum",
        "el":["apple","pear"],"l":[1,2],"m":{"a":[1],"b":[2,3]},"when":"2026-12-13T20:37:35.123Z"})");
    JSonSupport json{doc};
};

TEST_F(JSonSupportTest, DoublesReadFromNumbersAndNumberTexts) {
    EXPECT_EQ(json.from<double>("d"), 5.0);
    EXPECT_EQ(json.from<double>("dt"), 1.25);
    // The text "null" counts as no value rather than as bad input, so nothing is logged.
    EXPECT_EQ(json.from<double>("dnull"), std::nullopt);
    EXPECT_EQ(json.from<double>("missing"), std::nullopt);
    EXPECT_EQ(folder.logText(), "");
    EXPECT_EQ(json.from<double>("dbad", [] { return std::optional<double>(-1); }), -1.0);
    EXPECT_EQ(errorCount(folder.logText()), 1);
}

TEST_F(JSonSupportTest, WrongTypesLogTwoLinesAndFallBack) {
    // 5.0 is a real number, so an int read refuses it even though its value is whole, and the
    // fallback is used.
    EXPECT_EQ(json.from<int>("i", [] { return std::optional<int>(42); }), 42);
    const QString log = folder.logText();
    const QStringList lines = log.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Each line holds a UTC timestamp with 3 or 6 fraction digits and a Z, then a local timestamp
    // with the erro level, then the message.
    const QRegularExpression form(
        R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z\] : \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})? - erro\] (.+)$)");
    for (const QString& line : lines) EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines[0].contains("'int'"));
    EXPECT_TRUE(lines[1].endsWith("] Json serialization error"));

    EXPECT_EQ(json.from<int>("i2"), 7);
    EXPECT_EQ(json.from<QString>("snum"), std::nullopt);
    EXPECT_EQ(json.from<std::string>("s"), "text");
}

TEST_F(JSonSupportTest, BigFloatsAreText) {
    EXPECT_EQ(json.from<BigFloat>("b"), BigFloat::parse("12.5"));
    EXPECT_EQ(json.from<BigFloat>("missing"), std::nullopt);
    EXPECT_EQ(folder.logText(), "");
    // A BigFloat is read only from text, so the number 12.5 is refused and logged rather than
    // converted.
    EXPECT_EQ(json.from<BigFloat>("bnum"), std::nullopt);
    EXPECT_EQ(errorCount(folder.logText()), 1);
}

TEST_F(JSonSupportTest, EnumsAndLists) {
    EXPECT_EQ(json.fromEnum("e", Fruit::apple), Fruit::pear);
    EXPECT_EQ(json.fromEnum("ebad", Fruit::apple), Fruit::apple);
    EXPECT_EQ(json.fromEnum("missing", Fruit::pear), Fruit::pear);
    EXPECT_EQ(errorCount(folder.logText()), 2);
    // The trailing underscore of default_ is dropped in the enum's text.
    EXPECT_EQ(zt::enumInfoOf<Fruit>().text(Fruit::default_), "Fruit.default");

    const auto fruits = json.fromEnumList<Fruit>("el", [] { return std::vector<Fruit>{}; });
    EXPECT_EQ(fruits, (std::vector<Fruit>{Fruit::apple, Fruit::pear}));

    const auto ints = json.fromList<int>("l", [](const Json& v) { return v.get<int>() * 2; });
    EXPECT_EQ(ints, (std::vector<int>{2, 4}));
    // One failing element makes the whole list fall back.
    const auto failing = json.fromList<int>("l", [](const Json& v) -> int {
        if (v == 2) throw std::runtime_error("bad element");
        return 1;
    });
    EXPECT_TRUE(failing.empty());
    EXPECT_TRUE(json.fromList<int>("missing", [](const Json&) { return 0; }).empty());

    // The converter builds each key and value pair; "b" holds two elements, so its size is 2.
    const auto map = json.fromMap<std::string, size_t>(
        "m", [](const std::string& k, const Json& v) { return std::pair(k, v.size()); },
        [] { return std::map<std::string, size_t>{}; });
    EXPECT_EQ(map.at("b"), 2u);
}

TEST_F(JSonSupportTest, ObjectsAndDates) {
    int calls = 0;
    // Counts calls to show that the factory also runs for a missing key, where it gets null and
    // throws, and that throw selects the fallback.
    auto factory = [&](const Json& v) {
        ++calls;
        if (v.is_null()) throw std::runtime_error("required");
        return v.get<std::string>();
    };
    EXPECT_EQ(json.fromObject<std::string>("s", factory), "text");
    EXPECT_EQ(json.fromObject<std::string>("missing", factory, [] { return std::optional<std::string>("fb"); }), "fb");
    EXPECT_EQ(calls, 2);

    const auto when = json.from<QDateTime>("when");
    ASSERT_TRUE(when.has_value());
    EXPECT_EQ(when->toMSecsSinceEpoch(), QDateTime::fromString("2026-12-13T20:37:35.123Z", Qt::ISODateWithMs).toMSecsSinceEpoch());
    EXPECT_EQ(JSonSupport::to(*when), "2026-12-13T20:37:35.123Z");
    EXPECT_TRUE(JSonSupport::to(std::optional<QDateTime>()).is_null());
    EXPECT_TRUE(JSonSupport::to(nullptr).is_null());
    EXPECT_TRUE(JSonSupport::to(5).is_null());
}

TEST(JSonSupportIntegers, ValuesOutsideTheTypesRangeAreLoggedAndFallBack) {
    zt::test::TempSupportFolder folder;
    // Each bound of int, unsigned, int64 and uint64 is read exactly, and each value just past them
    // is logged once and falls back.
    const Json doc = Json::parse(R"({"huge":12345678901234567890,"minus":-1,"over":2147483648,"under":-2147483649,
        "intMax":2147483647,"intMin":-2147483648,"u32Max":4294967295,"i64Min":-9223372036854775808,"u64Max":18446744073709551615})");
    const JSonSupport json(doc);
    // Within the range: read exactly.
    EXPECT_EQ(json.from<int>("intMax"), 2147483647);
    EXPECT_EQ(json.from<int>("intMin"), -2147483648);
    EXPECT_EQ(json.from<unsigned>("u32Max"), 4294967295u);
    EXPECT_EQ(json.from<std::int64_t>("i64Min"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(json.from<std::uint64_t>("u64Max"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(errorCount(folder.logText()), 0);

    struct Case {
        const char* key;
        std::function<bool()> fellBack;
    };
    const auto fallback = [] { return std::optional<int>(-7); };
    const auto ufallback = [] { return std::optional<unsigned>(7); };
    const Case cases[] = {
        {"huge", [&] { return json.from<int>("huge", fallback) == -7; }},
        {"huge", [&] { return json.from<std::int64_t>("huge") == std::nullopt; }},
        {"over", [&] { return json.from<int>("over", fallback) == -7; }},
        {"under", [&] { return json.from<int>("under", fallback) == -7; }},
        {"minus", [&] { return json.from<unsigned>("minus", ufallback) == 7u; }},
        {"minus", [&] { return json.from<std::uint64_t>("minus") == std::nullopt; }},
        {"u64Max", [&] { return json.from<std::int64_t>("u64Max") == std::nullopt; }},
    };
    int expectedErrors = 0;
    for (const Case& c : cases) {
        EXPECT_TRUE(c.fellBack()) << c.key;
        // Each case must add exactly one logged error, so a read that logs twice or not at all
        // fails here.
        EXPECT_EQ(errorCount(folder.logText()), ++expectedErrors) << c.key;
    }
    // The message names the inclusive range of the target type and the raw value.
    EXPECT_TRUE(folder.logText().contains("Not in inclusive range -2147483648..2147483647: 12345678901234567890"));
}

TEST(JSonSupportDates, AFractionBeyondMillisecondsIsCutNotRoundedUp) {
    const Json doc = Json::parse(R"({"end":"2024-05-10T23:59:59.999999Z","local":"2024-05-10 23:59:59.999999"})");
    const JSonSupport json(doc);
    const auto end = json.from<QDateTime>("end");
    ASSERT_TRUE(end.has_value());
    // The fraction .999999 is cut to 999 ms; rounding it would carry into the next second and so
    // into the next day.
    EXPECT_EQ(JSonSupport::to(*end), "2024-05-10T23:59:59.999Z");
    const auto local = json.from<QDateTime>("local");
    ASSERT_TRUE(local.has_value());
    // Text without a zone is read as local time, with the same cut.
    EXPECT_EQ(local->date(), QDate(2024, 5, 10));
    EXPECT_EQ(local->time(), QTime(23, 59, 59, 999));
}

TEST(JSonSupportReadScope, CountsTheFallbacksReportedWhileItLives) {
    zt::test::TempSupportFolder folder;
    const Json doc = Json::parse(R"({"i":5.0,"s":"x"})");
    const JSonSupport json(doc);
    json.from<int>("i");  // outside any scope
    zt::JsonReadScope outer;
    EXPECT_TRUE(outer.isClean());
    json.from<QString>("s");
    json.from<int>("missing");
    EXPECT_TRUE(outer.isClean()) << "a missing scalar is no fallback";
    {
        zt::JsonReadScope inner;
        json.from<int>("i");
        json.fromList<int>("s", [](const Json&) { return 0; });
        // An int read from a real and a list read from a text are the two issues.
        EXPECT_EQ(inner.issues(), 2);
    }
    json.fromEnum("s", Fruit::apple);
    // The outer scope also counts the inner scope's two issues, plus the bad enum text.
    EXPECT_EQ(outer.issues(), 3);
}
