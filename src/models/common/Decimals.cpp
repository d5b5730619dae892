#include "models/common/Decimals.h"

#include <cmath>
#include <string>

namespace zt::Decimals {

BigFloat fromDouble(double value) {
    if (!std::isfinite(value)) return BigFloat::nan();
    return BigFloat::num(value);
}

BigFloat divideOrInfinity(const BigFloat& a, const BigFloat& b) {
    if (b.value().isZero()) return BigFloat::infinity();
    return a / b;
}

BigFloat floor(const BigFloat& value) {
    const Big& v = value.value();
    if (v.isZero()) return BigFloat::zero();
    const std::int64_t e = v.exponent();
    const std::string& digits = v.digits();
    // A value without digits after the point is its own floor (its zeros are never written out).
    if (e >= static_cast<std::int64_t>(digits.size()) - 1) return BigFloat(v);
    // Otherwise cut the digits after the point (toward zero), then step down for a negative value.
    std::string whole = "0";
    if (e >= 0) {
        whole.assign(digits, 0, static_cast<size_t>(e + 1));
        for (char& d : whole) d = static_cast<char>('0' + d);
    }
    BigFloat result = BigFloat::parse(whole);
    if (v.sign() < 0) result = -result - BigFloat::one();
    return result;
}

}  // namespace zt::Decimals
