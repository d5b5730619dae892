#include "services/data_analysis/JournalDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace zt {

namespace {

using JournalU128 = unsigned __int128;

// Digits a mantissa may hold, far enough below 2^127 that products are checked, not assumed.
constexpr int journalDecimalMaxDigits = 36;
// The decimals BigFloat keeps from a division.
constexpr int journalDecimalQuotientScale = Big::dp;

constexpr JournalU128 journalTen(int exponent) {
    JournalU128 value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

constexpr auto journalPowersOfTen = [] {
    struct Table {
        JournalU128 values[39];
    } table{};
    for (int i = 0; i < 39; ++i) table.values[i] = journalTen(i);
    return table;
}();

bool journalScaleUp(__int128 value, int by, __int128& out) {
    if (by < 0 || by > 38) return false;
    return !__builtin_mul_overflow(value, static_cast<__int128>(journalPowersOfTen.values[by]), &out);
}

// The digits of a mantissa with its decimals, as "-123e-2", written into a buffer of the
// caller (no allocation); the text's length.
std::size_t journalDecimalText(__int128 mantissa, int scale, char (&buffer)[64]) {
    char reversed[48];
    std::size_t count = 0;
    JournalU128 magnitude = mantissa < 0 ? -static_cast<JournalU128>(mantissa) : mantissa;
    do {
        reversed[count++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (mantissa < 0) buffer[length++] = '-';
    while (count > 0) buffer[length++] = reversed[--count];
    buffer[length++] = 'e';
    buffer[length++] = '-';
    return static_cast<std::size_t>(std::to_chars(buffer + length, buffer + sizeof buffer, scale).ptr - buffer);
}

// 10^exponent, exact for exponents up to 22.
double journalPowerOfTen(int exponent) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return powers[exponent];
}

// A mantissa and its decimals from BigFloat's digits, or false beyond 36 digits.
bool journalReadDigits(const BigFloat& value, __int128& mantissa, int& scale) {
    if (value.isInfinity()) return false;
    const Big& big = value.value();
    const std::string& digits = big.digits();
    const auto count = static_cast<std::int64_t>(digits.size());
    const std::int64_t decimals = count - 1 - big.exponent();
    const std::int64_t zeros = decimals < 0 ? -decimals : 0;
    if (count + zeros > journalDecimalMaxDigits || decimals > journalDecimalMaxDigits) return false;
    // Eighteen digits fit 64 bits: most values are read without 128-bit arithmetic.
    std::uint64_t head = 0;
    std::int64_t at = 0;
    for (; at < count && at < 18; ++at) head = head * 10 + static_cast<unsigned char>(digits[static_cast<std::size_t>(at)]);
    JournalU128 magnitude = head;
    for (; at < count; ++at) magnitude = magnitude * 10 + static_cast<unsigned char>(digits[static_cast<std::size_t>(at)]);
    magnitude *= journalPowersOfTen.values[zeros];
    mantissa = big.sign() < 0 ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    scale = static_cast<int>(decimals < 0 ? 0 : decimals);
    return true;
}

}  // namespace

JournalDecimal JournalDecimal::of(const BigFloat& value) {
    JournalDecimal result;
    if (!journalReadDigits(value, result.mantissa_, result.scale_)) throw JournalDecimalOverflow();
    return result;
}

JournalDecimal JournalDecimal::quotient(const JournalDecimal& a, const JournalDecimal& b) {
    // a / b = (ma / mb) × 10^(sb - sa); kept with 20 decimals: round(ma × 10^(20 + sb - sa) / mb).
    if (b.mantissa_ == 0) throw JournalDecimalOverflow();
    const int shift = journalDecimalQuotientScale + b.scale_ - a.scale_;
    JournalU128 numerator = a.mantissa_ < 0 ? -static_cast<JournalU128>(a.mantissa_) : a.mantissa_;
    JournalU128 denominator = b.mantissa_ < 0 ? -static_cast<JournalU128>(b.mantissa_) : b.mantissa_;
    if (shift > 38 || shift < -38) throw JournalDecimalOverflow();
    if (shift >= 0) {
        if (__builtin_mul_overflow(numerator, journalPowersOfTen.values[shift], &numerator))
            throw JournalDecimalOverflow();
    } else if (__builtin_mul_overflow(denominator, journalPowersOfTen.values[-shift], &denominator)) {
        throw JournalDecimalOverflow();
    }
    JournalU128 quotient = numerator / denominator;
    const JournalU128 rest = numerator % denominator;
    if (rest >= denominator - rest) ++quotient;  // half-up
    int scale = journalDecimalQuotientScale;
    // Without the trailing zeros, as BigFloat keeps it.
    if (quotient == 0) scale = 0;
    while (scale > 0 && quotient % 10 == 0) {
        quotient /= 10;
        --scale;
    }
    if (quotient >= journalPowersOfTen.values[journalDecimalMaxDigits]) throw JournalDecimalOverflow();
    JournalDecimal result;
    const bool negative = (a.mantissa_ < 0) != (b.mantissa_ < 0);
    result.mantissa_ = negative ? -static_cast<__int128>(quotient) : static_cast<__int128>(quotient);
    result.scale_ = scale;
    return result;
}

bool JournalDecimal::lessAligned(const JournalDecimal& other) const {
    const int scale = std::max(scale_, other.scale_);
    __int128 a = 0;
    __int128 b = 0;
    if (!journalScaleUp(mantissa_, scale - scale_, a) || !journalScaleUp(other.mantissa_, scale - other.scale_, b))
        return toBigFloat() < other.toBigFloat();
    return a < b;
}

JournalDecimal JournalDecimal::subtractAligned(const JournalDecimal& other) const {
    const int scale = std::max(scale_, other.scale_);
    __int128 a = 0;
    __int128 b = 0;
    JournalDecimal result;
    if (!journalScaleUp(mantissa_, scale - scale_, a) || !journalScaleUp(other.mantissa_, scale - other.scale_, b) ||
        __builtin_sub_overflow(a, b, &result.mantissa_))
        throw JournalDecimalOverflow();
    result.scale_ = scale;
    return result;
}

double JournalDecimal::productToDouble(const JournalDecimal& a, const JournalDecimal& b) {
    __int128 product = 0;
    if (!__builtin_mul_overflow(a.mantissa_, b.mantissa_, &product)) {
        // A mantissa below 2^53 and a power of ten up to 10^22 are both exact doubles: their
        // quotient is then rounded once, as the text's conversion below rounds it.
        const int scale = a.scale_ + b.scale_;
        constexpr __int128 exactLimit = static_cast<__int128>(1) << 53;
        if (product > -exactLimit && product < exactLimit && scale <= 22)
            return static_cast<double>(static_cast<std::int64_t>(product)) / journalPowerOfTen(scale);
        char text[64];
        const std::size_t length = journalDecimalText(product, scale, text);
        double value = 0;
        // The exact decimal, rounded once, as BigFloat::toDouble rounds it.
        if (std::from_chars(text, text + length, value).ec == std::errc()) return value;
    }
    return (a.toBigFloat() * b.toBigFloat()).toDouble();
}

double JournalDecimal::toDouble(const BigFloat& value) {
    __int128 mantissa = 0;
    int scale = 0;
    constexpr __int128 exactLimit = static_cast<__int128>(1) << 53;
    // Exact mantissa and power of ten: one rounding, as the text's conversion gives. A zero
    // keeps its sign through the text.
    if (journalReadDigits(value, mantissa, scale) && mantissa != 0 && mantissa > -exactLimit &&
        mantissa < exactLimit && scale <= 22)
        return static_cast<double>(static_cast<std::int64_t>(mantissa)) / journalPowerOfTen(scale);
    return value.toDouble();
}

BigFloat JournalDecimal::toBigFloat() const {
    char text[64];
    return BigFloat::parse(std::string_view(text, journalDecimalText(mantissa_, scale_, text)));
}

bool JournalDecimal::toFixed64(std::int64_t& mantissa, int& scale) const {
    if (mantissa_ > INT64_MAX || mantissa_ < INT64_MIN) return false;
    mantissa = static_cast<std::int64_t>(mantissa_);
    scale = scale_;
    return true;
}

bool JournalExactDecimal::productFitsDouble(const JournalExactDecimal& a, const JournalExactDecimal& b) {
    if (a.value_.isInfinity() || b.value_.isInfinity()) return false;
    const Big& x = a.value_.value();
    const Big& y = b.value_.value();
    if (x.isZero() || y.isZero()) return true;
    // The product lies in [10^e, 10^(e+2)); the largest double is about 1.8 × 10^308.
    const std::int64_t e = x.exponent() + y.exponent();
    if (e + 2 <= 308) return true;
    if (e >= 309) return false;
    return std::isfinite((a.value_ * b.value_).toDouble());
}

BigFloat JournalDecimal::fromFixed64(std::int64_t mantissa, int scale) {
    char text[64];
    return BigFloat::parse(std::string_view(text, journalDecimalText(mantissa, scale, text)));
}

}  // namespace zt
