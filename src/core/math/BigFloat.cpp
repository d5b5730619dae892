#include "core/math/BigFloat.h"

#include <cmath>
#include <functional>
#include <limits>

namespace zt {

namespace {
// Built once on first use and shared by nan() and infinity(), which differ only in kind.
const Big& nanValue() {
    static const Big v(std::numeric_limits<double>::max());
    return v;
}
}  // namespace

const BigFloat& BigFloat::zero() {
    static const BigFloat v;
    return v;
}

const BigFloat& BigFloat::one() {
    static const BigFloat v(Big(1));
    return v;
}

const BigFloat& BigFloat::nan() {
    static const BigFloat v(nanValue());
    return v;
}

const BigFloat& BigFloat::infinity() {
    static const BigFloat v(nanValue(), BigFloatType::infinity);
    return v;
}

BigFloat BigFloat::num(double value) { return BigFloat(Big(value)); }

BigFloat BigFloat::parse(std::string_view text) { return BigFloat(Big(text)); }

std::optional<BigFloat> BigFloat::tryParse(std::string_view text) {
    try {
        return parse(text);
    } catch (const BigError&) {
        // Only BigError is turned into an empty result; any other exception still propagates.
        return std::nullopt;
    }
}

std::optional<BigFloat> BigFloat::tryParse(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return tryParse(std::string_view(*text));
}

bool BigFloat::isNaN() const { return kind_ == BigFloatType::numeric && value_.eq(nanValue()); }

UnsupportedOperationError BigFloat::unsupported() {
    return UnsupportedOperationError("Unsupported operator on BigFloat");
}

int BigFloat::compareTo(const BigFloat& o) const {
    const double a = toDouble(), b = o.toDouble();
    const bool an = std::isnan(a), bn = std::isnan(b);
    // NaN sorts after every number and equals itself; for example, NaN against 1 gives 1.
    if (an || bn) return an == bn ? 0 : (an ? 1 : -1);
    if (a < b) return -1;
    if (a > b) return 1;
    if (a == 0 && b == 0) return std::signbit(a) == std::signbit(b) ? 0 : (std::signbit(a) ? -1 : 1);
    return 0;
}

std::size_t BigFloat::hashCode() const { return std::hash<double>()(toDouble()); }

BigFloat BigFloat::roundToDouble() const {
    // Infinity is returned as is, because rounding would drop its kind.
    if (isInfinity()) return *this;
    return BigFloat(value_.selfRound());
}

BigFloat BigFloat::clamp(const BigFloat& lower, const BigFloat& upper) const {
    // If lower is above upper, the result is lower.
    return max(lower, min(upper, *this));
}

double BigFloat::toDouble() const {
    // Kind is checked first, because infinity holds the same value as the NaN marker.
    if (isInfinity()) return std::numeric_limits<double>::infinity();
    if (value_.eq(nanValue())) return std::numeric_limits<double>::quiet_NaN();
    return value_.toNumber();
}

std::string BigFloat::toString() const { return isInfinity() ? "infinity" : value_.toString(); }

}  // namespace zt
