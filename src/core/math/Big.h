#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace zt {

enum class BigErrorCode { type, divByZero };

// Raised by Big for text that is not a decimal number and for division by zero.
class BigError : public std::exception {
public:
    explicit BigError(BigErrorCode code);
    BigErrorCode code() const { return code_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const BigError& other) const { return code_ == other.code_; }

private:
    BigErrorCode code_;
    std::string text_;
};

// Arbitrary-precision signed decimal: coefficient digits, exponent of the first digit, sign.
// Addition, subtraction and multiplication are exact; division keeps 20 decimals, half-up.
//
// Every value holds at most maxDigits significant digits and an exponent within
// ±maxExponent. A text or a result outside these bounds is refused as `type` before its digits
// are written out, so each operation costs at most a small multiple of maxDigits² digit steps,
// whatever the exponents. maxDigits holds the exact sum of any two doubles (digits from
// 10^308 down to 10^-340) with room to spare.
class Big {
public:
    static constexpr int dp = 20;  // decimals kept by division
    static constexpr int ne = -7;  // toString turns exponential at or below this exponent
    static constexpr int pe = 21;  // ... and at or above this one
    static constexpr std::int64_t maxDigits = 1000;
    static constexpr std::int64_t maxExponent = 1'000'000'000'000'000LL;

    Big();  // +0
    explicit Big(std::string_view text);
    explicit Big(double value);
    explicit Big(std::int64_t value);
    explicit Big(int value) : Big(static_cast<std::int64_t>(value)) {}

    Big add(const Big& y) const;
    Big sub(const Big& y) const;
    Big times(const Big& y) const;
    Big div(const Big& y) const;

    int cmp(const Big& y) const;
    bool eq(const Big& y) const { return cmp(y) == 0; }
    bool lt(const Big& y) const { return cmp(y) < 0; }
    bool lte(const Big& y) const { return cmp(y) <= 0; }
    bool gt(const Big& y) const { return cmp(y) > 0; }
    bool gte(const Big& y) const { return cmp(y) >= 0; }
    bool operator==(const Big& y) const { return eq(y); }
    int compareTo(const Big& y) const { return cmp(y); }

    Big abs() const;
    Big negated() const;
    Big selfRound() const;  // whole number, half-up

    double toNumber() const;
    std::string toString() const;
    std::string toExponential() const;

    // Digits 0..9 (not characters), most significant first.
    const std::string& digits() const { return c_; }
    std::int64_t exponent() const { return e_; }
    int sign() const { return s_; }
    bool isZero() const { return c_[0] == 0; }

private:
    void parse(std::string_view text);
    void roundTo(std::int64_t sd);
    bool divSmall(const Big& y, Big& q) const;
    Big divLong(const Big& y) const;
    void setZero() { c_.assign(1, 0); e_ = 0; }
    // Raises `type` when the value lies outside the bounds above.
    void check() const {
        if (static_cast<std::int64_t>(c_.size()) > maxDigits || e_ > maxExponent || e_ < -maxExponent) refuse();
    }
    [[noreturn]] static void refuse();  // raises `type`
    std::string stringify(bool exponential, bool withSign) const;

    std::string c_;
    std::int64_t e_ = 0;
    int s_ = 1;
};

}  // namespace zt
