/*
 * Asks ICU for a currency's narrow symbol in a locale, falling back to the normalized code when
 * ICU has no name for it.
 */
#include "services/assets/CurrencySymbols.h"

#include <unicode/ucurr.h>

namespace zt {

QString CurrencySymbols::narrowSymbol(const QString& code, const char* locale) {
    const QString upper = code.trimmed().toUpper();
    // Input that is not three letters after trimming comes back unchanged, untrimmed.
    if (upper.size() != 3) return code;
    const std::u16string iso = upper.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const UChar* name = ucurr_getName(iso.c_str(), locale, UCURR_NARROW_SYMBOL_NAME, nullptr, &length, &status);
    if (U_FAILURE(status) || !name || length <= 0) return upper;
    return QString(reinterpret_cast<const QChar*>(name), length);
}

}  // namespace zt
