#include "services/data_analysis/JournalDecimal.h"

#include <gtest/gtest.h>

using namespace zt;

// The pairing's decimals give what BigFloat gives: within 128 bits and beyond them (where they
// fall back to BigFloat), with many decimals, negative values and the not-a-number marker.
TEST(JournalDecimalTest, GivesTheResultsOfBigFloat) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "0.25"},
        {"-3.125", "2"},
        {"0.1", "0.2"},
        {"123456789.123456789", "0.000000001"},
        {"10.5", "10.50"},
        {"0", "-0.001"},
        {"0.33333333333333333333", "3"},  // a quote amount over a price: 20 decimals
        {"1e30", "1e-30"},                 // beyond 36 digits once aligned
        {"99999999999999999999.9999999999999999", "3"},
        {"9999999999999999999999999999999999.99", "99"},  // a product beyond 128 bits
        {"123e25", "7"},
    };
    for (const auto& [x, y] : cases) {
        SCOPED_TRACE(std::string(x) + " and " + y);
        const BigFloat a = BigFloat::parse(x);
        const BigFloat b = BigFloat::parse(y);
        const JournalDecimal da(a);
        const JournalDecimal db(b);
        EXPECT_EQ(JournalDecimal::productToDouble(da, db), (a * b).toDouble());
        EXPECT_EQ((da - db).toBigFloat(), a - b);
        EXPECT_EQ(((da - db) - db).toBigFloat(), a - b - b);
        EXPECT_EQ(da < db, a < b);
        EXPECT_EQ(db < da, b < a);
        EXPECT_EQ(JournalDecimal::min(da, db).toBigFloat(), BigFloat::min(a, b));
        EXPECT_EQ(da.isPositive(), a > BigFloat::zero());
        EXPECT_EQ((da - da).isPositive(), false);
        EXPECT_EQ(da.toBigFloat().toString(), a.toString());
    }
    // The not-a-number marker stays itself and positive, as the pairing has always read it.
    const JournalDecimal nan(BigFloat::nan());
    EXPECT_TRUE(nan.isPositive());
    EXPECT_TRUE(nan.toBigFloat().isNaN());
    EXPECT_EQ((nan - JournalDecimal(BigFloat::one())).toBigFloat(), BigFloat::nan() - BigFloat::one());
}
