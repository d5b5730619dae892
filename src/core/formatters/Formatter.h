#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>

#include "core/enums/EnumInfo.h"

namespace zt {

// The shared texts of prices, amounts, quantities, volumes, percentages, dates and
// enumeration members. Numbers and dates follow the en_US rules whatever the interface
// language; a missing price (NaN) shows as "/".
class Formatter {
public:
    struct PriceOptions {
        int maxLength = 10;
        bool removeLeadingZero = false;  // drops the trailing zeros of the decimals
        std::optional<QString> symbol;
    };

    // Decimals by magnitude (2 above 1000, 3 above 100, 4 above 10, 5 above 1, else 7), then
    // shortened to maxLength characters by dropping decimals only.
    static QString formatPrice(double value, const PriceOptions& options);
    static QString formatPrice(double value) { return formatPrice(value, PriceOptions{}); }
    // The compact money text (2K, 1.00K, 43K), after the symbol and a blank when given.
    static QString formatPriceCompact(double value, const std::optional<QString>& symbol = std::nullopt);
    // Below 1000 the real text (5.0, 999.5); then whole thousands (1K, 1999K); from a
    // million on whole millions (2M).
    static QString formatQuantity(double value);
    // Six significant digits, trimmed: 100, 0.5, 1234.5, 2.50000e+6.
    static QString formatVolume(double value);
    // A value already in percent, with two decimals: 12.50%; +∞ gives "∞".
    static QString formatPercentage(double value, bool trim = false, bool addPercent = true, bool round = false);
    // Jan 5, 2024
    static QString formatDate(const QDateTime& date);
    // Jan 5, 2024 14:03:09
    static QString formatDateTime(const QDateTime& date);

    // A member name for people: stop_limit -> Stop limit.
    static QString formatEnumName(const std::string& name);
    template <typename E>
    static QString formatEnum(E member) {
        return formatEnumName(enumName(member));
    }

    // Removes the trailing "0" characters of a decimal text and then a final "."; a text
    // without a point or in exponential form is left as it is.
    static QString trim(const QString& text);
};

}  // namespace zt
