#include "services/data_analysis/JournalDecimal.h"

#include <charconv>
#include <string_view>

namespace zt {

namespace {

// Digits a mantissa may hold, far enough below 2^127 that products are checked, not assumed.
constexpr int journalDecimalMaxDigits = 36;

bool journalScaleUp(__int128 value, int by, __int128& out) {
    for (int i = 0; i < by; ++i)
        if (__builtin_mul_overflow(value, static_cast<__int128>(10), &value)) return false;
    out = value;
    return true;
}

// The digits of a mantissa with its decimals, as "-123e-2", written into a buffer of the
// caller (no allocation); the text's length.
std::size_t journalDecimalText(__int128 mantissa, int scale, char (&buffer)[64]) {
    char reversed[48];
    std::size_t count = 0;
    unsigned __int128 magnitude = mantissa < 0 ? -static_cast<unsigned __int128>(mantissa) : mantissa;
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

}  // namespace

JournalDecimal::JournalDecimal(const BigFloat& value) {
    if (value.isInfinity()) {
        big_ = std::make_shared<const BigFloat>(value);
        return;
    }
    const Big& big = value.value();
    const std::string& digits = big.digits();
    const auto count = static_cast<std::int64_t>(digits.size());
    const std::int64_t decimals = count - 1 - big.exponent();
    const std::int64_t zeros = decimals < 0 ? -decimals : 0;
    if (count + zeros > journalDecimalMaxDigits || decimals > journalDecimalMaxDigits) {
        big_ = std::make_shared<const BigFloat>(value);
        return;
    }
    __int128 mantissa = 0;
    for (char digit : digits) mantissa = mantissa * 10 + digit;
    for (std::int64_t i = 0; i < zeros; ++i) mantissa *= 10;
    mantissa_ = big.sign() < 0 ? -mantissa : mantissa;
    scale_ = static_cast<int>(decimals < 0 ? 0 : decimals);
    fixed_ = true;
}

bool JournalDecimal::align(const JournalDecimal& a, const JournalDecimal& b, __int128& ma, __int128& mb, int& scale) {
    if (!a.fixed_ || !b.fixed_) return false;
    scale = std::max(a.scale_, b.scale_);
    return journalScaleUp(a.mantissa_, scale - a.scale_, ma) && journalScaleUp(b.mantissa_, scale - b.scale_, mb);
}

bool JournalDecimal::isPositive() const { return fixed_ ? mantissa_ > 0 : *big_ > BigFloat::zero(); }

bool JournalDecimal::operator<(const JournalDecimal& other) const {
    __int128 a = 0;
    __int128 b = 0;
    int scale = 0;
    if (align(*this, other, a, b, scale)) return a < b;
    return toBigFloat() < other.toBigFloat();
}

JournalDecimal JournalDecimal::operator-(const JournalDecimal& other) const {
    __int128 a = 0;
    __int128 b = 0;
    JournalDecimal result;
    if (align(*this, other, a, b, result.scale_) && !__builtin_sub_overflow(a, b, &result.mantissa_)) {
        result.fixed_ = true;
        return result;
    }
    return JournalDecimal(toBigFloat() - other.toBigFloat());
}

double JournalDecimal::productToDouble(const JournalDecimal& a, const JournalDecimal& b) {
    __int128 product = 0;
    if (a.fixed_ && b.fixed_ && !__builtin_mul_overflow(a.mantissa_, b.mantissa_, &product)) {
        // A mantissa below 2^53 and a power of ten up to 10^22 are both exact doubles: their
        // quotient is then rounded once, as the text's conversion below rounds it.
        const int scale = a.scale_ + b.scale_;
        constexpr __int128 exactLimit = static_cast<__int128>(1) << 53;
        if (product > -exactLimit && product < exactLimit && scale <= 22)
            return static_cast<double>(static_cast<std::int64_t>(product)) / journalPowerOfTen(scale);
        char text[64];
        const std::size_t length = journalDecimalText(product, a.scale_ + b.scale_, text);
        double value = 0;
        // The exact decimal, rounded once, as BigFloat::toDouble rounds it.
        if (std::from_chars(text, text + length, value).ec == std::errc()) return value;
    }
    return (a.toBigFloat() * b.toBigFloat()).toDouble();
}

double JournalDecimal::toDouble(const BigFloat& value) {
    const JournalDecimal decimal(value);
    constexpr __int128 exactLimit = static_cast<__int128>(1) << 53;
    // Exact mantissa and power of ten: one rounding, as the text's conversion gives. A zero
    // keeps its sign through the text.
    if (decimal.fixed_ && decimal.mantissa_ != 0 && decimal.mantissa_ > -exactLimit && decimal.mantissa_ < exactLimit &&
        decimal.scale_ <= 22)
        return static_cast<double>(static_cast<std::int64_t>(decimal.mantissa_)) / journalPowerOfTen(decimal.scale_);
    return value.toDouble();
}

BigFloat JournalDecimal::toBigFloat() const {
    if (!fixed_) return *big_;
    char text[64];
    return BigFloat::parse(std::string_view(text, journalDecimalText(mantissa_, scale_, text)));
}

bool JournalDecimal::toFixed64(std::int64_t& mantissa, int& scale) const {
    if (!fixed_ || mantissa_ > INT64_MAX || mantissa_ < INT64_MIN) return false;
    mantissa = static_cast<std::int64_t>(mantissa_);
    scale = scale_;
    return true;
}

BigFloat JournalDecimal::fromFixed64(std::int64_t mantissa, int scale) {
    char text[64];
    return BigFloat::parse(std::string_view(text, journalDecimalText(mantissa, scale, text)));
}

}  // namespace zt
