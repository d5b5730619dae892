// Texts and results beyond the digit and exponent bounds of Big are refused as `type` before
// their digits are written out; everything within them keeps its exact answer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/Big.h"
#include "core/math/NumberText.h"

using zt::Big;
using zt::BigError;
using zt::BigErrorCode;

namespace {

// Runs one operation on Big and returns either the printed result or the error code's name, so
// each case compares as a single string. Operands are parsed inside the try, so a refused operand
// also yields "type". Any BigError code other than type is reported as "divByZero".
std::string eval(const std::string& op, const std::string& a, const std::string& b = "") {
    try {
        const Big x(a);
        if (op == "parse") return x.toString();
        if (op == "add") return x.add(Big(b)).toString();
        if (op == "sub") return x.sub(Big(b)).toString();
        if (op == "times") return x.times(Big(b)).toString();
        if (op == "div") return x.div(Big(b)).toString();
        if (op == "cmp") return std::to_string(x.cmp(Big(b)));
        if (op == "round") return x.selfRound().toString();
        // toNumber goes through NumberText::shortest so that doubles compare in one text form,
        // e.g. "Infinity" for an exponent past the double range and "0" for one below it.
        if (op == "toNumber") return zt::NumberText::shortest(x.toNumber());
        return "unknown op";
    } catch (const BigError& e) {
        return e.code() == BigErrorCode::type ? "type" : "divByZero";
    }
}

std::string repeat(char digit, size_t count) { return std::string(count, digit); }

}  // namespace

TEST(BigBounds, FarApartExponentsAreNeverWrittenOut) {
    struct Case {
        const char *op, *a, *b, *expected;
    };
    // Rows whose exact result would need an enormous digit string expect "type". For example,
    // 1e1000000000 + 1 would need 1000000001 digits. Results that stay short at the same exponents
    // still succeed, such as 1e1000000000 / 2 = 5e+999999999. The last rows place the exponent
    // bound at 10^15 either way: 1e-999999999999999 times 0.1 reaches -10^15 and is kept, while
    // times 0.01 passes it.
    const Case cases[] = {
        {"add", "1e1000000000", "1", "type"},
        {"sub", "1e1000000000", "1", "type"},
        {"add", "8e98000000000", "1", "type"},
        {"add", "-8e98000000000", "1", "type"},
        {"sub", "1", "8e98000000000", "type"},
        {"add", "1e-999999999999999", "1e999999999999999", "type"},
        {"cmp", "8e98000000000", "1", "1"},
        {"cmp", "-1e-999999999999999", "-1e-999999999999998", "1"},
        {"div", "1e1000000000", "3", "type"},
        {"div", "1e1000000000", "2", "5e+999999999"},
        {"div", "1e1000000000", "1.6", "6.25e+999999999"},
        {"div", "1", "7e-999999999999999", "type"},
        {"div", "1", "1e-999999999999999", "1e+999999999999999"},
        {"div", "1e-999999999999999", "3", "0"},
        {"div", "1e999999999999999", "1e-999999999999999", "type"},
        {"times", "1e500000000000000", "1e499999999999999", "1e+999999999999999"},
        {"times", "1e999999999999999", "1e999999999999999", "type"},
        {"times", "1e-999999999999999", "0.1", "1e-1000000000000000"},
        {"times", "1e-999999999999999", "0.01", "type"},
        {"round", "1.5e-999999999999999", "", "0"},
        {"round", "9.5e999999999999999", "", "9.5e+999999999999999"},
        {"toNumber", "1e999999999999999", "", "Infinity"},
        {"toNumber", "1e-999999999999999", "", "0"},
        // The exponent bound itself, written and reached.
        {"parse", "1e1000000000000000", "", "1e+1000000000000000"},
        {"parse", "10e999999999999999", "", "1e+1000000000000000"},
        {"parse", "100e999999999999999", "", "type"},
        {"parse", "1e1000000000000001", "", "type"},
        {"parse", "0.001e-999999999999998", "", "type"},
        {"add", "9e1000000000000000", "1e1000000000000000", "type"},
    };
    // The streamed op and operands name the failing row, because EXPECT_EQ lets the loop go on
    // after a mismatch.
    for (const Case& c : cases) EXPECT_EQ(eval(c.op, c.a, c.b), c.expected) << c.op << "(" << c.a << ", " << c.b << ")";
}

TEST(BigBounds, LongTextsAreRefusedPastTheDigitBound) {
    // full has exactly maxDigits significant digits, a 1 followed by n - 1 twos, and prints in
    // exponent form as 1.22...2e+(n-1). One more digit, written plain or after a point with an
    // exponent, is refused.
    const size_t n = static_cast<size_t>(Big::maxDigits);
    const std::string full = "1" + repeat('2', n - 1);
    EXPECT_EQ(eval("parse", full), "1." + repeat('2', n - 1) + "e+" + std::to_string(n - 1));
    EXPECT_EQ(eval("parse", full + "2"), "type");
    // With a leading point the text still carries n + 1 significant digits, and the e3 exponent
    // does not reduce that count.
    EXPECT_EQ(eval("parse", "-0." + full + "7e3"), "type");
    EXPECT_EQ(eval("parse", repeat('7', 100000)), "type");
    // Zeros around the digits do not count: only the digits from the first to the last non-zero.
    EXPECT_EQ(eval("parse", "1" + repeat('0', 100000)), "1e+100000");
    EXPECT_EQ(eval("parse", "0." + repeat('0', 100000) + "1"), "1e-100001");
    const std::string digits = "1." + repeat('0', n - 2) + "1";
    const std::string zeros = repeat('0', 5000);
    // digits has n significant digits with n - 2 zeros between its two ones. The 5000 zeros on
    // each side only pad the integer and fraction parts, so the text prints back exactly as
    // digits.
    EXPECT_EQ(eval("parse", zeros + digits + zeros), digits);
}

TEST(BigBounds, ResultsAsLongAsABigHoldsStayExact) {
    const size_t n = static_cast<size_t>(Big::maxDigits);
    // Sums and differences up to the bound, and one digit past it.
    EXPECT_EQ(eval("add", "1e" + std::to_string(n - 1), "1"), "1." + repeat('0', n - 2) + "1e+" + std::to_string(n - 1));
    EXPECT_EQ(eval("add", "1e" + std::to_string(n), "1"), "type");
    // 10^n - 1 is n nines and fits. 10^(n+1) - 1 would be n + 1 nines and is refused.
    EXPECT_EQ(eval("sub", "1e" + std::to_string(n), "1"), "9." + repeat('9', n - 1) + "e+" + std::to_string(n - 1));
    EXPECT_EQ(eval("sub", "1e" + std::to_string(n + 1), "1"), "type");
    // Products: (10^500 - 1)^2 has exactly maxDigits digits.
    const std::string nines = repeat('9', n / 2);
    // 10^1000 - 2*10^500 + 1 prints as 9, then n/2 - 2 nines, an 8, n/2 - 1 zeros and a final 1.
    // Adding one digit to either factor pushes the product past the bound.
    EXPECT_EQ(eval("times", nines, nines),
              "9." + repeat('9', n / 2 - 2) + "8" + repeat('0', n / 2 - 1) + "1e+" + std::to_string(n - 1));
    EXPECT_EQ(eval("times", nines + "9", nines), "type");
    // Quotients: 10^k / 3 carries k + 20 digits.
    EXPECT_EQ(eval("div", "1e" + std::to_string(n - 20), "3"), "3." + repeat('3', n - 1) + "e+" + std::to_string(n - 21));
    EXPECT_EQ(eval("div", "1e" + std::to_string(n - 19), "3"), "type");

    // An exact quotient far below the 20th decimal's precision: 10^1500 / 2^1000 = 5^1000 x 10^500.
    Big powerOfTwo(1);
    // Built by repeated times so that each step stays exact.
    for (int i = 0; i < 1000; ++i) powerOfTwo = powerOfTwo.times(Big(2));
    const Big x("1e1500");
    const Big q = x.div(powerOfTwo);
    EXPECT_TRUE(q.times(powerOfTwo).eq(x));
    // 5^1000 has 699 digits, and the 10^500 factor only moves the exponent, so exactly 699 digits
    // are stored.
    EXPECT_EQ(q.digits().size(), 699u);
    // Not exact against 3^600: far more than maxDigits digits before the 20th decimal.
    Big powerOfThree(1);
    for (int i = 0; i < 600; ++i) powerOfThree = powerOfThree.times(Big(3));
    // 10^1500 / 3^600 has about 1214 integer digits before the 20 decimals it would also carry,
    // well past maxDigits, so the division throws.
    EXPECT_THROW(x.div(powerOfThree), BigError);
}
