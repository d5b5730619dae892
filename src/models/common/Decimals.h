#pragma once

#include "core/math/BigFloat.h"

namespace zt::Decimals {

// The exact decimal of a double; BigFloat::nan() for a NaN or infinite double (never raises).
BigFloat fromDouble(double value);

// a / b; BigFloat::infinity() when b is zero, so a quotient of an unknown divisor never raises.
BigFloat divideOrInfinity(const BigFloat& a, const BigFloat& b);

// True for the missing-price marker and for infinity.
inline bool isMissing(const BigFloat& v) { return v.isNaN() || v.isInfinity(); }

// The largest whole number not above the value.
BigFloat floor(const BigFloat& value);

}  // namespace zt::Decimals
