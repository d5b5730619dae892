// Decimal texts and arithmetic. An input is two texts separated by its first line break (a
// text alone is paired with itself). Each text is parsed as Big and as BigFloat; the two
// numbers then go through every operation, and each result is checked against the others:
// text round trips, the double against the C library's reading of the same text, sums against
// differences, products against sums, quotients against their exact remainder.
#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/math/Big.h"
#include "core/math/BigFloat.h"

namespace {

using zt::Big;
using zt::BigError;
using zt::BigErrorCode;
using zt::BigFloat;

// Products and remainders are checked only while they stay this small (digit operations).
constexpr std::size_t maxCheckedWork = 4'000'000;

bool sameNumber(const Big& a, const Big& b) {
    return a.digits() == b.digits() && a.exponent() == b.exponent() && (a.isZero() || a.sign() == b.sign());
}

void checkNormalised(const Big& x, std::string_view what) {
    const std::string& c = x.digits();
    ZT_FUZZ_CHECK(!c.empty(), what);
    for (char d : c) ZT_FUZZ_CHECK(d >= 0 && d <= 9, what);
    if (x.isZero()) {
        ZT_FUZZ_CHECK(c.size() == 1 && x.exponent() == 0, what);
    } else {
        ZT_FUZZ_CHECK(c.front() != 0 && c.back() != 0, what);
    }
    ZT_FUZZ_CHECK(x.sign() == 1 || x.sign() == -1, what);
}

std::optional<Big> parse(std::string_view text) {
    std::optional<Big> big;
    try {
        big = Big(text);
    } catch (const BigError& e) {
        ZT_FUZZ_CHECK(e.code() == BigErrorCode::type, text);
    }
    const std::optional<BigFloat> viaFloat = BigFloat::tryParse(text);
    ZT_FUZZ_CHECK(viaFloat.has_value() == big.has_value(), text);
    if (big) {
        checkNormalised(*big, text);
        ZT_FUZZ_CHECK(sameNumber(viaFloat->value(), *big) && viaFloat->value().sign() == big->sign(), text);
    }
    return big;
}

void checkTexts(const Big& x, std::string_view text) {
    const std::string plain = x.toString();
    ZT_FUZZ_CHECK(sameNumber(Big(plain), x), plain);
    const std::string exponential = x.toExponential();
    const Big back(exponential);
    ZT_FUZZ_CHECK(sameNumber(back, x) && back.sign() == x.sign(), exponential);
    // The double is the correctly rounded reading of the text, as the C library reads it.
    const double expected = std::strtod(std::string(text).c_str(), nullptr);
    const double actual = x.toNumber();
    ZT_FUZZ_CHECK(actual == expected && std::signbit(actual) == std::signbit(expected), text);
    const BigFloat f(x);
    ZT_FUZZ_CHECK(BigFloat::parse(f.toString()) == f, plain);
}

int signOf(const Big& x) { return x.isZero() ? 0 : x.sign(); }

void checkSumAndDifference(const Big& x, const Big& y) {
    const Big sum = x.add(y);
    const Big difference = x.sub(y);
    checkNormalised(sum, "sum");
    checkNormalised(difference, "difference");
    ZT_FUZZ_CHECK(sameNumber(sum, y.add(x)), sum.toString());
    ZT_FUZZ_CHECK(sameNumber(difference, y.sub(x).negated()), difference.toString());
    ZT_FUZZ_CHECK(sum.sub(y).eq(x), sum.toString());
    ZT_FUZZ_CHECK(difference.add(y).eq(x), difference.toString());
    ZT_FUZZ_CHECK(x.cmp(y) == signOf(difference), difference.toString());
    ZT_FUZZ_CHECK(x.cmp(y) == -y.cmp(x), difference.toString());
}

void checkProduct(const Big& x, const Big& y) {
    const Big product = x.times(y);
    checkNormalised(product, "product");
    ZT_FUZZ_CHECK(sameNumber(product, y.times(x)), product.toString());
    ZT_FUZZ_CHECK(product.sign() == (x.sign() == y.sign() ? 1 : -1), product.toString());
    ZT_FUZZ_CHECK(product.digits().size() <= x.digits().size() + y.digits().size(), product.toString());
    // x × (y + 1) = x × y + x
    if (x.digits().size() * (y.digits().size() + 1) <= maxCheckedWork)
        ZT_FUZZ_CHECK(x.times(y.add(Big(1))).eq(product.add(x)), product.toString());
}

void checkQuotient(const Big& x, const Big& y) {
    if (y.isZero()) {
        try {
            (void)x.div(y);
        } catch (const BigError& e) {
            ZT_FUZZ_CHECK(e.code() == BigErrorCode::divByZero, "division by zero");
            return;
        }
        ZT_FUZZ_CHECK(false, "division by zero gave a quotient");
    }
    const Big q = x.div(y);
    checkNormalised(q, "quotient");
    // At most 20 decimals.
    ZT_FUZZ_CHECK(q.isZero() || q.exponent() - std::int64_t(q.digits().size()) + 1 >= -Big::dp, q.toString());
    if (q.digits().size() * y.digits().size() > maxCheckedWork) return;
    // The exact quotient lies within half a unit of the 20th decimal of q; a tie rounds away
    // from zero.
    const Big back = q.times(y);
    const Big twiceRemainder = x.sub(back).abs().times(Big(2));
    const int against = twiceRemainder.cmp(y.abs().times(Big("1e-20")));
    ZT_FUZZ_CHECK(against <= 0, q.toString());
    if (against == 0 && !x.isZero()) ZT_FUZZ_CHECK(back.abs().gt(x.abs()), q.toString());
}

void checkRounding(const Big& x) {
    const Big r = x.selfRound();
    checkNormalised(r, "rounded");
    ZT_FUZZ_CHECK(r.isZero() || std::int64_t(r.digits().size()) - 1 <= r.exponent(), r.toString());
    const int against = x.sub(r).abs().times(Big(2)).cmp(Big(1));
    ZT_FUZZ_CHECK(against <= 0, r.toString());
    if (against == 0) ZT_FUZZ_CHECK(r.abs().gt(x.abs()), r.toString());
}

void checkBigFloat(const Big& x, const Big& y) {
    const BigFloat fx(x), fy(y);
    ZT_FUZZ_CHECK(fx.compareTo(fy) == -fy.compareTo(fx), fx.toString());
    ZT_FUZZ_CHECK((fx < fy) == x.lt(y) && (fx == fy) == x.eq(y), fx.toString());
    const BigFloat& low = BigFloat::min(fx, fy);
    ZT_FUZZ_CHECK(low <= fx && low <= fy, low.toString());
    (void)fx.hashCode();
    (void)fx.roundToDouble();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = zt::fuzz::textOf(data, size);
    const std::size_t lineBreak = input.find('\n');
    const std::string_view xText = input.substr(0, lineBreak);
    const std::string_view yText = lineBreak == std::string_view::npos ? xText : input.substr(lineBreak + 1);
    const std::optional<Big> x = parse(xText);
    const std::optional<Big> y = lineBreak == std::string_view::npos ? x : parse(yText);
    if (!x || !y) return 0;
    checkTexts(*x, xText);
    checkTexts(*y, yText);
    checkSumAndDifference(*x, *y);
    checkProduct(*x, *y);
    checkQuotient(*x, *y);
    checkQuotient(*y, *x);
    checkRounding(*x);
    checkBigFloat(*x, *y);
    return 0;
}
