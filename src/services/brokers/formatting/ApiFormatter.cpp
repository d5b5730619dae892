#include "services/brokers/formatting/ApiFormatter.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/math/NumberText.h"

namespace zt {

namespace {

// The decimal digits of |value| rounded to `decimals` places, an exact half away from zero,
// in fixed notation ("0.12345679").
std::string fixedDigits(const Big& value, int decimals) {
    const std::string& digits = value.digits();  // digits 0..9, most significant first
    const std::int64_t exponent = value.exponent();  // position of the first digit: d.ddd × 10^e
    // Every digit down to 10^-decimals as one whole number, then one more digit to round on.
    std::string whole;
    const std::int64_t count = exponent + 1 + decimals;  // digits kept, from 10^exponent on
    for (std::int64_t i = 0; i < count; ++i)
        whole.push_back(static_cast<char>('0' + (i < static_cast<std::int64_t>(digits.size()) ? digits[i] : 0)));
    const bool roundUp = count >= 0 && count < static_cast<std::int64_t>(digits.size()) && digits[count] >= 5;
    if (whole.empty()) whole = "0";
    if (roundUp) {
        int i = static_cast<int>(whole.size()) - 1;
        for (; i >= 0 && whole[i] == '9'; --i) whole[i] = '0';
        if (i >= 0) ++whole[i];
        else whole.insert(whole.begin(), '1');
    }
    // Leading zeros up to one digit before the point.
    if (static_cast<int>(whole.size()) < decimals + 1) whole.insert(0, decimals + 1 - whole.size(), '0');
    const std::size_t point = whole.size() - decimals;
    std::size_t first = 0;
    while (first + 1 < point && whole[first] == '0') ++first;
    return whole.substr(first, point - first) + "." + whole.substr(point);
}

}  // namespace

QString ApiFormatter::checked(QString text) {
    if (text.size() > maxLength)
        throw std::invalid_argument("The number " + text.toStdString() + " is longer than " +
                                    std::to_string(maxLength) + " characters");
    if (decimalSeparator != QLatin1Char('.')) text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

QString ApiFormatter::formatDouble(double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("Not a finite number: " + NumberText::shortest(value));
    return checked(QString::fromStdString(NumberText::toFixed(value, precision)));
}

std::optional<QString> ApiFormatter::formatBigFloat(const std::optional<BigFloat>& value) {
    if (!value) return std::nullopt;
    if (value->isNaN() || value->isInfinity()) throw std::invalid_argument("Not a finite number");
    const Big& big = value->value();
    // A whole part of maxLength digits or more can only give a text too long: say so before
    // writing out the digits of an exponent of any size.
    if (big.exponent() >= maxLength)
        throw std::invalid_argument("The number " + big.toExponential() + " is longer than " +
                                    std::to_string(maxLength) + " characters");
    std::string text = fixedDigits(big, precision);
    const bool allZero = text.find_first_not_of("0.") == std::string::npos;
    if (big.sign() < 0 && !allZero) text.insert(0, "-");
    return checked(QString::fromStdString(text));
}

}  // namespace zt
