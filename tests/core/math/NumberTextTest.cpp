// Number texts against ECMAScript itself: Node's toFixed, toPrecision and String are the
// reference for random doubles, exact ties and the awkward corners.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/math/NumberText.h"
#include "support/TestSupport.h"

using namespace zt;

namespace {

// One double, together with a toFixed digit count and a toPrecision precision drawn for it.
struct Sample {
    double value;
    int digits;
    int precision;
};

// The fixed seed keeps the list the same on every run. The listed corners come first, and random
// values fill the list to 12000. digits is usually 0 to 12, one time in ten 0 to 100; precision is
// usually 1 to 21, one time in ten 1 to 100. Both therefore reach the ends of their allowed
// ranges.
std::vector<Sample> makeSamples() {
    std::mt19937_64 rng(20261215);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto anyDigits = [&] { return pick(0, 9) == 0 ? pick(0, 100) : pick(0, 12); };
    auto anyPrecision = [&] { return pick(0, 9) == 0 ? pick(1, 100) : pick(1, 21); };
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 1000.125, -1000.125, 1.005, 0.125, 0.375,
                                  1e21, 999999999999999999999.0, 1e-7, 123.456, 5e-324, 1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 9.5, 99.95, 0.05, 2.5e6, 999999.5, 1e-6,
                                  4.35, 0.000001234, 1234.5, 100, 100000};
    while (values.size() < 12000) {
        switch (pick(0, 5)) {
            case 0: {  // exact ties: odd multiples of a power of two below one, at several scales
                const int shift = pick(1, 12);
                const double k = static_cast<double>(std::uniform_int_distribution<std::int64_t>(-2000000, 2000000)(rng));
                // (2k + 1) / 2^shift is an odd multiple of 2^-shift, e.g. k = 1 and shift = 2 give
                // 0.75. Its decimal text ends in 5, so it ties when rounded one place shorter.
                values.push_back((2 * k + 1) / std::ldexp(1.0, shift));
                break;
            }
            case 1:  // any bit pattern (NaNs and infinities included)
                // rng() returns 64 random bits, which are reinterpreted as a double.
                values.push_back(std::bit_cast<double>(rng()));
                break;
            case 2:  // prices: a few decimals, the usual case
                values.push_back(std::round(std::uniform_real_distribution<double>(-1e6, 1e6)(rng) * 1000) / 1000);
                break;
            case 3:  // whole numbers around the exponential switch-over
                // Whole numbers up to 2^80, about 1.2e24, on both sides of 1e21, where String
                // switches to exponent form.
                values.push_back(std::round(std::ldexp(std::uniform_real_distribution<double>(0.5, 1)(rng), pick(0, 80))));
                break;
            default:  // any magnitude
                values.push_back(std::uniform_real_distribution<double>(1, 10)(rng) * std::pow(10.0, pick(-25, 25)) *
                                 (pick(0, 1) ? 1 : -1));
        }
    }
    std::vector<Sample> samples;
    for (double v : values) samples.push_back({v, anyDigits(), anyPrecision()});
    return samples;
}

}  // namespace

TEST(NumberText, MatchesEcmaScriptOnRandomDoublesAndTies) {
    const auto samples = makeSamples();
    QByteArray input;
    for (const auto& s : samples) {
        char line[64];
        // The double is sent as its 16 hex bit digits, so no decimal text on the way can change
        // the value the oracle reads.
        std::snprintf(line, sizeof line, "%016llx\t%d\t%d\n",
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(s.value)), s.digits, s.precision);
        input += line;
    }
    const QList<QByteArray> lines =
        test::runNode({test::sourcePath("tests/tools/numbertext_oracle.js")}, input).split('\n');
    // ASSERT_GE allows the empty piece after the final newline.
    ASSERT_GE(lines.size(), static_cast<qsizetype>(samples.size()));

    int mismatches = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        // Each line holds the four answers in the same order as got and names: toFixed,
        // toPrecision, String, real.
        const QList<QByteArray> want = lines[static_cast<qsizetype>(i)].split('\t');
        ASSERT_EQ(want.size(), 4);
        const std::string got[4] = {NumberText::toFixed(s.value, s.digits), NumberText::toPrecision(s.value, s.precision),
                                    NumberText::shortest(s.value), NumberText::real(s.value)};
        const char* names[4] = {"toFixed", "toPrecision", "String", "real"};
        for (int k = 0; k < 4; ++k) {
            if (got[k] == want[k].toStdString()) continue;
            // Only the first 20 mismatches are reported in detail, but every one counts toward the
            // final check.
            if (++mismatches <= 20)
                ADD_FAILURE() << names[k] << " of " << NumberText::shortest(s.value) << " (digits " << s.digits
                              << ", precision " << s.precision << "): got " << got[k] << ", want "
                              << want[k].toStdString();
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << samples.size() << " doubles";
}

TEST(NumberText, KnownFormsAndArgumentRanges) {
    EXPECT_EQ(NumberText::toFixed(1000.125, 2), "1000.13");
    EXPECT_EQ(NumberText::toFixed(1.005, 2), "1.00");  // the double lies just below the half
    EXPECT_EQ(NumberText::toFixed(-0.0001, 2), "-0.00");
    EXPECT_EQ(NumberText::toFixed(0.5, 0), "1");
    // At 1e21 and above, toFixed gives the String form rather than fixed digits.
    EXPECT_EQ(NumberText::toFixed(1e21, 2), "1e+21");
    // toPrecision uses exponent form when the exponent is at least the precision (6 here) or below
    // -6, as at 1.2e-7, and keeps trailing zeros.
    EXPECT_EQ(NumberText::toPrecision(2500000, 6), "2.50000e+6");
    EXPECT_EQ(NumberText::toPrecision(0.0000001234, 2), "1.2e-7");
    EXPECT_EQ(NumberText::toPrecision(0.15, 1), "0.1");  // 0.15 is stored below the half
    EXPECT_EQ(NumberText::toPrecision(999.95, 4), "1000");  // and 999.95 above it, carrying a digit
    // 99.5 rounds to 100 at precision 2. Its exponent 2 then reaches the precision, so the result
    // is written as 1.0e+2.
    EXPECT_EQ(NumberText::toPrecision(99.5, 2), "1.0e+2");
    // real always shows a fraction part and drops the sign of zero.
    EXPECT_EQ(NumberText::real(14), "14.0");
    EXPECT_EQ(NumberText::real(-0.0), "0.0");
    EXPECT_EQ(NumberText::real(0.25), "0.25");
    // toFixed accepts 0 to 100 digits, and toPrecision needs at least 1. Values out of range throw
    // std::out_of_range.
    EXPECT_THROW(NumberText::toFixed(1, 101), std::out_of_range);
    EXPECT_THROW(NumberText::toFixed(1, -1), std::out_of_range);
    EXPECT_THROW(NumberText::toPrecision(1, 0), std::out_of_range);
    EXPECT_EQ(NumberText::toPrecision(std::nan(""), 0), "NaN");  // as in ECMAScript: non-finite first
}
