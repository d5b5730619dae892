#include "services/data_analysis/JournalDecimal.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zt;

namespace {

// The result of a pairing decimal's operation, or none when it raised its overflow.
template <typename F>
auto journalTry(F&& operation) -> std::optional<decltype(operation())> {
    try {
        return operation();
    } catch (const JournalDecimalOverflow&) {
        return std::nullopt;
    }
}

// A pairing decimal's answers for the values a and b, against BigFloat's.
template <typename Number>
void journalCheckDecimals(const BigFloat& a, const BigFloat& b, const Number& da, const Number& db) {
    EXPECT_EQ(Number::productToDouble(da, db), (a * b).toDouble());
    EXPECT_EQ(da < db, a < b);
    EXPECT_EQ(db < da, b < a);
    EXPECT_EQ(Number::min(da, db).toBigFloat(), BigFloat::min(a, b));
    EXPECT_EQ(da.isPositive(), a > BigFloat::zero());
    EXPECT_EQ(da.toBigFloat().toString(), a.toString());
    if (const auto difference = journalTry([&] { return (da - db) - db; }))
        EXPECT_EQ(difference->toBigFloat(), a - b - b);
    else
        EXPECT_FALSE((std::is_same_v<Number, JournalExactDecimal>));
    EXPECT_FALSE((da - da).isPositive());
    if (b.value().isZero()) return;
    if (const auto quotient = journalTry([&] { return Number::quotient(da, db); }))
        EXPECT_EQ(quotient->toBigFloat().toString(), (a / b).toString());
    else
        EXPECT_FALSE((std::is_same_v<Number, JournalExactDecimal>));
}

}  // namespace

// The pairing's decimals give what BigFloat gives: within 128 bits, and beyond them where the
// 128-bit kind raises its overflow and the exact kind takes over; with many decimals, negative
// values, quotients rounded to 20 decimals and the not-a-number marker.
TEST(JournalDecimalTest, GivesTheResultsOfBigFloat) {
    struct Case {
        const char* a;
        const char* b;
        bool fits;  // both values fit the 128-bit kind
    };
    const Case cases[] = {
        {"1.5", "0.25", true},
        {"-3.125", "2", true},
        {"0.1", "0.2", true},
        {"123456789.123456789", "0.000000001", true},
        {"10.5", "10.50", true},
        {"0", "-0.001", true},
        {"2", "3", true},                                    // 0.66666666666666666667, rounded half-up
        {"1", "-7", true},
        {"12345.678", "1234.5", true},
        {"0.33333333333333333333", "3", true},              // a quote amount over a price: 20 decimals
        {"1e30", "1e-30", true},                             // beyond 36 digits once aligned
        {"99999999999999999999.9999999999999999", "3", true},
        {"9999999999999999999999999999999999.99", "99", true},  // a product beyond 128 bits
        {"123e25", "7", true},
        {"1e40", "2", false},
        {"0.5", "1e-40", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " and " + c.b);
        const BigFloat a = BigFloat::parse(c.a);
        const BigFloat b = BigFloat::parse(c.b);
        journalCheckDecimals(a, b, JournalExactDecimal::of(a), JournalExactDecimal::of(b));
        const auto da = journalTry([&] { return JournalDecimal::of(a); });
        const auto db = journalTry([&] { return JournalDecimal::of(b); });
        ASSERT_EQ(da && db, c.fits);
        if (c.fits) journalCheckDecimals(a, b, *da, *db);
    }
    // A division by zero is left to BigFloat, which raises its own error.
    EXPECT_THROW(JournalDecimal::quotient(JournalDecimal::of(BigFloat::one()), JournalDecimal::of(BigFloat::zero())),
                 JournalDecimalOverflow);
    // The not-a-number marker does not fit; as BigFloat it stays itself and positive, as the
    // pairing has always read it.
    EXPECT_THROW(JournalDecimal::of(BigFloat::nan()), JournalDecimalOverflow);
    const auto nan = JournalExactDecimal::of(BigFloat::nan());
    EXPECT_TRUE(nan.isPositive());
    EXPECT_TRUE(nan.toBigFloat().isNaN());
    EXPECT_EQ((nan - JournalExactDecimal::of(BigFloat::one())).toBigFloat(), BigFloat::nan() - BigFloat::one());
}
