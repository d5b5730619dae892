// Runs random cases through Big and through big.js (the library whose behaviour Big follows)
// and expects identical answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>

#include "core/math/Big.h"
#include "core/math/NumberText.h"
#include "support/TestSupport.h"

using zt::Big;
using zt::BigError;
using zt::BigErrorCode;

namespace {

// One line for the oracle: the op name and its operand texts, with b left empty for single-operand
// ops.
struct Case {
    std::string op, a, b;
};

// Every random choice comes from one Mersenne Twister seeded by the caller. A fixed seed therefore
// reproduces the same case list on every run, and a reported mismatch can be rerun as is.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Both ends are inclusive, as with uniform_int_distribution.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string digits(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + pick(0, 9));
        return s;
    }

    // A decimal text; maxExp bounds the written exponent.
    std::string number(int maxExp) {
        // Three draws in ten return fixed edge forms: zeros of both signs, small integers with a
        // .5 tie, and well-known double texts. The rest build a random sign, integer part,
        // fraction and optional exponent.
        switch (pick(0, 9)) {
            case 0: return pick(0, 1) ? "0" : (pick(0, 1) ? "-0" : "-0.000e5");
            case 1: return std::to_string(pick(-20, 20)) + (pick(0, 1) ? ".5" : "");  // ties
            case 2: {  // a well-known double's text
                const char* texts[] = {"0.1", "0.2", "0.3", "1.7976931348623157e308", "5e-324",
                                       "123456789012345678901234567890", "0.000001", "0.0000001", "1e21",
                                       "1e20", "9.999999999999999999999", "2.5", "-2.5", "1E3", ".5", "7."};
                return texts[pick(0, 15)];
            }
            default: break;
        }
        // A minus sign comes one time in three.
        std::string s = pick(0, 2) == 0 ? "-" : "";
        const int intLen = pick(0, 12), fracLen = pick(0, 14);
        // An empty integer part is kept when a fraction follows, giving forms like ".5". With
        // neither part, a lone "0" is written so the text is never empty. With no fraction, one
        // draw in nine adds a bare trailing point, as in "7.".
        s += intLen ? digits(intLen) : (fracLen ? "" : "0");
        if (fracLen) s += "." + digits(fracLen);
        else if (pick(0, 8) == 0) s += ".";
        // One text in three gets an exponent, in either letter case. A "+" appears on half of the
        // non-negative exponents.
        if (pick(0, 2) == 0) {
            s += pick(0, 1) ? "e" : "E";
            const int exp = pick(-maxExp, maxExp);
            if (exp >= 0 && pick(0, 1)) s += "+";
            s += std::to_string(exp);
        }
        return s;
    }

    // A long mantissa (1 to maxLen digits, no leading zero) with a written exponent.
    std::string longNumber(int maxLen, int exponent) {
        std::string s = pick(0, 2) == 0 ? "-" : "";
        const std::string d = digits(pick(1, maxLen));
        s += static_cast<char>('1' + pick(0, 8));
        if (!d.empty()) s += "." + d;
        return s + "e" + std::to_string(exponent);
    }

    // Thirteen texts that are not plain decimals, indexed by pick(0, 12): signs, spaces,
    // non-finite names, empty exponents, doubled signs and points, empty text, letters and hex.
    std::string malformed() {
        const char* texts[] = {"+1", " 1", "1 ", "NaN", "Infinity", "1e", "--1", "1.2.3", "", "abc", "0x10", "1e+",
                               "infinity"};
        return texts[pick(0, 12)];
    }

private:
    std::mt19937 rng_;
};

// The fixed seed makes both the list and the number of refusals counted below the same on every
// run. The counts give 24000 short random cases and 1400 long ones, above the 20000 asserted in
// the test.
std::vector<Case> makeCases() {
    Generator g(20261214);
    std::vector<Case> cases;
    auto add = [&](const std::string& op, int count, int maxExp, bool binary) {
        for (int i = 0; i < count; ++i) {
            // About one a in 41 is malformed. b always comes from number().
            std::string a = g.pick(0, 40) == 0 ? g.malformed() : g.number(maxExp);
            std::string b = binary ? g.number(maxExp) : "";
            // About one division in six swaps b for a listed divisor, 0 included, so division by
            // zero and exact or tied 20th decimals are exercised.
            if (op == "div" && g.pick(0, 5) == 0) {  // divisors that end exactly or tie at the 20th place
                const char* divisors[] = {"2", "8", "16", "3", "7", "0.5", "4e20", "2e-20", "1024", "0"};
                b = divisors[g.pick(0, 9)];
            }
            cases.push_back({op, a, b});
        }
    };
    add("parse", 3000, 400, false);
    add("add", 3000, 40, true);
    add("sub", 3000, 40, true);
    add("times", 3000, 400, true);
    add("div", 3000, 30, true);
    add("cmp", 2000, 400, true);
    add("round", 2000, 25, false);
    add("abs", 1000, 400, false);
    add("toNumber", 3000, 400, false);
    add("sign", 1000, 40, false);

    // Long mantissas and far-apart exponents on both sides of Big's bounds.
    auto addLong = [&](const std::string& op, int count, int maxLenA, int maxLenB, int minGap, int maxGap) {
        for (int i = 0; i < count; ++i) {
            const int ea = g.pick(-600, 600);
            cases.push_back({op, g.longNumber(maxLenA, ea), g.longNumber(maxLenB, ea - g.pick(minGap, maxGap))});
        }
    };
    addLong("add", 300, 600, 600, -1010, 1010);
    addLong("sub", 300, 600, 600, -1010, 1010);
    addLong("times", 200, 600, 600, -300, 300);
    addLong("div", 200, 400, 400, -50, 1100);
    // Short divisors with gaps of 900 to 1000 give quotients with about that many integer digits
    // plus 20 decimals, close to either side of the digit bound.
    addLong("div", 100, 60, 3, 900, 1000);
    addLong("cmp", 100, 900, 900, -2, 2);
    // Mantissas of up to 1101 digits fall on either side of the digit bound when parsed or
    // rounded.
    addLong("round", 100, 1100, 1, 0, 0);
    addLong("parse", 100, 1100, 1, 0, 0);
    return cases;
}

// Produces the same line forms as the oracle: errors become ERR:divByZero or ERR:type, and sign
// becomes "-" or "+". For toNumber, a negative zero is spelled "-0" so that a wrong zero sign
// shows up as a mismatch.
std::string ours(const Case& c) {
    try {
        const Big x(c.a);
        if (c.op == "parse") return x.toString();
        if (c.op == "add") return x.add(Big(c.b)).toString();
        if (c.op == "sub") return x.sub(Big(c.b)).toString();
        if (c.op == "times") return x.times(Big(c.b)).toString();
        if (c.op == "div") return x.div(Big(c.b)).toString();
        if (c.op == "cmp") return std::to_string(x.cmp(Big(c.b)));
        if (c.op == "round") return x.selfRound().toString();
        if (c.op == "abs") return x.abs().toString();
        if (c.op == "toNumber") {
            const double n = x.toNumber();
            return n == 0 && std::signbit(n) ? "-0" : zt::NumberText::shortest(n);
        }
        if (c.op == "sign") return x.sign() < 0 ? "-" : "+";
        return "unknown";
    } catch (const BigError& e) {
        return e.code() == BigErrorCode::divByZero ? "ERR:divByZero" : "ERR:type";
    }
}

// Whether a decimal text (an operand, or big.js's answer) has more digits or a larger exponent
// than a Big may hold: Big then refuses the case as `type`. False for anything else.
bool beyondBounds(const std::string& text) {
    const size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    std::int64_t written = 0;
    if (e != std::string::npos) {
        std::string exp = text.substr(e + 1);
        if (!exp.empty() && exp[0] == '+') exp.erase(0, 1);
        // An exponent that is not a number or does not fit in int64 returns false, which leaves
        // the case to be judged as an ordinary mismatch.
        if (std::from_chars(exp.data(), exp.data() + exp.size(), written).ec != std::errc()) return false;
    }
    std::string digits;
    std::int64_t point = -1;
    for (char ch : mantissa) {
        // The sign and any other non-digit are skipped; only the point's place among the digits is
        // kept.
        if (ch == '.') point = static_cast<std::int64_t>(digits.size());
        else if (ch >= '0' && ch <= '9') digits.push_back(ch);
    }
    // Without a point, the point sits after the last digit.
    if (point < 0) point = static_cast<std::int64_t>(digits.size());
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return false;
    const auto count = static_cast<std::int64_t>(digits.find_last_not_of('0') - first + 1);
    // exponent is the power of ten of the first non-zero digit. For "0.0045e3": digits "00045",
    // point 1, first 3, so 1 - 3 - 1 + 3 = 0, which is right for 4.5. count is 2, from index 3 to
    // the last non-zero at 4.
    const std::int64_t exponent = point - static_cast<std::int64_t>(first) - 1 + written;
    return count > Big::maxDigits || std::llabs(exponent) > Big::maxExponent;
}

}  // namespace

TEST(BigDifferential, MatchesBigJsOnRandomCases) {
    // A missing big.js is a failure rather than a skip, so the suite cannot pass without the
    // comparison. FAIL returns from the test.
    if (!QDir(zt::test::npmDir() + "/node_modules/big.js").exists())
        FAIL() << "big.js is not installed in " << zt::test::npmDir().toStdString() << " (run ./scripts/test)";
    const std::vector<Case> cases = makeCases();
    ASSERT_GE(cases.size(), 20000u);

    std::string input;
    // One tab-separated line per case. The loop below pairs the oracle's nth output line with the
    // nth case.
    for (const Case& c : cases) input += c.op + "\t" + c.a + "\t" + c.b + "\n";
    const QByteArray output = zt::test::runNode({zt::test::sourcePath("tests/tools/bigjs_oracle.js")},
                                                QByteArray::fromStdString(input));
    std::istringstream lines(output.toStdString());
    int mismatches = 0, refused = 0;
    size_t i = 0;
    for (std::string expected; std::getline(lines, expected); ++i) {
        ASSERT_LT(i, cases.size());
        const std::string actual = ours(cases[i]);
        const Case& c = cases[i];
        // A type refusal counts as agreement only when the oracle's answer or an operand lies
        // beyond Big's bounds. Any other difference is a mismatch, and only the first 20 are
        // reported in detail.
        if (actual == "ERR:type" && (beyondBounds(expected) || beyondBounds(c.a) || beyondBounds(c.b))) {
            ++refused;
            continue;
        }
        if (actual != expected && ++mismatches <= 20)
            ADD_FAILURE() << cases[i].op << "(" << cases[i].a << ", " << cases[i].b << "): big.js " << expected
                          << ", ours " << actual;
    }
    // Equal counts show that the oracle answered every case, with none dropped or added.
    EXPECT_EQ(i, cases.size());
    EXPECT_EQ(mismatches, 0) << "of " << cases.size() << " cases";
    // The long cases reach past the bounds often enough to test the refusals, not always.
    EXPECT_GT(refused, 200);
    EXPECT_LT(refused, 1000);
}
