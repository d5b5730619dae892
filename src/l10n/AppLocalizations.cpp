/*
 * Builds one text object per language from its catalogue and maps locale names onto those objects.
 * Each object is a static made on first use. French and Spanish copy the English form of every
 * identifier their catalogue lacks. languageCodeOf reduces a locale name to a language code, and
 * isSupported, forLocaleOrEnglish and lookupAppLocalizations all compare that code with "en", "fr"
 * and "es".
 */
#include "l10n/AppLocalizations.h"

#include <QHash>
#include <QRegularExpression>

namespace zt {

const char* textIdName(TextId id) {
    // Expanded from the same list as TextId, so names[i] names the enumerator of value i:
    // TextId::cancel, value 1, gives "cancel".
    static const char* const names[] = {
#define ZT_L10N_NAME(name) #name,
        ZT_L10N_TEXTS(ZT_L10N_NAME)
#undef ZT_L10N_NAME
    };
    const int index = static_cast<int>(id);
    return index >= 0 && index < textIdCount ? names[index] : "";
}

UnsupportedLocaleError::UnsupportedLocaleError(const QString& locale)
    : std::invalid_argument(
          ("AppLocalizations.delegate failed to load unsupported locale \"" + locale +
           "\". This is likely an issue with the localizations generation tool.")
              .toStdString()) {}

AppLocalizations::AppLocalizations(const TextCatalogue& catalogue, const AppLocalizations* fallback)
    : languageCode_(QString::fromUtf8(catalogue.languageCode)),
      texts_(textIdCount),
      defined_(textIdCount, false) {
    for (int i = 0; i < catalogue.size; ++i) {
        const auto index = static_cast<size_t>(catalogue.entries[i].id);
        // An id outside the table is skipped. A repeated id keeps its last text.
        if (index >= texts_.size()) continue;
        texts_[index] = QString::fromUtf8(catalogue.entries[i].text);
        defined_[index] = true;
    }
    if (!fallback) return;
    // Borrowed texts leave defined_ false, so defines() still tells own forms from English ones.
    // An id with no English entry stays an empty string.
    for (size_t i = 0; i < texts_.size(); ++i)
        if (!defined_[i]) texts_[i] = fallback->texts_[i];
}

const AppLocalizations& AppLocalizations::english() {
    static const AppLocalizations instance(catalogueEn(), nullptr);
    return instance;
}

const AppLocalizations& AppLocalizations::french() {
    // Calling english() first builds the fallback before this object copies from it.
    static const AppLocalizations instance(catalogueFr(), &english());
    return instance;
}

const AppLocalizations& AppLocalizations::spanish() {
    static const AppLocalizations instance(catalogueEs(), &english());
    return instance;
}

QStringList AppLocalizations::locales() {
    return {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es")};
}

QString AppLocalizations::languageCodeOf(const QString& locale) {
    QString code = locale.trimmed();
    // " fr_CA.UTF-8 " is trimmed, cut at "_" and lowered to "fr". "IW_IL" gives "iw", then "he".
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    if (cut >= 0) code.truncate(cut);
    code = code.toLower();
    // Deprecated two-letter codes count as their replacements; any other code stays as written
    // (a three-letter code such as "fra" is not "fr").
    static const QHash<QString, QString> replaced{
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

bool AppLocalizations::isSupported(const QString& locale) {
    return locales().contains(languageCodeOf(locale));
}

const AppLocalizations& AppLocalizations::forLocaleOrEnglish(const QString& locale) {
    // Never throws: isSupported admits only the three codes that lookupAppLocalizations handles.
    return isSupported(locale) ? lookupAppLocalizations(locale) : english();
}

const AppLocalizations& lookupAppLocalizations(const QString& locale) {
    const QString code = AppLocalizations::languageCodeOf(locale);
    if (code == QLatin1String("en")) return AppLocalizations::english();
    if (code == QLatin1String("es")) return AppLocalizations::spanish();
    if (code == QLatin1String("fr")) return AppLocalizations::french();
    // The message quotes the locale as given, not its reduced code.
    throw UnsupportedLocaleError(locale);
}

}  // namespace zt
