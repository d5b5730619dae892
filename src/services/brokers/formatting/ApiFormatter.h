#pragma once

#include <QString>
#include <optional>

#include "core/math/BigFloat.h"

namespace zt {

// Writes decimal numbers for broker order interfaces: fixed notation with 8 decimals (an exact
// half rounded away from zero), "." as separator, at most 20 characters.
class ApiFormatter {
public:
    static constexpr QChar decimalSeparator = QLatin1Char('.');
    static constexpr int maxLength = 20;
    static constexpr int precision = 8;

    // The double's exact value rounded to 8 decimals: 0.1 gives "0.10000000". Raises
    // std::invalid_argument for a text over 20 characters (a positive value with 12 or more
    // digits before the point, a negative one with 11) and for a value that is not finite.
    static QString formatDouble(double value);
    // The same form from the exact decimal, never through a double: 12345678901.123456789 gives
    // "12345678901.12345679". None for none; the not-a-number and infinity markers raise
    // std::invalid_argument.
    static std::optional<QString> formatBigFloat(const std::optional<BigFloat>& value);

private:
    static QString checked(QString text);
};

}  // namespace zt
