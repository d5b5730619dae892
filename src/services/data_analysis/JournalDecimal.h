#pragma once

#include <cstdint>
#include <memory>

#include "core/math/BigFloat.h"

namespace zt {

// An exact decimal for the pairing's quantities and prices: a 128-bit integer with a number of
// decimals while the value fits, else the BigFloat itself. Results are those of BigFloat.
class JournalDecimal {
public:
    explicit JournalDecimal(const BigFloat& value);

    bool isPositive() const;
    bool operator<(const JournalDecimal& other) const;
    JournalDecimal operator-(const JournalDecimal& other) const;
    static const JournalDecimal& min(const JournalDecimal& a, const JournalDecimal& b) { return b < a ? b : a; }
    // The exact product as BigFloat::toDouble gives it.
    static double productToDouble(const JournalDecimal& a, const JournalDecimal& b);
    BigFloat toBigFloat() const;
    // BigFloat::toDouble, without its text for a short decimal.
    static double toDouble(const BigFloat& value);
    // The value as mantissa × 10^-scale when the mantissa fits 64 bits.
    bool toFixed64(std::int64_t& mantissa, int& scale) const;
    static BigFloat fromFixed64(std::int64_t mantissa, int scale);

private:
    JournalDecimal() = default;
    // Both values with the same number of decimals, or false when that does not fit.
    static bool align(const JournalDecimal& a, const JournalDecimal& b, __int128& ma, __int128& mb, int& scale);

    bool fixed_ = false;
    __int128 mantissa_ = 0;
    int scale_ = 0;
    // A value that does not fit, as given.
    std::shared_ptr<const BigFloat> big_;
};

}  // namespace zt
