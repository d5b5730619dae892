#pragma once

#include <optional>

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

private:
    JournalDecimal() = default;
    // Both values with the same number of decimals, or false when that does not fit.
    static bool align(const JournalDecimal& a, const JournalDecimal& b, __int128& ma, __int128& mb, int& scale);

    bool fixed_ = false;
    __int128 mantissa_ = 0;
    int scale_ = 0;
    // The value as given, kept so that an unchanged value gives back its own BigFloat.
    std::optional<BigFloat> big_;
};

}  // namespace zt
