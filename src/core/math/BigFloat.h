#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/math/Big.h"

namespace zt {

enum class BigFloatType { numeric, infinity };

// Raised when a BigFloat is compared with a value that is neither a number nor a BigFloat.
class UnsupportedOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Immutable exact decimal used for every price, quantity and amount. Two special values:
// nan() is an ordinary numeric value (the largest finite double) that reads back as NaN, and
// infinity() has the same value but its own kind.
class BigFloat {
public:
    BigFloat() = default;
    explicit BigFloat(Big value, BigFloatType kind = BigFloatType::numeric)
        : value_(std::move(value)), kind_(kind) {}

    static const BigFloat& zero();
    static const BigFloat& one();
    static const BigFloat& nan();
    static const BigFloat& infinity();

    static BigFloat num(double value);
    template <std::integral T>
    static BigFloat num(T value) { return BigFloat(Big(static_cast<std::int64_t>(value))); }
    static BigFloat parse(std::string_view text);
    static std::optional<BigFloat> tryParse(std::string_view text);
    static std::optional<BigFloat> tryParse(const std::optional<std::string>& text);
    static std::optional<BigFloat> tryParse(const char* text) {
        return text ? tryParse(std::string_view(text)) : std::nullopt;
    }

    const Big& value() const { return value_; }
    BigFloatType kind() const { return kind_; }
    bool isInfinity() const { return kind_ == BigFloatType::infinity; }
    // True for the not-a-number marker (any numeric value equal to it).
    bool isNaN() const;

    BigFloat operator+(const BigFloat& o) const { return BigFloat(value_.add(o.value_)); }
    BigFloat operator-(const BigFloat& o) const { return BigFloat(value_.sub(o.value_)); }
    BigFloat operator*(const BigFloat& o) const { return BigFloat(value_.times(o.value_)); }
    BigFloat operator/(const BigFloat& o) const { return BigFloat(value_.div(o.value_)); }
    BigFloat operator-() const { return BigFloat(value_.negated()); }

    // Against a BigFloat the exact values are compared (kinds are not); against a number the
    // receiver's double is compared.
    bool operator==(const BigFloat& o) const { return value_.eq(o.value_); }
    bool operator<(const BigFloat& o) const { return value_.lt(o.value_); }
    bool operator<=(const BigFloat& o) const { return value_.lte(o.value_); }
    bool operator>(const BigFloat& o) const { return value_.gt(o.value_); }
    bool operator>=(const BigFloat& o) const { return value_.gte(o.value_); }
    template <typename N> requires std::is_arithmetic_v<N>
    bool operator==(N o) const { return value_.toNumber() == static_cast<double>(o); }
    template <typename N> requires std::is_arithmetic_v<N>
    bool operator<(N o) const { return value_.toNumber() < static_cast<double>(o); }
    template <typename N> requires std::is_arithmetic_v<N>
    bool operator<=(N o) const { return value_.toNumber() <= static_cast<double>(o); }
    template <typename N> requires std::is_arithmetic_v<N>
    bool operator>(N o) const { return value_.toNumber() > static_cast<double>(o); }
    template <typename N> requires std::is_arithmetic_v<N>
    bool operator>=(N o) const { return value_.toNumber() >= static_cast<double>(o); }
    // Comparing with text is a programming error and raises.
    bool operator==(std::string_view) const { throw unsupported(); }
    bool operator<(std::string_view) const { throw unsupported(); }
    bool operator>(std::string_view) const { throw unsupported(); }

    // Total order of the doubles: -0.0 before 0.0, NaN last and equal to itself.
    int compareTo(const BigFloat& o) const;
    std::size_t hashCode() const;

    BigFloat abs() const { return BigFloat(value_.abs()); }
    BigFloat roundToDouble() const;
    BigFloat clamp(const BigFloat& lower, const BigFloat& upper) const;
    static const BigFloat& max(const BigFloat& a, const BigFloat& b) { return a > b ? a : b; }
    static const BigFloat& min(const BigFloat& a, const BigFloat& b) { return a < b ? a : b; }

    double toDouble() const;
    std::string toString() const;

private:
    static UnsupportedOperationError unsupported();

    Big value_;
    BigFloatType kind_ = BigFloatType::numeric;
};

}  // namespace zt

template <>
struct std::hash<zt::BigFloat> {
    std::size_t operator()(const zt::BigFloat& v) const { return v.hashCode(); }
};
