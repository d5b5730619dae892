/*
 * Arbitrary-precision decimals are held as a sign s_, a digit list c_ (values 0 to 9, most
 * significant first, with no trailing zeros) and the exponent e_ of the first digit. For example,
 * 123.45 is {1,2,3,4,5} with e_ 2. Parsing, addition, subtraction and multiplication are exact,
 * and each result passes through check(). Operands so far apart that a sum or difference would
 * exceed maxDigits are refused with a type BigError. Division rounds half-up to dp decimals, using
 * 128-bit integers when the scaled operands fit and digit-by-digit long division otherwise.
 */
#include "core/math/Big.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <vector>

#include "core/math/NumberText.h"

namespace zt {

namespace {
const char* errorText(BigErrorCode code) {
    return code == BigErrorCode::type ? "BigError(code:BigErrorCode.type)"
                                      : "BigError(code:BigErrorCode.divByZero)";
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The length of the two digit lists aligned on the larger exponent: from the first digit of
// the larger-exponent operand to the last digit of either. When it exceeds maxDigits + 1 the
// operands lie so far apart that their sum or difference has more than maxDigits digits (its
// first digit is at most one place below the first of the larger, its last is the last of the
// longer-reaching one), so it is refused before being written out.
std::int64_t alignedLength(std::int64_t e1, size_t n1, std::int64_t e2, size_t n2) {
    const std::int64_t last1 = e1 - static_cast<std::int64_t>(n1) + 1;
    const std::int64_t last2 = e2 - static_cast<std::int64_t>(n2) + 1;
    // Example: 1e5 (e1 5, one digit) and 1e-3 (e2 -3, one digit) give last digits at 5 and -3, so
    // the length is 5-(-3)+1 = 9, the digits of 100000.001.
    return std::max(e1, e2) - std::min(last1, last2) + 1;
}
}  // namespace

BigError::BigError(BigErrorCode code) : code_(code), text_(errorText(code)) {}

Big::Big() : c_(1, 0) {}

void Big::refuse() { throw BigError(BigErrorCode::type); }

Big::Big(std::string_view text) { parse(text); }

Big::Big(double value) {
    if (!std::isfinite(value)) throw BigError(BigErrorCode::type);
    // Non-finite values are refused. A negative zero is passed as "-0" so that its sign reaches
    // parse; other values use the shortest text that reads back as the same double.
    parse(value == 0 && std::signbit(value) ? std::string("-0") : NumberText::shortest(value));
}

Big::Big(std::int64_t value) {
    char buf[32];
    // Any int64 needs at most 20 characters, so the 32-byte buffer is enough.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    parse(std::string_view(buf, res.ptr - buf));
}

// Reads text matching ^-?(\d+(\.\d*)?|\.\d+)(e[+-]?\d+)?$ (ignoring case) in one pass. Only the
// digits from the first to the last non-zero one are kept: zeros between them are added when
// the next non-zero digit comes, so more than maxDigits digits are never held.
void Big::parse(std::string_view n) {
    const size_t len = n.size();
    size_t i = 0;
    s_ = 1;
    if (i < len && n[i] == '-') {
        s_ = -1;
        ++i;
    }
    c_.clear();
    // digits counts every digit read, point is the digit count before the '.', and leadingZeros
    // counts the zeros before the first non-zero digit.
    std::int64_t digits = 0, point = -1, leadingZeros = 0;
    size_t pendingZeros = 0;
    for (; i < len; ++i) {
        const char ch = n[i];
        if (ch == '.') {
            if (point >= 0) refuse();
            point = digits;
        } else if (isDigit(ch)) {
            ++digits;
            if (ch == '0') {
                if (c_.empty()) ++leadingZeros;
                else ++pendingZeros;
                continue;
            }
            // Counts the deferred zeros and the new digit, so c_ never holds more than maxDigits
            // digits.
            if (static_cast<std::int64_t>(c_.size() + pendingZeros) >= maxDigits) refuse();
            c_.append(pendingZeros, 0);
            pendingZeros = 0;
            c_.push_back(static_cast<char>(ch - '0'));
        } else {
            // The first character that is neither a digit nor a point ends the mantissa; only an
            // exponent may follow.
            break;
        }
    }
    // Text with no digits, such as "", "-", "." or "e5", is refused.
    if (digits == 0) refuse();
    std::int64_t shift = 0;
    if (i < len) {
        if (n[i] != 'e' && n[i] != 'E') refuse();
        std::string_view expText = n.substr(i + 1);
        // from_chars does not take '+', so it is dropped when a digit follows. A bare "e" or "e+"
        // still fails the parse below.
        if (!expText.empty() && expText[0] == '+' && expText.size() > 1 && isDigit(expText[1])) expText.remove_prefix(1);
        auto res = std::from_chars(expText.data(), expText.data() + expText.size(), shift);
        if (res.ec != std::errc() || res.ptr != expText.data() + expText.size() || shift > maxExponent ||
            shift < -maxExponent)
            refuse();
    }
    // Only zeros were read, so the value is zero; the deferred zeros are dropped.
    if (c_.empty()) {
        setZero();
        return;
    }
    // Example: "0.0123" gives digits 5, point 1 and leadingZeros 2, so e_ = 1+0-2-1 = -2, that is
    // 1.23e-2. For "1200", e_ = 4-1 = 3 with c_ {1,2}.
    e_ = (point >= 0 ? point : digits) + shift - leadingZeros - 1;
    check();
}

Big Big::negated() const {
    Big r(*this);
    r.s_ = -s_;
    return r;
}

Big Big::abs() const {
    Big r(*this);
    r.s_ = 1;
    return r;
}

Big Big::add(const Big& y) const {
    // Mixed signs become a subtraction of the negated operand, so the code below only adds
    // magnitudes of one sign.
    if (s_ != y.s_) return sub(y.negated());
    if (isZero() || y.isZero()) {
        if (!y.isZero()) return y;
        if (!isZero()) return *this;
        Big r(y);
        r.s_ = s_;
        return r;
    }
    // Refused before any digits are written out.
    if (alignedLength(e_, c_.size(), y.e_, y.c_.size()) > maxDigits + 1) refuse();
    // Align on the larger exponent: the shorter-exponent number gets zeros in front.
    const Big& hi = e_ >= y.e_ ? *this : y;
    const Big& lo = e_ >= y.e_ ? y : *this;
    size_t shift = static_cast<size_t>(hi.e_ - lo.e_);
    // Example: 9.5 ({9,5}, e 0) plus 0.7 ({7}, e -1) gives shift 1 and len 2. Column 1: 5+7 = 12,
    // write 2, carry 1. Column 0: 9+1 = 10, write 0, carry 1. The carry makes {1,0,2} with e 1,
    // which is 10.2.
    size_t len = std::max(hi.c_.size(), lo.c_.size() + shift);
    // out[0] is a spare slot for a final carry, removed below if it stays unused.
    std::string out(len + 1, 0);
    int carry = 0;
    for (size_t k = len; k-- > 0;) {
        int a = k < hi.c_.size() ? hi.c_[k] : 0;
        int b = (k >= shift && k - shift < lo.c_.size()) ? lo.c_[k - shift] : 0;
        int sum = a + b + carry;
        out[k + 1] = static_cast<char>(sum % 10);
        carry = sum / 10;
    }
    Big r;
    r.s_ = s_;
    r.e_ = hi.e_;
    if (carry) {
        out[0] = 1;
        ++r.e_;
    } else {
        out.erase(0, 1);
    }
    while (out.size() > 1 && out.back() == 0) out.pop_back();
    r.c_ = std::move(out);
    r.check();
    return r;
}

Big Big::sub(const Big& y) const {
    // Mixed signs become an addition, so the subtraction below sees magnitudes of one sign.
    if (s_ != y.s_) return add(y.negated());
    if (isZero() || y.isZero()) {
        // 0 - y gives -y, x - 0 gives x, and 0 - 0 gives +0.
        if (!y.isZero()) return y.negated();
        if (!isZero()) return *this;
        return Big();
    }
    if (alignedLength(e_, c_.size(), y.e_, y.c_.size()) > maxDigits + 1) refuse();
    std::string xc = c_, yc = y.c_;
    std::int64_t e = std::max(e_, y.e_);
    bool xLessThanY;
    // The larger magnitude is found from the exponent first; with equal exponents, the first
    // differing digit decides, and then the longer list. The operand with the smaller exponent is
    // padded in front so that the columns line up.
    if (e_ != y.e_) {
        xLessThanY = e_ < y.e_;
        std::string& t = xLessThanY ? xc : yc;
        t.insert(0, static_cast<size_t>(std::llabs(e_ - y.e_)), 0);
    } else {
        xLessThanY = xc.size() < yc.size();
        size_t j = std::min(xc.size(), yc.size());
        for (size_t b = 0; b < j; ++b) {
            if (xc[b] != yc[b]) {
                xLessThanY = xc[b] < yc[b];
                break;
            }
        }
    }
    int sign = s_;
    // xc becomes the larger magnitude, and the result's sign flips when the operands were swapped.
    if (xLessThanY) {
        std::swap(xc, yc);
        sign = -sign;
    }
    if (yc.size() > xc.size()) xc.resize(yc.size(), 0);
    for (size_t k = yc.size(); k-- > 0;) {
        if (xc[k] < yc[k]) {
            size_t j = k;
            while (j > 0 && xc[--j] == 0) xc[j] = 9;
            --xc[j];
            xc[k] += 10;
        }
        xc[k] -= yc[k];
    }
    while (!xc.empty() && xc.back() == 0) xc.pop_back();
    size_t lead = 0;
    while (lead < xc.size() && xc[lead] == 0) ++lead;
    Big r;
    // Equal magnitudes cancel to +0.
    if (lead == xc.size()) return r;  // n - n = +0
    r.c_ = xc.substr(lead);
    // Each leading zero lowers the exponent by one, so {0,9,9} at e 0 becomes {9,9} at e -1, which
    // is 0.99.
    r.e_ = e - static_cast<std::int64_t>(lead);
    r.s_ = sign;
    r.check();
    return r;
}

Big Big::times(const Big& y) const {
    Big r;
    // The sign is set before the zero test, so a zero product also carries the combined sign.
    r.s_ = s_ == y.s_ ? 1 : -1;
    if (isZero() || y.isZero()) return r;
    const std::string& a = c_.size() >= y.c_.size() ? c_ : y.c_;
    const std::string& b = c_.size() >= y.c_.size() ? y.c_ : c_;
    size_t al = a.size(), bl = b.size();
    // Long multiplication: row i adds b[i]·a from column al+i leftwards and leaves its carry in
    // the column before that row's leftmost digit.
    std::vector<int> acc(al + bl, 0);
    for (size_t i = bl; i-- > 0;) {
        int carry = 0;
        size_t k = al + i;
        for (size_t j = al; j-- > 0;) {
            int v = acc[k] + b[i] * a[j] + carry;
            acc[k] = v % 10;
            carry = v / 10;
            --k;
        }
        acc[k] = carry;
    }
    r.e_ = e_ + y.e_;
    size_t start = 0;
    // Two leading digits produce either one extra leading digit or none. Example: 5×3 gives acc
    // {1,5}, so e_ rises to 1 (15), while 2×3 gives {0,6}, which is read from index 1 (6).
    if (acc[0]) ++r.e_;
    else start = 1;
    size_t end = acc.size();
    while (end > start + 1 && acc[end - 1] == 0) --end;
    r.c_.resize(end - start);
    for (size_t k = start; k < end; ++k) r.c_[k - start] = static_cast<char>(acc[k]);
    r.check();
    return r;
}

Big Big::div(const Big& y) const {
    // A zero divisor raises divByZero, 0/0 included.
    if (y.isZero()) throw BigError(BigErrorCode::divByZero);
    Big q;
    if (divSmall(y, q)) return q;
    q = divLong(y);
    q.check();
    return q;
}

// The quotient rounded half-up to 20 decimals in 128-bit integers, when the scaled operands fit.
bool Big::divSmall(const Big& y, Big& q) const {
    using u128 = unsigned __int128;
    q.s_ = s_ == y.s_ ? 1 : -1;
    if (isZero()) return true;
    const std::int64_t la = static_cast<std::int64_t>(c_.size());
    const std::int64_t lb = static_cast<std::int64_t>(y.c_.size());
    // x / y = (a / b) * 10^shift where a and b are the digit lists read as integers.
    const std::int64_t shift = (e_ - la + 1) - (y.e_ - lb + 1) + dp;
    const std::int64_t numDigits = la + std::max<std::int64_t>(shift, 0);
    const std::int64_t denDigits = lb + std::max<std::int64_t>(-shift, 0);
    // Keeping both operands to 38 digits keeps them below 10^38, which is less than 2^128, so the
    // scaling cannot overflow.
    if (numDigits > 38 || denDigits > 38) return false;
    u128 num = 0, den = 0;
    for (char d : c_) num = num * 10 + static_cast<unsigned>(d);
    for (char d : y.c_) den = den * 10 + static_cast<unsigned>(d);
    for (std::int64_t i = 0; i < shift; ++i) num *= 10;
    for (std::int64_t i = 0; i < -shift; ++i) den *= 10;
    u128 quotient = num / den;
    const u128 rest = num % den;
    // rest ≥ den - rest is the test 2·rest ≥ den, written so that it cannot overflow. Example with
    // dp = 20: 1/3 gives num 10^20 and den 3, so the quotient is twenty 3s with rest 1, which is
    // not rounded up.
    if (rest >= den - rest) ++quotient;  // half-up
    // The rounded quotient is zero, so q stays zero with the sign already set.
    if (quotient == 0) return true;
    char buf[40];
    int n = 0;
    while (quotient) {
        buf[n++] = static_cast<char>(quotient % 10);
        quotient /= 10;
    }
    int trailing = 0;
    while (buf[trailing] == 0) ++trailing;
    q.c_.resize(static_cast<size_t>(n - trailing));
    for (int i = 0; i < n - trailing; ++i) q.c_[static_cast<size_t>(i)] = buf[n - 1 - i];
    // An n-digit integer scaled by 10^-dp has its first digit at exponent n-1-dp: twenty digits of
    // 3 give e_ -1, that is 0.333….
    q.e_ = n - 1 - dp;
    return true;
}

// Long division digit by digit, for operands too long for divSmall.
Big Big::divLong(const Big& y) const {
    const std::string& a = c_;
    const std::string& b = y.c_;
    int sign = s_ == y.s_ ? 1 : -1;
    Big q;
    q.s_ = sign;
    if (isZero()) return q;

    const size_t bl = b.size(), al = a.size();
    std::string bz(1, 0);
    bz += b;
    // r is the running remainder as a digit list, started from b's length in leading digits of a
    // and padded with zeros when a is shorter.
    std::string r = a.substr(0, std::min(bl, al));
    if (r.size() < bl) r.resize(bl, 0);
    bool rDone = false;  // the remainder is exhausted and the dividend used up
    size_t ai = bl;
    // This assumes a non-zero first quotient digit; if that digit comes out 0, the exponent is
    // lowered after the loop.
    q.e_ = e_ - y.e_;
    // p is the number of significant digits that reaches dp decimals: for q.e_ 2 it is dp+3, three
    // integer digits plus dp decimals.
    std::int64_t p = dp + q.e_ + 1;
    std::int64_t k = p < 0 ? 0 : p;
    const auto limit = maxDigits + static_cast<std::int64_t>(al + bl) + 8;
    std::string qc;
    do {
        int n = 0, cmp = 0;
        for (; n < 10; ++n) {
            size_t rl = r.size();
            // The longer list is the larger; with equal lengths, the first differing digit
            // decides.
            if (bl != rl) {
                cmp = bl > rl ? 1 : -1;
            } else {
                cmp = 0;
                for (size_t ri = 0; ri < bl; ++ri) {
                    if (b[ri] != r[ri]) {
                        cmp = b[ri] > r[ri] ? 1 : -1;
                        break;
                    }
                }
            }
            if (cmp >= 0) break;
            // When r is one digit longer than b, bz, which is b with a leading 0, lines the
            // columns up.
            const std::string& bt = rl == bl ? b : bz;
            while (rl) {
                --rl;
                if (r[rl] < bt[rl]) {
                    size_t ri = rl;
                    while (ri && r[--ri] == 0) r[ri] = 9;
                    --r[ri];
                    r[rl] += 10;
                }
                r[rl] -= bt[rl];
            }
            size_t lead = 0;
            while (r[lead] == 0) ++lead;
            r.erase(0, lead);
        }
        // cmp 0 means the remainder equals b exactly, which takes one more subtraction and leaves
        // nothing.
        qc.push_back(static_cast<char>(cmp ? n : n + 1));
        // A non-zero remainder brings down the next digit of a, or a 0 once a is used up.
        // Otherwise the remainder restarts from the next digit, and after a is used up it is
        // marked done.
        if (r[0] && cmp) {
            r.push_back(ai < al ? a[ai] : 0);
        } else if (ai < al) {
            r.assign(1, a[ai]);
        } else {
            r.assign(1, 0);
            rDone = true;
        }
        // Digits continue while a has digits left or the remainder is unfinished, and the budget k
        // still allows.
        if (!((ai++ < al || !rDone) && k-- != 0)) break;
        // Unfinished after this many digits, the quotient is not exact within them, and its
        // runs of 0s or 9s that rounding could strip are shorter than the divisor: rounded, it
        // keeps more than maxDigits digits.
        if (static_cast<std::int64_t>(qc.size()) >= limit) refuse();
    } while (true);

    const size_t qi = qc.size();
    // A leading 0 digit means the first partial remainder was smaller than b, so the exponent and
    // the digit budget both drop by one.
    if (qc[0] == 0 && qi != 1) {
        qc.erase(0, 1);
        --q.e_;
        --p;
    }
    q.c_ = std::move(qc);
    // Rounding to p significant digits leaves dp decimals.
    if (static_cast<std::int64_t>(qi) > p) q.roundTo(p);
    return q;
}

void Big::roundTo(std::int64_t sd) {
    if (sd < 1) {
        // With no digit kept, only sd 0 can round up, to a single 1 one place above: 0.006 ({6}, e
        // -3) becomes 0.01. Otherwise the result is zero.
        bool up = sd == 0 && c_[0] >= 5;
        if (up) {
            e_ = e_ - sd + 1;
            c_.assign(1, 1);
        } else {
            setZero();
        }
        return;
    }
    if (sd >= static_cast<std::int64_t>(c_.size())) return;
    size_t k = static_cast<size_t>(sd);
    // Only the first dropped digit decides the rounding. Example: 9.96 to two digits drops 6 and
    // carries twice, giving {1,0,0} with e 1, which is 10.
    bool up = c_[k] >= 5;
    c_.resize(k);
    if (up) {
        while (++c_[--k] > 9) {
            c_[k] = 0;
            if (k == 0) {
                ++e_;
                c_.insert(0, 1, 1);
                break;
            }
        }
    }
    while (c_.size() > 1 && c_.back() == 0) c_.pop_back();
}

Big Big::selfRound() const {
    Big r(*this);
    // Keeping e_+1 digits rounds to a whole number half-up in magnitude: 2.5 gives 3, -2.5 gives
    // -3, 0.4 gives zero and 0.5 gives 1.
    r.roundTo(e_ + 1);
    return r;
}

int Big::cmp(const Big& y) const {
    // Zero against a non-zero value takes the other's opposite sign, and two zeros compare equal
    // whatever their signs.
    if (isZero() || y.isZero()) return isZero() ? (y.isZero() ? 0 : -y.s_) : s_;
    if (s_ != y.s_) return s_;
    bool neg = s_ < 0;
    auto signed_ = [neg](bool greater) { return (greater != neg) ? 1 : -1; };
    // The exponent orders non-zero magnitudes because the leading digit is never 0. signed_
    // reverses each result for negative values.
    if (e_ != y.e_) return signed_(e_ > y.e_);
    size_t j = std::min(c_.size(), y.c_.size());
    for (size_t i = 0; i < j; ++i)
        if (c_[i] != y.c_[i]) return signed_(c_[i] > y.c_[i]);
    if (c_.size() == y.c_.size()) return 0;
    return signed_(c_.size() > y.c_.size());
}

std::string Big::stringify(bool exponential, bool withSign) const {
    std::string s(c_.size(), '0');
    for (size_t i = 0; i < c_.size(); ++i) s[i] = static_cast<char>('0' + c_[i]);
    const std::int64_t n = static_cast<std::int64_t>(s.size());
    std::int64_t e = e_;
    if (exponential) {
        std::string out(1, s[0]);
        if (n > 1) {
            out += '.';
            out.append(s, 1);
        }
        // Example: {1,2,3} with e 5 gives "1.23e+5". A negative exponent gets its '-' from
        // to_string, as in "1e-7".
        out += e < 0 ? "e" : "e+";
        out += std::to_string(e);
        s = std::move(out);
    } else if (e < 0) {
        // Plain form: e -3 gives "0.00" in front of the digits, an exponent at or past the last
        // digit appends zeros, and any other exponent places the point after digit e+1.
        s.insert(0, "0." + std::string(static_cast<size_t>(-e - 1), '0'));
    } else if (e + 1 >= n) {
        s.append(static_cast<size_t>(e + 1 - n), '0');
    } else {
        s.insert(static_cast<size_t>(e + 1), 1, '.');
    }
    return (s_ < 0 && withSign) ? "-" + s : s;
}

// The exponential form is used when e_ ≤ ne or e_ ≥ pe. The sign is left off zero, so a negative
// zero prints as "0".
std::string Big::toString() const { return stringify(e_ <= ne || e_ >= pe, !isZero()); }

std::string Big::toExponential() const { return stringify(true, true); }

double Big::toNumber() const {
    // Converting through the exponential text lets from_chars do the rounding to the nearest
    // double.
    const std::string text = toExponential();
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the double range: overflow goes to infinity, underflow to zero.
        value = e_ > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (s_ < 0) value = -value;
    }
    return value;
}

}  // namespace zt
