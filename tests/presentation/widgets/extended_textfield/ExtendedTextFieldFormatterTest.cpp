/*
 * Tests the text-field formatters (plain, mandatory, integer and real) on four fronts: validate
 * messages, the character filters from inputFormatters, the real formatter's exact multiple check,
 * and the rewriting of exponent text as plain decimals. Helpers build each kind with optional
 * bounds and step, and filtered runs every filter in order, as typed text would pass through them
 * before validation. Named case tables with SCOPED_TRACE point each failure at its case.
 */
#include "presentation/widgets/extended_textfield/ExtendedTextFieldFormatter.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zt;

namespace {

using Formatter = std::shared_ptr<const ExtendedTextFieldFormatter>;

Formatter mandatory() { return std::make_shared<ExtendedTextFieldFormatterMandatory>(); }
// An empty optional leaves that bound unset.
Formatter integer(std::optional<std::int64_t> min = {}, std::optional<std::int64_t> max = {}) {
    return std::make_shared<ExtendedTextFieldFormatterInt>(min, max);
}
// An empty optional leaves that bound or the step unset.
Formatter real(std::optional<double> min = {}, std::optional<double> max = {}, std::optional<double> step = {}) {
    return std::make_shared<ExtendedTextFieldFormatterDouble>(min, max, step);
}

// The text after every filter of the formatter.
QString filtered(const ExtendedTextFieldFormatter& formatter, const QString& text) {
    QString out = text;
    // inputFormatters returns no list for plain and mandatory formatters, and then the text comes
    // back unchanged.
    if (const auto filters = formatter.inputFormatters())
        for (const auto& filter : *filters) out = filter.apply(out);
    return out;
}

// A null expected message marks a case that must be accepted.
const char* none = nullptr;

}  // namespace

TEST(ExtendedTextFieldFormatter, ValidationTable) {
    struct Case {
        const char* name;
        Formatter formatter;
        QString text;
        const char* expected;  // none: acceptable
    };
    // An integer case reaching int64 min needs a min bound that low, while int64 max parses with
    // no bounds and one past it is not a number. In the step cases, 0.7 is below min 1 yet reports
    // the step, since it is not a multiple of 0.5. The value 0.5 is a multiple, so its bound
    // message shows.
    const Case cases[] = {
        {"plain accepts anything", ExtendedTextFieldFormatter::plain(), "", none},
        {"empty is not a number (int)", integer(), "", "Invalid numeric value"},
        {"empty is not a number (double)", real(), "", "Invalid numeric value"},
        {"mandatory empty", mandatory(), "", "Please enter a value"},
        {"mandatory spaces only", mandatory(), "   ", "Please enter a value"},
        {"mandatory text", mandatory(), " a ", none},
        {"lone minus", integer(-10), "-", "Invalid numeric value"},
        {"two points", real(-10), "1.2.3", "Invalid numeric value"},
        {"inner minus", real(-10), "1-2", "Invalid numeric value"},
        {"lone point", real(-10), ".", "Invalid numeric value"},
        {"lone minus (double)", real(-10), "-", "Invalid numeric value"},
        {"point then digits", real(), ".5", none},
        {"int64 max", integer(), "9223372036854775807", none},
        {"int64 min", integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808", none},
        {"beyond 64 bits", integer(), "9223372036854775808", "Invalid numeric value"},
        {"int below min", integer(5, 10), "4", "The value is too small"},
        {"int above max", integer(5, 10), "11", "The value is too big"},
        {"int within", integer(5, 10), "10", none},
        {"double below min", real(1.5), "1.4", "The value is too small"},
        {"double above max", real({}, 2.5), "2.51", "The value is too big"},
        // Inverted bounds: the integer reports the lower bound first, the real the upper one.
        {"int inverted", integer(5, 3), "4", "The value is too small"},
        {"double inverted", real(5, 3), "4", "The value is too big"},
        {"step 0.1 multiple", real({}, {}, 0.1), "0.3", none},
        {"step 0.1 not multiple", real({}, {}, 0.1), "0.35", "Must be a multiple of 0.1"},
        {"negative multiple", real(-10, {}, 0.25), "-2.75", none},
        // The wrong multiple wins over the bound.
        {"step before min", real(1, {}, 0.5), "0.7", "Must be a multiple of 0.5"},
        {"step before max", real({}, 1, 0.5), "2.2", "Must be a multiple of 0.5"},
        {"in range multiple below min", real(1, {}, 0.5), "0.5", "The value is too small"},
        // The step is written in its real form.
        {"whole step", real({}, {}, 1), "1.5", "Must be a multiple of 1.0"},
        {"cent step", real({}, {}, 0.01), "0.015", "Must be a multiple of 0.01"},
        {"tiny step", real({}, {}, 1e-7), "0.00000015", "Must be a multiple of 1e-7"},
        {"tiny multiple", real({}, {}, 1e-7), "0.0000003", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // validate gives no value for acceptable text, otherwise the message to show.
        const std::optional<QString> message = c.formatter->validate(c.text);
        if (c.expected) {
            ASSERT_TRUE(message.has_value());
            EXPECT_EQ(*message, QString::fromUtf8(c.expected));
        } else {
            // The streamed message is only evaluated when the expectation fails, which is exactly
            // when message has a value.
            EXPECT_FALSE(message.has_value()) << message->toStdString();
        }
    }
}

TEST(ExtendedTextFieldFormatter, FiltersKeepOnlyTheirCharacters) {
    struct Case {
        const char* name;
        Formatter formatter;
        QString typed;
        QString kept;
    };
    // Without a negative min the real filter drops the minus, so "1,5 e-3x" keeps only "153".
    // Integers drop the point as well. Several points or minus signs pass the filter and are left
    // for validation to reject.
    const Case cases[] = {
        {"comma, letters, spaces and exponent dropped", real(), "1,5 e-3x", "153"},
        {"point kept in reals", real(), "0.25", "0.25"},
        {"minus dropped without a negative min", real(0), "-4", "4"},
        {"minus dropped without any min", real(), "-4", "4"},
        {"minus kept with a negative min", real(-10), "-4", "-4"},
        {"several points and minus reach validation", real(-10), "1.2.3-4", "1.2.3-4"},
        {"integers drop the point", integer(), "1.5", "15"},
        {"integer minus with negative min", integer(-1), "-1", "-1"},
        {"integer minus with min 0", integer(0), "-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filtered(*c.formatter, c.typed), c.kept);
    }
    // The character classes themselves.
    EXPECT_EQ(real(-1)->inputFormatters()->front().pattern(), QStringLiteral("[0-9.-]"));
    EXPECT_EQ(integer()->inputFormatters()->front().pattern(), QStringLiteral("[0-9]"));
    EXPECT_FALSE(mandatory()->inputFormatters().has_value());
    EXPECT_FALSE(ExtendedTextFieldFormatter::plain()->inputFormatters().has_value());

    // The cursor moves back by the characters dropped before it.
    int cursor = 4;
    EXPECT_EQ(FilteringTextInputFormatter("[0-9]").apply("1a2b3", cursor), QStringLiteral("123"));
    EXPECT_EQ(cursor, 2);
}

TEST(ExtendedTextFieldFormatter, ZeroStepRaisesAndMultiplesAreExact) {
    // A zero step is accepted when the formatter is built and only throws when validate runs.
    const auto zeroStep = real({}, {}, 0.0);
    try {
        zeroStep->validate("1");
        FAIL() << "a zero step must raise";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "The factor cannot be zero");
    }
    // Decimal division: 0.3 / 0.1 is 3 exactly, which doubles would miss.
    EXPECT_TRUE(ExtendedTextFieldFormatterDouble::isMultipleOf(0.3, 0.1, 1e-10));
    EXPECT_TRUE(ExtendedTextFieldFormatterDouble::isMultipleOf(1.1, 0.01, 1e-10));
    // 1.105 / 0.01 is 110.5, not a whole number.
    EXPECT_FALSE(ExtendedTextFieldFormatterDouble::isMultipleOf(1.105, 0.01, 1e-10));
}

TEST(ExtendedTextFieldFormatter, ExponentTextBecomesPlainDecimals) {
    const std::pair<QString, QString> cases[] = {
        {"1e-7", "0.0000001"},      {"-1.5e-7", "-0.00000015"}, {"2.5E3", "2500"},
        {"1e+21", "1000000000000000000000"}, {"1.25e1", "12.5"}, {"0e5", "0"},
        {"12.5", "12.5"},           {"abc", "abc"},
    };
    // Text that is not in exponent form, such as "12.5" or "abc", comes back unchanged.
    for (const auto& [text, plain] : cases) EXPECT_EQ(plainDecimalText(text), plain) << text.toStdString();
    EXPECT_EQ(real()->prepareCodeText("1e-7"), QStringLiteral("0.0000001"));
    // The whole range of doubles is written out; beyond it the text stays short.
    EXPECT_EQ(plainDecimalText("5e-324").size(), 326);
    EXPECT_EQ(plainDecimalText("1.7976931348623157e308").size(), 309);
    // An exponent far below that range becomes "0" with no sign, while one far above it leaves the
    // text as typed.
    EXPECT_EQ(plainDecimalText("1e-100000000"), QStringLiteral("0"));
    EXPECT_EQ(plainDecimalText("-1e-100000000"), QStringLiteral("0"));
    EXPECT_EQ(plainDecimalText("1e100000000"), QStringLiteral("1e100000000"));
    // Only the real formatter rewrites exponent text; the plain one returns it as is.
    EXPECT_EQ(ExtendedTextFieldFormatter::plain()->prepareCodeText("1e-7"), QStringLiteral("1e-7"));
}

TEST(ExtendedTextFieldSize, TextForm) {
    // The text form is the enum's type name, a point and the value's name.
    EXPECT_EQ(enumInfoOf<ExtendedTextFieldSize>().text(ExtendedTextFieldSize::small), "ExtendedTextFieldSize.small");
}
