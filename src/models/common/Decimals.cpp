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
    // Cut the digits after the point (toward zero), then step down for a cut negative value.
    const std::int64_t e = v.exponent();
    const std::string& digits = v.digits();
    std::string whole;
    bool cut = false;
    if (e < 0) {
        whole = "0";
        cut = true;
    } else {
        for (std::int64_t i = 0; i <= e; ++i)
            whole.push_back(i < static_cast<std::int64_t>(digits.size()) ? char('0' + digits[i]) : '0');
        cut = static_cast<std::int64_t>(digits.size()) > e + 1;
    }
    BigFloat result = BigFloat::parse(whole);
    if (v.sign() < 0) {
        result = -result;
        if (cut) result = result - BigFloat::one();
    }
    return result;
}

}  // namespace zt::Decimals
