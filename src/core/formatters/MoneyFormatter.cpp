/*
 * Turns an amount into a compact text and then rewrites that text's number as money. compactText
 * picks the largest unit of kUnits the amount reaches and rounds the scaled value to three
 * significant digits, giving a text such as 43.3K. computeCompactNonSymbol pulls the number out of
 * that text, rewrites it with fixed decimals and group commas, and puts the sign and suffix back.
 * The constructor runs this chain once, so output() stays fixed for the object's life.
 */
#include "core/formatters/MoneyFormatter.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "core/math/NumberText.h"

namespace zt {

namespace {

struct CompactUnit {
    double scale;
    const char* shortSuffix;
    const char* longSuffix;
};

// The units run from largest to smallest scale, so the first one not above the magnitude wins. The
// last unit, of scale 1, takes every smaller amount, even 0.5.
constexpr CompactUnit kUnits[] = {
    {1e12, "T", " trillion"}, {1e9, "B", " billion"}, {1e6, "M", " million"}, {1e3, "K", " thousand"}, {1, "", ""}};

// Removes trailing fraction zeros and a final point from a plain decimal text.
std::string dropFractionZeros(std::string text) {
    // Without a point, the zeros belong to the integer: 100 stays 100.
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// Three significant digits, no grouping, no exponent: 43.25 -> 43.3, 0.0001234 -> 0.000123.
std::string threeSignificant(double value) {
    // Zero has no logarithm, so it is handled apart.
    if (value == 0) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(value)));
    // The decimals are what is left after three significant digits: 0.0001234 has magnitude -4, so
    // it gets 6 decimals; 1234 has magnitude 3, so it gets none.
    const int decimals = std::max(0, 2 - magnitude);
    return dropFractionZeros(NumberText::toFixed(value, std::min(decimals, 100)));
}

// "#,##0" grouping of the integer part of a plain decimal text.
QString groupThousands(const QString& text) {
    const qsizetype point = text.indexOf('.');
    QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point);
    // Commas go in from the right, every three digits: 1234567 becomes 1,234,567.
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3) integer.insert(i, ',');
    return integer + fraction;
}

}  // namespace

MoneyFormatter::MoneyFormatter(double amount, MoneyFormatterSettings settings)
    : amount_(amount), settings_(std::move(settings)) {
    output_.compactNonSymbol = computeCompactNonSymbol();
}

QString MoneyFormatter::compactText(double amount, CompactFormatType type) {
    if (!std::isfinite(amount)) return QString::fromStdString(NumberText::shortest(amount));
    const double magnitude = std::fabs(amount);
    const QString sign = amount < 0 ? QStringLiteral("-") : QString();
    for (size_t i = 0; i < std::size(kUnits); ++i) {
        const CompactUnit& unit = kUnits[i];
        // A unit is skipped while the magnitude is below it. Trillions have no larger unit after
        // them, so 1.5e15 gives 1500T.
        if (magnitude < unit.scale && unit.scale > 1) continue;
        std::string number = threeSignificant(magnitude / unit.scale);
        // Rounding can reach the next unit: 999,950 is 1M, not 1000K.
        if (i > 0 && std::stod(number) >= 1000) {
            const CompactUnit& up = kUnits[i - 1];
            number = threeSignificant(magnitude / up.scale);
            return sign + QString::fromStdString(number) +
                   (type == CompactFormatType::long_ ? up.longSuffix : up.shortSuffix);
        }
        return sign + QString::fromStdString(number) +
               (type == CompactFormatType::long_ ? unit.longSuffix : unit.shortSuffix);
    }
    return {};
}

QString MoneyFormatter::computeCompactNonSymbol() const {
    const QString compact = compactText(amount_, settings_.compactFormatTypeOrDefault());
    static const QRegularExpression numberPattern(QStringLiteral("(\\d+\\.\\d+)|(\\d+)"));
    QStringList parts;
    for (auto it = numberPattern.globalMatch(compact); it.hasNext();) parts << it.next().captured(0);
    const QString numberPart = parts.join(QStringLiteral(", "));
    if (numberPart.isEmpty()) return compact;  // NaN, Infinity
    QString rest = compact;
    rest.remove(numberPart);
    // The sign of a negative amount goes in front of the reformatted number.
    QString sign;
    if (rest.startsWith('-')) {
        sign = QStringLiteral("-");
        rest.remove(0, 1);
    }
    // A compact number with a fraction loses it, so 43.3K becomes 43K. A whole number gains the
    // fraction digits, so 1K becomes 1.00K and 100 becomes 100.00.
    const int decimals = numberPart.contains('.') ? 0 : settings_.fractionDigitsOrDefault();
    const double number = numberPart.toDouble();
    const QString money = groupThousands(QString::fromStdString(NumberText::toFixed(number, decimals)));
    return sign + money + rest;
}

}  // namespace zt
