/*
 * Turns doubles into decimal text in four forms: the shortest form that reads back as the same
 * double, that form with a fraction forced on whole numbers, a fixed number of decimals, and a
 * number of significant digits. shortestDigits and exactDigits both read digits and exponent back
 * out of std::to_chars scientific text. shortest and toPrecision then place the decimal point or
 * switch to exponent form. toFixed and toPrecision first cut the exact digits to length with
 * roundDigits.
 */
#include "core/math/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace zt::NumberText {

void shortestDigits(double value, std::string& digits, int& point) {
    char buf[64];
    // Without a precision, scientific to_chars gives the shortest digits that read back as the
    // same double: 123.45 becomes "1.2345e+02".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    size_t ePos = text.find('e');
    digits.clear();
    for (char ch : text.substr(0, ePos))
        if (ch != '.') digits.push_back(ch);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // The scientific exponent counts from one digit before the point, so one is added:
    // "1.2345e+02" gives digits "12345" and point 3.
    point = std::atoi(std::string(text.substr(ePos + 1)).c_str()) + 1;
}

std::string shortest(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    std::string d;
    int n = 0;
    shortestDigits(value, d, n);
    const int k = static_cast<int>(d.size());
    std::string out = value < 0 ? "-" : "";
    // Digits "1" with point 21 (1e20) write "1" and twenty zeros; point 22 (1e21) falls through to
    // exponent form.
    if (k <= n && n <= 21) {
        out += d;
        out.append(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // 123.45 has digits "12345" and point 3, giving "123", ".", "45".
        out += d.substr(0, static_cast<size_t>(n));
        out += '.';
        out += d.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // 0.001 has digits "1" and point -2, giving "0." then two zeros then "1"; 1e-7 has point
        // -6 and takes exponent form instead.
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += d;
    } else {
        out += d[0];
        if (k > 1) {
            out += '.';
            out += d.substr(1);
        }
        out += 'e';
        // The printed exponent is point - 1: 1e-7 gives "e-7", 1.5e300 gives "e+300".
        out += n - 1 >= 0 ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

std::string real(double value) {
    std::string text = shortest(value);
    // Only text made of sign and digits is whole, so "14" becomes "14.0", while "1e+21", "NaN" and
    // "-Infinity" hold other characters and stay.
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return text;
}

namespace {

// Every significant digit of the exact value of a finite, non-zero |value| (a double has at
// most 767): |value| = d0.d1d2... × 10^exponent.
void exactDigits(double value, std::string& digits, int& exponent) {
    // The buffer is per thread, so concurrent calls do not share it. 780 digits after the point
    // exceed the 767 a double can have, so the text is exact apart from trailing zeros, which are
    // then stripped.
    static thread_local char buf[1024];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 780);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t ePos = text.find('e');
    digits.clear();
    for (char ch : text.substr(0, ePos))
        if (ch != '.') digits.push_back(ch);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
}

// The first `count` digits of `digits` (padded with zeros), rounded half up by the digit that
// follows; true when rounding carried into a new leading digit ("999" -> "1000").
bool roundDigits(const std::string& digits, int count, std::string& out) {
    const auto at = [](int i) { return static_cast<size_t>(i); };
    // A count of zero leaves out empty, so only the following digit decides; rounding up then
    // yields "1" and true.
    out.assign(at(count), '0');
    for (int i = 0; i < count && i < static_cast<int>(digits.size()); ++i) out[at(i)] = digits[at(i)];
    // Digits "1995" with count 3 give "199", and the next '5' rounds it up to "200".
    const bool up = count < static_cast<int>(digits.size()) && digits[at(count)] >= '5';
    if (!up) return false;
    for (int i = count - 1; i >= 0; --i) {
        char& d = out[at(i)];
        if (d != '9') {
            ++d;
            return false;
        }
        d = '0';
    }
    out.insert(out.begin(), '1');
    return true;
}

}  // namespace

std::string toFixed(double value, int digits) {
    if (digits < 0 || digits > 100) throw std::out_of_range("toFixed() digits argument must be between 0 and 100");
    if (!std::isfinite(value) || std::fabs(value) >= 1e21) return shortest(value);
    std::string n;  // the rounded |value| × 10^digits as an integer
    if (value != 0) {
        std::string d;
        int e = 0;
        exactDigits(value, d, e);
        // 1000.125 with 2 decimals has exponent 3, so kept is 6: "100012", then the next '5'
        // rounds it to "100013".
        const int kept = e + digits + 1;  // digits whose place is at least 10^-digits
        // A negative kept means |value| is below 10^-(digits+1) and rounds to zero, as 0.0004 with
        // 2 decimals does; n stays empty.
        if (kept >= 0) roundDigits(d, kept, n);
    }
    if (n.empty()) n = "0";
    // Pads so at least one digit precedes the point: 0.006 with 2 decimals rounds to "1", which
    // becomes "001" and reads 0.01.
    if (static_cast<int>(n.size()) <= digits) n.insert(0, static_cast<size_t>(digits + 1) - n.size(), '0');
    // The sign comes from value, so -0.004 with 2 decimals gives "-0.00".
    const std::string sign = value < 0 ? "-" : "";
    if (digits == 0) return sign + n;
    const size_t point = n.size() - static_cast<size_t>(digits);
    return sign + n.substr(0, point) + "." + n.substr(point);
}

std::string toPrecision(double value, int precision) {
    // Non-finite values return before the precision is checked, so NaN with any precision gives
    // "NaN".
    if (!std::isfinite(value)) return shortest(value);
    if (precision < 1 || precision > 100)
        throw std::out_of_range("toPrecision() argument must be between 1 and 100");
    std::string m;
    int e = 0;
    if (value == 0) {
        // Zero gives precision zeros with exponent 0, so 0 at precision 3 gives "0.00".
        m.assign(static_cast<size_t>(precision), '0');
    } else {
        std::string d;
        exactDigits(value, d, e);
        // 9.99 at precision 2 rounds to "100"; dropping the extra digit and raising the exponent
        // gives "10" with exponent 1.
        if (roundDigits(d, precision, m)) {
            m.pop_back();
            ++e;
        }
    }
    std::string out = value < 0 ? "-" : "";
    // 2500000 at precision 6 has exponent 6, not below the precision: "2.50000e+6".
    if (e < -6 || e >= precision) {
        out += m[0];
        if (precision > 1) out += "." + m.substr(1);
        out += e >= 0 ? "e+" : "e-";
        return out + std::to_string(std::abs(e));
    }
    if (e == precision - 1) return out + m;
    // 123.456 at precision 5 gives m "12346" with exponent 2, so "123.46".
    if (e >= 0) return out + m.substr(0, static_cast<size_t>(e + 1)) + "." + m.substr(static_cast<size_t>(e + 1));
    // 0.00123 at precision 2 has exponent -3: "0." then two zeros then "12".
    return out + "0." + std::string(static_cast<size_t>(-(e + 1)), '0') + m;
}

}  // namespace zt::NumberText
