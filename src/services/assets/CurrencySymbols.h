#pragma once

#include <QString>

namespace zt {

// Currency symbols from the locale data (ICU).
class CurrencySymbols {
public:
    static constexpr const char* defaultLocale = "en_US";

    // The narrow symbol of an ISO currency code in the locale, as a currency number formatter of
    // that locale writes it ("€" for EUR, "$" for USD, "CHF" for CHF); the code itself when the
    // locale data has none.
    static QString narrowSymbol(const QString& code, const char* locale = defaultLocale);
};

}  // namespace zt
