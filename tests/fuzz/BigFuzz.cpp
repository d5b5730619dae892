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

// An operation whose result would leave the bounds (maxDigits digits, an exponent within
// ±maxExponent) is refused as `type`; any other error is a finding.
template <typename Operation>
std::optional<Big> attempt(Operation operation) {
    try {
        return operation();
    } catch (const BigError& e) {
        ZT_FUZZ_CHECK(e.code() == BigErrorCode::type, "operation error");
        return std::nullopt;
    }
}

// From the first digit of the larger-exponent operand to the last digit of either.
std::int64_t alignedSpan(const Big& x, const Big& y) {
    const auto last = [](const Big& v) { return v.exponent() - std::int64_t(v.digits().size()) + 1; };
    return std::max(x.exponent(), y.exponent()) - std::min(last(x), last(y)) + 1;
}

bool nearExponentBound(std::int64_t e) { return e >= Big::maxExponent - 1 || e <= -Big::maxExponent + 1; }

void checkSumAndDifference(const Big& x, const Big& y) {
    const std::optional<Big> sum = attempt([&] { return x.add(y); });
    const std::optional<Big> difference = attempt([&] { return x.sub(y); });
    // Refused only when the exact result would hold too many digits or leave the exponent range.
    const bool mayRefuse = !x.isZero() && !y.isZero() &&
                           (alignedSpan(x, y) >= Big::maxDigits || nearExponentBound(std::max(x.exponent(), y.exponent())));
    ZT_FUZZ_CHECK((sum && difference) || mayRefuse, "sum or difference refused");
    ZT_FUZZ_CHECK(x.cmp(y) == -y.cmp(x), "comparison");
    const std::optional<Big> reversedSum = attempt([&] { return y.add(x); });
    const std::optional<Big> reversedDifference = attempt([&] { return y.sub(x); });
    ZT_FUZZ_CHECK(sum.has_value() == reversedSum.has_value(), "sum refused one way only");
    ZT_FUZZ_CHECK(difference.has_value() == reversedDifference.has_value(), "difference refused one way only");
    if (sum) {
        checkNormalised(*sum, "sum");
        ZT_FUZZ_CHECK(sameNumber(*sum, *reversedSum), sum->toString());
        if (const auto back = attempt([&] { return sum->sub(y); })) ZT_FUZZ_CHECK(back->eq(x), sum->toString());
    }
    if (difference) {
        checkNormalised(*difference, "difference");
        ZT_FUZZ_CHECK(sameNumber(*difference, reversedDifference->negated()), difference->toString());
        if (const auto back = attempt([&] { return difference->add(y); }))
            ZT_FUZZ_CHECK(back->eq(x), difference->toString());
        ZT_FUZZ_CHECK(x.cmp(y) == signOf(*difference), difference->toString());
    }
}

void checkProduct(const Big& x, const Big& y) {
    const std::optional<Big> product = attempt([&] { return x.times(y); });
    const bool mayRefuse = std::int64_t(x.digits().size() + y.digits().size()) > Big::maxDigits ||
                           nearExponentBound(x.exponent() + y.exponent()) ||
                           nearExponentBound(x.exponent() + y.exponent() + 1);
    ZT_FUZZ_CHECK(product || mayRefuse || x.isZero() || y.isZero(), "product refused");
    if (!product) return;
    checkNormalised(*product, "product");
    const std::optional<Big> reversed = attempt([&] { return y.times(x); });
    ZT_FUZZ_CHECK(reversed && sameNumber(*product, *reversed), product->toString());
    ZT_FUZZ_CHECK(product->sign() == (x.sign() == y.sign() ? 1 : -1), product->toString());
    ZT_FUZZ_CHECK(product->digits().size() <= x.digits().size() + y.digits().size(), product->toString());
    // x × (y + 1) = x × y + x
    if (x.digits().size() * (y.digits().size() + 1) > maxCheckedWork) return;
    const auto left = attempt([&] { return x.times(y.add(Big(1))); });
    const auto right = attempt([&] { return product->add(x); });
    if (left && right) ZT_FUZZ_CHECK(left->eq(*right), product->toString());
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
    const std::optional<Big> quotient = attempt([&] { return x.div(y); });
    // The quotient keeps 20 decimals: it is refused only when its integer part alone is too long
    // or its exponent leaves the range.
    const std::int64_t e = x.exponent() - y.exponent();
    ZT_FUZZ_CHECK(quotient || !x.isZero(), "zero quotient refused");
    ZT_FUZZ_CHECK(quotient || e >= Big::maxDigits - Big::dp - 2 || nearExponentBound(e) || nearExponentBound(e - 1),
                  "quotient refused");
    if (!quotient) return;
    const Big& q = *quotient;
    checkNormalised(q, "quotient");
    // At most 20 decimals.
    ZT_FUZZ_CHECK(q.isZero() || q.exponent() - std::int64_t(q.digits().size()) + 1 >= -Big::dp, q.toString());
    if (q.digits().size() * y.digits().size() > maxCheckedWork) return;
    // The exact quotient lies within half a unit of the 20th decimal of q; a tie rounds away
    // from zero.
    const auto back = attempt([&] { return q.times(y); });
    const auto twiceRemainder = back ? attempt([&] { return x.sub(*back).abs().times(Big(2)); }) : std::nullopt;
    const auto halfUnit = attempt([&] { return y.abs().times(Big("1e-20")); });
    if (!twiceRemainder || !halfUnit) return;
    const int against = twiceRemainder->cmp(*halfUnit);
    ZT_FUZZ_CHECK(against <= 0, q.toString());
    if (against == 0 && !x.isZero()) ZT_FUZZ_CHECK(back->abs().gt(x.abs()), q.toString());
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
