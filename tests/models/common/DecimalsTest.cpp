#include <gtest/gtest.h>

#include "models/common/Decimals.h"

using zt::BigFloat;

TEST(Decimals, FloorIsTheLargestWholeNumberNotAbove) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", "2"},       {"-2.5", "-3"},     {"0.5", "0"},       {"-0.5", "-1"},
        {"120", "120"},     {"-120", "-120"},   {"1.23e5", "123000"}, {"123.456", "123"},
        {"-123.456", "-124"}, {"0", "0"},
        // Whole numbers far above the point are their own floor; their zeros are never written out.
        {"1e900000000000", "1e+900000000000"}, {"-1.5e900000000000", "-1.5e+900000000000"},
        {"-1.5e-900000000000", "-1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(zt::Decimals::floor(BigFloat::parse(in)).toString(), out) << in;
}
