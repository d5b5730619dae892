/*
 * Checks how ApiFormatter turns numbers into fixed text for an API. Both formatDouble and
 * formatBigFloat write exactly eight decimals. Both throw std::invalid_argument for any result
 * longer than twenty characters or any non-finite value. formatDouble rounds the binary double, so
 * inputs that look like halves can round down. formatBigFloat rounds the exact decimal half away
 * from zero, never writes "-0", and passes an empty optional through.
 */
#include "services/brokers/formatting/ApiFormatter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace zt {
namespace {

// Twenty characters is the limit. Eleven integer digits, the point and eight decimals make 20, and
// so do a sign with ten integer digits.
TEST(ApiFormatter, FormatDoubleWritesEightDecimalsUpToTwentyCharacters) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.10000000"},
        {0, "0.00000000"},
        {1.5, "1.50000000"},
        {12345678901.0, "12345678901.00000000"},  // 11 digits: exactly 20 characters
        {-1234567890.5, "-1234567890.50000000"},
        {0.000000015, "0.00000001"},               // the double lies below the half
        {0.123456785, "0.12345678"},               // likewise; the exact decimal rounds up
        {1000.125, "1000.12500000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApiFormatter::formatDouble(c.value), c.text) << c.value;
}

TEST(ApiFormatter, TextsOverTwentyCharactersAndNonFiniteValuesAreRefused) {
    // 123456789012.0 has twelve integer digits, 21 characters in all, and -12345678901.0 reaches
    // 21 with its sign.
    for (double value : {123456789012.0, -12345678901.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()})
        EXPECT_THROW(ApiFormatter::formatDouble(value), std::invalid_argument) << value;
    EXPECT_THROW(ApiFormatter::formatBigFloat(BigFloat::parse("123456789012")), std::invalid_argument);
    EXPECT_THROW(ApiFormatter::formatBigFloat(BigFloat::parse("-12345678901")), std::invalid_argument);
    EXPECT_THROW(ApiFormatter::formatBigFloat(BigFloat::nan()), std::invalid_argument);
    EXPECT_THROW(ApiFormatter::formatBigFloat(BigFloat::infinity()), std::invalid_argument);
}

// The digits of a huge exponent are never written out: the refusal is as short as any other.
TEST(ApiFormatter, AHugeExponentIsRefusedWithoutWritingItsDigits) {
    // 1e20 is refused like the huge exponents, since its 21 integer digits already pass twenty
    // characters. The message stays under 80 characters because those digits are not written.
    for (const char* text : {"1e100000000", "-9.5e999999", "1e20"}) {
        try {
            ApiFormatter::formatBigFloat(BigFloat::parse(text));
            ADD_FAILURE() << text << " was written";
        } catch (const std::invalid_argument& error) {
            EXPECT_LT(std::string_view(error.what()).size(), 80u) << text;
            EXPECT_NE(std::string_view(error.what()).find("longer than 20 characters"), std::string_view::npos);
        }
    }
    // A huge negative exponent is not refused; it rounds to zero at eight decimals.
    EXPECT_EQ(ApiFormatter::formatBigFloat(BigFloat::parse("1e-100000000")), "0.00000000");
    EXPECT_EQ(ApiFormatter::formatBigFloat(BigFloat::parse("1e10")), "10000000000.00000000");
}

TEST(ApiFormatter, FormatBigFloatRoundsTheExactDecimalNeverADouble) {
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"0.123456785", "0.12345679"},                       // an exact half goes up
        {"12345678901.123456789", "12345678901.12345679"},   // a double would give ...12345680
        {"0.1", "0.10000000"},
        {"99999999.999999995", "100000000.00000000"},        // the carry runs into the integer part
        {"0.000000005", "0.00000001"},
        {"0.0000000049", "0.00000000"},
        {"-0.0000000049", "0.00000000"},                     // no "-0"
        {"-2.123456785", "-2.12345679"},                     // half away from zero
        {"1e-20", "0.00000000"},
        {"7", "7.00000000"},
        {"12345678901", "12345678901.00000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApiFormatter::formatBigFloat(BigFloat::parse(c.value)), c.text) << c.value;
    // An empty optional in gives an empty optional out, not a refusal.
    EXPECT_EQ(ApiFormatter::formatBigFloat(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace zt
