#include "core/math/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zt::NumberText {

void shortestDigits(double value, std::string& digits, int& point) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    size_t ePos = text.find('e');
    digits.clear();
    for (char ch : text.substr(0, ePos))
        if (ch != '.') digits.push_back(ch);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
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
    if (k <= n && n <= 21) {
        out += d;
        out.append(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += d.substr(0, static_cast<size_t>(n));
        out += '.';
        out += d.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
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
        out += n - 1 >= 0 ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

}  // namespace zt::NumberText
