/*
 * Tests the English, French and Spanish text catalogues and how a language is picked from a locale
 * code. A fixed set of rows is compared word for word in all three languages. Each catalogue must
 * list every TextId exactly once with non-blank text. Lookup reads only the language part of a
 * code, throws UnsupportedLocaleError for unsupported languages, and forLocaleOrEnglish turns that
 * failure into English.
 */
#include "l10n/AppLocalizations.h"

#include <gtest/gtest.h>

#include <set>

using namespace zt;

namespace {

struct TellingRow {
    TextId id;
    const char* en;
    const char* fr;
    const char* es;
};

// The rows whose three forms are fixed, spacing and punctuation included.
const TellingRow tellingRows[] = {
    {TextId::warning, "Warning", "Avertissement", "Advertencia"},
    {TextId::cancel, "Cancel", "Annuler", "Cancelar"},
    {TextId::reconnectQuestion, "Reconnect?", "Reconnecter\u00a0?", "¿Reconectar?"},
    {TextId::reconnectMessage, "Would you like to reconnect to your previously connected broker?",
     "Souhaitez-vous vous reconnecter à votre courtier précédemment connecté\u00a0?",
     "¿Te gustaría reconectar con tu corredor previamente conectado?"},
    {TextId::reconnect, "Reconnect", "Reconnecter", "Reconectar"},
    {TextId::disconnect, "Disconnect", "Déconnecter", "Desconectar"},
    {TextId::connectingToTheBroker, "Connecting to the Broker...", "Connexion au courtier...",
     "Conectando al Broker..."},
    {TextId::connectFirstTitle, "Connect to DurazodAzodiza First",
     "Connectez-vous d'abord à DurazodAzodiza", "Conéctate primero a DurazodAzodiza"},
    {TextId::cancelThisOrder, "Cancel this order?", "Annuler cet ordre\u00a0?", "¿Cancelar esta orden?"},
    {TextId::closeThePositionQuestion, "Close the position?", "Fermer la position\u00a0?",
     "¿Cerrar la posición?"},
    {TextId::closeThePosition, "Close the position", "Fermer la position", "Cerrar la posición"},
    {TextId::deleteDrawingQuestion, "Are you sure you wish to delete this drawing?",
     "Êtes-vous sûr de vouloir supprimer ce dessin\u00a0?",
     "¿Está seguro de que desea eliminar este dibujo?"},
    {TextId::ok, "Ok", "D'accord", "Aceptar"},
    {TextId::disconnectAccount, "Disconnect", "Déconnexion", "Desconectar"},
};

}  // namespace

TEST(AppLocalizations, TellingRowsInTheThreeLanguages) {
    for (const auto& row : tellingRows) {
        // On failure, the id's name is printed, so a mismatch names its row and not just a loop
        // pass.
        SCOPED_TRACE(textIdName(row.id));
        EXPECT_EQ(AppLocalizations::english().text(row.id), QString::fromUtf8(row.en));
        EXPECT_EQ(AppLocalizations::french().text(row.id), QString::fromUtf8(row.fr));
        EXPECT_EQ(AppLocalizations::spanish().text(row.id), QString::fromUtf8(row.es));
    }
    // The named accessors read the same catalogue.
    EXPECT_EQ(AppLocalizations::french().cancel(), QStringLiteral("Annuler"));
}

// Each catalogue must hold every id from 0 to textIdCount - 1 exactly once, and none of its texts
// may be blank.
TEST(AppLocalizations, EveryCatalogueGivesEveryTextOnce) {
    for (const TextCatalogue* catalogue : {&catalogueEn(), &catalogueFr(), &catalogueEs()}) {
        SCOPED_TRACE(catalogue->languageCode);
        std::set<int> seen;
        for (int i = 0; i < catalogue->size; ++i) {
            const int id = static_cast<int>(catalogue->entries[i].id);
            // std::set::insert returns false in .second when the id is already present, which
            // flags a duplicate entry.
            EXPECT_TRUE(seen.insert(id).second) << "twice: " << textIdName(catalogue->entries[i].id);
            // Trimming first means text made only of spaces also counts as blank.
            EXPECT_FALSE(QString::fromUtf8(catalogue->entries[i].text).trimmed().isEmpty());
        }
        // A second pass over the whole id range finds ids the catalogue never listed; the first
        // loop alone cannot see them.
        for (int id = 0; id < textIdCount; ++id)
            EXPECT_TRUE(seen.count(id)) << "missing: " << textIdName(static_cast<TextId>(id));
    }
}

// Only the language part of a code decides the result. Region suffixes after "_" or "-" and upper
// case ("EN") map to the same catalogue.
TEST(AppLocalizations, LookupByLanguageCode) {
    struct Case {
        const char* locale;
        const AppLocalizations* expected;
    };
    const Case cases[] = {
        {"en", &AppLocalizations::english()}, {"fr", &AppLocalizations::french()},
        {"es", &AppLocalizations::spanish()}, {"fr_CA", &AppLocalizations::french()},
        {"es-MX", &AppLocalizations::spanish()}, {"EN", &AppLocalizations::english()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // This compares addresses, so each lookup must return the same instance as the named
        // accessor.
        EXPECT_EQ(&lookupAppLocalizations(QString::fromLatin1(c.locale)), c.expected);
        EXPECT_TRUE(AppLocalizations::isSupported(QString::fromLatin1(c.locale)));
    }
}

// Strict lookup throws for an unsupported language, while forLocaleOrEnglish never throws and
// returns English for anything it cannot place.
TEST(AppLocalizations, UnsupportedLocaleRaisesButTheActiveLanguageFallsBackToEnglish) {
    try {
        lookupAppLocalizations(QStringLiteral("de"));
        // This line is reached only if the lookup returned instead of throwing.
        FAIL() << "no error for de";
    } catch (const UnsupportedLocaleError& error) {
        // The error message must quote the rejected code, e.g. "de" in double quotes.
        EXPECT_NE(std::string(error.what()).find("\"de\""), std::string::npos);
    }
    EXPECT_FALSE(AppLocalizations::isSupported(QStringLiteral("de")));
    // Only the codes "en", "fr" and "es" themselves: three-letter and other codes raise too.
    for (const char* code : {"fra", "eng", "spa", "french", "f", "iw", "zz_FR"}) {
        EXPECT_THROW(lookupAppLocalizations(QString::fromLatin1(code)), UnsupportedLocaleError) << code;
        EXPECT_FALSE(AppLocalizations::isSupported(QString::fromLatin1(code))) << code;
    }
    // languageCodeOf rewrites "iw" to "he". Neither code is supported, so "iw" still throws above.
    EXPECT_EQ(AppLocalizations::languageCodeOf(QStringLiteral("iw_IL")), QStringLiteral("he"));
    // Empty and whitespace-only codes fall back to English like unknown ones; only a supported
    // code such as "fr" escapes the fallback.
    for (const char* code : {"de", "", "zz", "  "})
        EXPECT_EQ(&AppLocalizations::forLocaleOrEnglish(QString::fromLatin1(code)),
                  &AppLocalizations::english())
            << code;
    EXPECT_EQ(&AppLocalizations::forLocaleOrEnglish(QStringLiteral("fr")), &AppLocalizations::french());
}

TEST(AppLocalizations, LanguageMenuOrder) {
    // locales() lists the supported codes in the fixed order the language menu shows them.
    EXPECT_EQ(AppLocalizations::locales(),
              (QStringList{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("es")}));
}
