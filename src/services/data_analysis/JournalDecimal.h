#pragma once

#include <cstdint>
#include <exception>

#include "core/math/BigFloat.h"

namespace zt {

// Raised by a JournalDecimal whose value or result would not fit it (or a division by zero): the
// pairing then starts over with JournalExactDecimal.
struct JournalDecimalOverflow : std::exception {
    const char* what() const noexcept override { return "decimal beyond 128 bits"; }
};

// An exact decimal for the pairing's quantities and prices, mantissa × 10^-scale in 128 bits,
// copied as plain data. Results are those of BigFloat.
class JournalDecimal {
public:
    JournalDecimal() = default;
    // Raises JournalDecimalOverflow beyond 36 digits.
    static JournalDecimal of(const BigFloat& value);
    // a / b as BigFloat divides: rounded half-up to its 20 decimals.
    static JournalDecimal quotient(const JournalDecimal& a, const JournalDecimal& b);

    bool isPositive() const { return mantissa_ > 0; }
    bool isZero() const { return mantissa_ == 0; }
    // Whether a × b is a finite double: always, below 10^36 each.
    static constexpr bool productFitsDouble(const JournalDecimal&, const JournalDecimal&) { return true; }
    bool operator<(const JournalDecimal& other) const {
        if (scale_ == other.scale_) return mantissa_ < other.mantissa_;
        return lessAligned(other);
    }
    JournalDecimal operator-(const JournalDecimal& other) const {
        JournalDecimal result;
        if (scale_ != other.scale_ || __builtin_sub_overflow(mantissa_, other.mantissa_, &result.mantissa_))
            return subtractAligned(other);
        result.scale_ = scale_;
        return result;
    }
    static const JournalDecimal& min(const JournalDecimal& a, const JournalDecimal& b) { return b < a ? b : a; }
    // The exact product as BigFloat::toDouble gives it.
    static double productToDouble(const JournalDecimal& a, const JournalDecimal& b);
    BigFloat toBigFloat() const;
    // The value as mantissa × 10^-scale when the mantissa fits 64 bits.
    bool toFixed64(std::int64_t& mantissa, int& scale) const;

    // BigFloat::toDouble, without its text for a short decimal.
    static double toDouble(const BigFloat& value);
    static BigFloat fromFixed64(std::int64_t mantissa, int scale);

private:
    bool lessAligned(const JournalDecimal& other) const;
    JournalDecimal subtractAligned(const JournalDecimal& other) const;

    __int128 mantissa_ = 0;
    int scale_ = 0;
};

// The pairing's decimals as BigFloat itself, for the accounts whose values JournalDecimal cannot
// hold.
class JournalExactDecimal {
public:
    JournalExactDecimal() = default;
    static JournalExactDecimal of(const BigFloat& value) { return JournalExactDecimal(value); }
    static JournalExactDecimal quotient(const JournalExactDecimal& a, const JournalExactDecimal& b) {
        return JournalExactDecimal(a.value_ / b.value_);
    }
    bool isPositive() const { return value_ > BigFloat::zero(); }
    bool isZero() const { return value_.value().isZero(); }
    // Whether a × b is a finite double (BigFloat::toDouble of the product is not infinite).
    static bool productFitsDouble(const JournalExactDecimal& a, const JournalExactDecimal& b);
    bool operator<(const JournalExactDecimal& other) const { return value_ < other.value_; }
    JournalExactDecimal operator-(const JournalExactDecimal& other) const {
        return JournalExactDecimal(value_ - other.value_);
    }
    static const JournalExactDecimal& min(const JournalExactDecimal& a, const JournalExactDecimal& b) {
        return b < a ? b : a;
    }
    static double productToDouble(const JournalExactDecimal& a, const JournalExactDecimal& b) {
        return (a.value_ * b.value_).toDouble();
    }
    BigFloat toBigFloat() const { return value_; }
    bool toFixed64(std::int64_t&, int&) const { return false; }

private:
    explicit JournalExactDecimal(BigFloat value) : value_(std::move(value)) {}
    BigFloat value_;
};

}  // namespace zt
