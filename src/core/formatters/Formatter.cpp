/*
 * Turns numbers and dates into display strings for Formatter's static methods. A price gets a
 * number of decimals chosen by its magnitude. Its trailing zeros can then be dropped, and it is
 * cut to a maximum length. Quantities shorten to K and M, and volumes and percentages pass through
 * NumberText and trim. isPlainDecimal keeps zero-stripping away from integers and exponent forms.
 */
#include "core/formatters/Formatter.h"

#include <cmath>

#include "core/formatters/MoneyFormatter.h"
#include "core/math/NumberText.h"

namespace zt {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// The 'e' test leaves exponent forms such as 1e-7 unchanged, where dropping zeros would alter the
// exponent.
bool isPlainDecimal(const QString& s) { return s.contains('.') && !s.contains('e'); }

// Example: 12.5 has a magnitude above 10, so it gets 4 decimals, "12.5000". Exactly 1000 gets 3.
int priceDecimals(double value) {
    const double magnitude = std::fabs(value);
    if (magnitude > 1000) return 2;
    if (magnitude > 100) return 3;
    if (magnitude > 10) return 4;
    if (magnitude > 1) return 5;
    return 7;
}

}  // namespace

QString Formatter::trim(const QString& s) {
    // Without a point the zeros are integer digits (100000 stays 100000).
    if (!isPlainDecimal(s)) return s;
    QString out = s;
    while (out.endsWith('0')) out.chop(1);
    if (out.endsWith('.')) out.chop(1);
    return out;
}

QString Formatter::formatPrice(double value, const PriceOptions& options) {
    if (std::isnan(value)) return QStringLiteral("/");
    QString out = text(NumberText::toFixed(value, priceDecimals(value)));
    if (isPlainDecimal(out)) {
        if (options.removeLeadingZero)
            while (out.endsWith('0')) out.chop(1);
        // Only decimals are dropped: the integer digits always stay.
        const qsizetype keep = std::max<qsizetype>(options.maxLength, out.indexOf('.'));
        if (out.size() > keep) out.truncate(keep);
        if (out.endsWith('.')) out.chop(1);
    }
    // The symbol is put before the number, with one space between them.
    return options.symbol ? *options.symbol + ' ' + out : out;
}

QString Formatter::formatPriceCompact(double value, const std::optional<QString>& symbol) {
    if (std::isnan(value)) return QStringLiteral("/");
    // The compact form comes from MoneyFormatter's output, without its own symbol.
    const QString compact = MoneyFormatter(value).output().compactNonSymbol;
    return symbol ? *symbol + ' ' + compact : compact;
}

QString Formatter::formatQuantity(double value) {
    // NaN and the infinities skip the size checks and use the shortest text.
    if (!std::isfinite(value)) return text(NumberText::shortest(value));
    if (value < 1000) return text(NumberText::real(value));
    // Truncation, not rounding: 1,999,999 gives "1M" and 999,999 gives "999K".
    if (value >= 1000000) return text(NumberText::toFixed(std::trunc(value / 1000000), 0)) + 'M';
    return text(NumberText::toFixed(std::trunc(value / 1000), 0)) + 'K';
}

QString Formatter::formatVolume(double value) { return trim(text(NumberText::toPrecision(value, 6))); }

QString Formatter::formatPercentage(double value, bool trimZeros, bool addPercent, bool round) {
    // Only positive infinity gets the sign; negative infinity and NaN go through toFixed.
    if (value == INFINITY) return QStringLiteral("∞");
    // Rounding happens before toFixed, so 2.5 gives "3.00", and trimming turns that into "3".
    if (round) value = std::round(value);  // halves away from zero
    QString out = text(NumberText::toFixed(value, 2));
    if (trimZeros) out = trim(out);
    if (addPercent) out += '%';
    return out;
}

QString Formatter::formatDate(const QDateTime& date) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    // An invalid date gives an empty string.
    if (!d.isValid()) return {};
    return QStringLiteral("%1 %2, %3").arg(QLatin1String(kMonths[d.month() - 1])).arg(d.day()).arg(d.year());
}

QString Formatter::formatDateTime(const QDateTime& date) {
    if (!date.isValid()) return {};
    // HH gives 24-hour time.
    return formatDate(date) + ' ' + date.time().toString(QStringLiteral("HH:mm:ss"));
}

QString Formatter::formatEnumName(const std::string& name) {
    // Example: "STOP_LIMIT" becomes "stop limit", then "Stop limit".
    QString out = QString::fromStdString(name).toLower().replace('_', ' ');
    if (!out.isEmpty()) out[0] = out[0].toUpper();
    return out;
}

}  // namespace zt
