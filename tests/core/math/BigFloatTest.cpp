/*
 * Checks Big's text parsing, printing and twenty-decimal division, then BigFloat built on top of
 * it. The BigFloat tests cover exact arithmetic, how the nan and infinity markers print, compare
 * and round, clamping, tie handling in min and max, parsing, comparison with numbers, ordering and
 * hashing. The last test covers MathHelper's distance and angle functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/BigFloat.h"
#include "core/math/MathHelper.h"

using zt::Big;
using zt::BigError;
using zt::BigErrorCode;
using zt::BigFloat;

namespace {
// Throws BigError on malformed text, like parse itself.
BigFloat bf(const char* text) { return BigFloat::parse(text); }
}  // namespace

TEST(Big, ParsesAndPrintsTheDocumentedForms) {
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {
        {"1.", "1"},      {".5", "0.5"},          {"1E3", "1000"},     {"1e-7", "1e-7"},
        {"0.000001", "0.000001"}, {"0.0000001", "1e-7"}, {"100000000000000000000", "100000000000000000000"},
        {"1e21", "1e+21"}, {"1.5e21", "1.5e+21"}, {"-2.25e-8", "-2.25e-8"}, {"12.50", "12.5"},
        {"-0", "0"},      {"000.000", "0"},       {"1e+2", "100"},
    };
    // Plain notation holds from 1e-6 up to below 1e21, with exponent form outside that range
    // (0.0000001 prints 1e-7, 1e21 prints 1e+21). Trailing zeros and the sign of zero are dropped.
    for (const Row& r : rows) EXPECT_EQ(Big(r.in).toString(), r.out) << r.in;
    for (const char* bad : {"+1", " 1", "NaN", "Infinity", "infinity", "1e", ""}) {
        try {
            Big b(bad);
            ADD_FAILURE() << "parsed " << bad;
        } catch (const BigError& e) {
            // Each refused text raises the type code with this exact message.
            EXPECT_EQ(e.code(), BigErrorCode::type);
            EXPECT_STREQ(e.what(), "BigError(code:BigErrorCode.type)");
        }
    }
}

TEST(Big, DivisionKeepsTwentyDecimalsHalfUp) {
    EXPECT_EQ(Big(1).div(Big(3)).toString(), "0.33333333333333333333");
    // At the 20th decimal, 2/3 rounds half-up: the following 6 carries the last digit up to 7.
    EXPECT_EQ(Big(2).div(Big(3)).toString(), "0.66666666666666666667");
    EXPECT_EQ(Big(1).div(Big(8)).toString(), "0.125");
    // 1e-21 is below half of the 20th decimal and becomes 0. 5e-21 is an exact tie and rounds up
    // to 1e-20.
    EXPECT_EQ(Big("1e-21").div(Big(1)).toString(), "0");
    EXPECT_EQ(Big("5e-21").div(Big(1)).toString(), "1e-20");
    EXPECT_THROW(Big(1).div(Big(0)), BigError);
    try {
        // Negative zero divides like zero and raises divByZero. BigError compares equal by code.
        Big(1).div(Big("-0"));
    } catch (const BigError& e) {
        EXPECT_EQ(e, BigError(BigErrorCode::divByZero));
    }
}

TEST(BigFloat, ArithmeticIsExact) {
    EXPECT_EQ(bf("0.1") + bf("0.2"), bf("0.3"));
    // num takes a double's shortest text, so 0.1 becomes exactly 0.1 and not the binary value
    // behind it.
    EXPECT_EQ(BigFloat::num(0.1).toString(), "0.1");
    EXPECT_EQ(BigFloat::num(1e21).toString(), "1e+21");
    EXPECT_EQ(BigFloat::num(1e20).toString(), "100000000000000000000");

    // 5 - 5 yields a zero with sign 1. -3 * 0 keeps a negative zero that prints as "0", equals
    // zero, and converts to -0.0.
    const BigFloat diff = bf("5") - bf("5");
    EXPECT_EQ(diff.value().sign(), 1);
    const BigFloat negZero = bf("-3") * BigFloat::zero();
    EXPECT_EQ(negZero.toString(), "0");
    EXPECT_EQ(negZero, BigFloat::zero());
    EXPECT_TRUE(std::signbit(negZero.toDouble()));
    EXPECT_EQ(negZero.toDouble(), 0.0);
}

TEST(BigFloat, SpecialValues) {
    const double maxDouble = std::numeric_limits<double>::max();
    // NaN is carried as the largest double's value. A BigFloat of that value converts to NaN,
    // while nan + one is no longer NaN and converts to the same largest double, since the added
    // one is lost in rounding.
    EXPECT_TRUE(std::isnan(BigFloat::nan().toDouble()));
    EXPECT_TRUE(std::isnan(BigFloat::num(maxDouble).toDouble()));
    const BigFloat nanPlusOne = BigFloat::nan() + BigFloat::one();
    EXPECT_FALSE(nanPlusOne.isNaN());
    EXPECT_EQ(nanPlusOne.toDouble(), maxDouble);

    // infinity == nan holds, nan compares above 0, and only infinity prints as a word, which parse
    // refuses. nan's text parses back as nan.
    EXPECT_EQ(BigFloat::infinity().toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(BigFloat::infinity().toString(), "infinity");
    EXPECT_TRUE(BigFloat::infinity() == BigFloat::nan());
    EXPECT_TRUE(BigFloat::nan() > 0);
    EXPECT_EQ(BigFloat::nan().toString(), "1.7976931348623157e+308");
    EXPECT_TRUE(BigFloat::parse(BigFloat::nan().toString()).isNaN());
    EXPECT_THROW(BigFloat::parse("infinity"), BigError);
    // num refuses non-finite doubles with BigError.
    EXPECT_THROW(BigFloat::num(std::numeric_limits<double>::quiet_NaN()), BigError);
    EXPECT_THROW(BigFloat::num(std::numeric_limits<double>::infinity()), BigError);
}

TEST(BigFloat, RoundingClampAndMinMax) {
    // Ties round away from zero (2.5 to 3, -2.5 to -3). A zero result keeps the sign of its input,
    // as -0.4 shows. Rounding infinity keeps its kind.
    EXPECT_EQ(bf("2.5").roundToDouble(), bf("3"));
    EXPECT_EQ(bf("-2.5").roundToDouble(), bf("-3"));
    EXPECT_TRUE(bf("-0.4").roundToDouble().value().sign() < 0);
    EXPECT_EQ(BigFloat::infinity().roundToDouble().kind(), zt::BigFloatType::infinity);
    EXPECT_EQ(bf("15").clamp(bf("1"), bf("10")), bf("10"));
    EXPECT_EQ(bf("-1").clamp(bf("1"), bf("10")), bf("1"));

    // Ties give the second argument.
    const BigFloat a = bf("1.0"), b = BigFloat(Big("1"), zt::BigFloatType::infinity);
    EXPECT_EQ(BigFloat::max(a, b).kind(), zt::BigFloatType::infinity);
    EXPECT_EQ(BigFloat::min(a, b).kind(), zt::BigFloatType::infinity);
}

TEST(BigFloat, ParsingAndComparison) {
    // The same forms Big refuses are refused here. tryParse gives an empty optional for bad or
    // absent text instead of throwing.
    EXPECT_THROW(BigFloat::parse("+1"), BigError);
    EXPECT_THROW(BigFloat::parse(" 1"), BigError);
    EXPECT_EQ(BigFloat::parse("1E3"), bf("1000"));
    EXPECT_FALSE(BigFloat::tryParse("abc").has_value());
    EXPECT_FALSE(BigFloat::tryParse(std::optional<std::string>()).has_value());
    // Numeric operands compare by value. A text operand throws UnsupportedOperationError instead
    // of being parsed.
    EXPECT_TRUE(bf("1.5") == 1.5);
    EXPECT_TRUE(bf("2") > 1);
    EXPECT_TRUE(bf("0.1") <= 0.1);
    try {
        (void)(bf("1") == std::string_view("1"));
        ADD_FAILURE() << "comparison with text did not raise";
    } catch (const zt::UnsupportedOperationError& e) {
        EXPECT_STREQ(e.what(), "Unsupported operator on BigFloat");
    }
}

TEST(BigFloat, SortingPutsTheNaNMarkerLast) {
    std::vector<BigFloat> values = {BigFloat::nan(), bf("3"), bf("-1"), bf("0"), bf("-3") * bf("0"), bf("2")};
    // compareTo puts -0 before 0 and nan last, and nan equals itself. The hash ignores trailing
    // zeros, so 1.50 and 1.5 hash alike.
    std::sort(values.begin(), values.end(), [](const BigFloat& a, const BigFloat& b) { return a.compareTo(b) < 0; });
    EXPECT_EQ(values.front(), bf("-1"));
    EXPECT_TRUE(std::signbit(values[1].toDouble()));  // -0.0 before 0.0
    EXPECT_TRUE(values.back().isNaN());
    EXPECT_EQ(BigFloat::nan().compareTo(BigFloat::nan()), 0);
    EXPECT_EQ(std::hash<BigFloat>()(bf("1.50")), std::hash<BigFloat>()(bf("1.5")));
}

TEST(MathHelper, Geometry) {
    using namespace zt::MathHelper;
    EXPECT_DOUBLE_EQ(distance(0, 0, 3, 4), 5);
    // The point (10, 5) lies past the segment's end at (1, 0), yet the result is 5, its height
    // above the x axis: the distance is taken to the whole line.
    EXPECT_DOUBLE_EQ(distancePointLine(10, 5, 0, 0, 1, 0), 5);  // beyond the segment's end
    // A zero-length segment gives NaN, as does an angle between two equal points. Angles are in
    // radians from the positive x axis, positive toward rising y, and π for a leftward line.
    EXPECT_TRUE(std::isnan(distancePointLine(1, 1, 2, 2, 2, 2)));
    EXPECT_DOUBLE_EQ(angleFromLine(0, 0, 0, 5), 1.5707963267948966);
    EXPECT_DOUBLE_EQ(angleFromLine(0, 0, 0, -5), -1.5707963267948966);
    EXPECT_DOUBLE_EQ(angleFromLine(0, 0, -1, 0), M_PI);
    EXPECT_TRUE(std::isnan(angleFromLine(1, 1, 1, 1)));
}
