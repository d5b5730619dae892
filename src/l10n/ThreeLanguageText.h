#pragma once

#include <QString>

#include "l10n/AppLocalizations.h"

namespace zt {

// A short text of the interface written out in the three languages (UTF-8).
struct ThreeLanguageText {
    const char* en;
    const char* fr;
    const char* es;

    // The form of the texts' language; English for any other.
    QString in(const AppLocalizations& texts) const {
        const QString& code = texts.languageCode();
        if (code == QLatin1String("fr")) return QString::fromUtf8(fr);
        if (code == QLatin1String("es")) return QString::fromUtf8(es);
        return QString::fromUtf8(en);
    }
};

}  // namespace zt
