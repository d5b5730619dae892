#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace zt {

// Every localised text of the application, by identifier. Each language keeps its forms in
// its own catalogue (l10n/catalogues); the accessors below read the active one.
#define ZT_L10N_TEXTS(X)          \
    X(warning)                    \
    X(cancel)                     \
    X(yes)                        \
    X(no)                         \
    X(ok)                         \
    X(save)                       \
    X(next)                       \
    X(done)                       \
    X(confirmation)               \
    X(reconnectQuestion)          \
    X(reconnectMessage)           \
    X(reconnect)                  \
    X(disconnect)                 \
    X(connectingToTheBroker)      \
    X(connectFirstTitle)          \
    X(connectFirstMessage)        \
    X(connectFirstDetail)         \
    X(apiKeyLabel)                \
    X(apiSecretLabel)             \
    X(apiPassphraseLabel)         \
    X(apiKeyInstructions)         \
    X(apiKeyAccountLine)          \
    X(apiKeyWarningLead)          \
    X(apiKeyWarning)              \
    X(apiKeyConnect)              \
    X(apiKeyRememberMe)           \
    X(apiKeyConsent)              \
    X(cancelThisOrder)            \
    X(closeThePositionQuestion)   \
    X(closeThePosition)           \
    X(positionAsset)              \
    X(positionAvgFillPrice)       \
    X(positionPnL)                \
    X(deleteDrawingQuestion)      \
    X(issue)                      \
    X(enterYourCategories)        \
    X(indicatorsColumnName)       \
    X(indicatorsColumnVersion)    \
    X(indicatorsColumnAuthor)     \
    X(indicatorsColumnCategories) \
    X(indicatorsNew)              \
    X(indicatorsNewTooltip)       \
    X(indicatorsActives)          \
    X(indicatorsActivesTooltip)   \
    X(indicatorsFavorites)        \
    X(indicatorsFavoritesTooltip) \
    X(indicatorFavoriteTooltip)   \
    X(indicatorAddRemoveTooltip)  \
    X(indicatorVisibilityTooltip) \
    X(indicatorSettingsTooltip)   \
    X(indicatorEditTooltip)       \
    X(indicatorDeleteTooltip)     \
    X(indicatorCannotDelete)      \
    X(indicatorCannotDeleteText)  \
    X(indicatorDeleteQuestion)    \
    X(close)                      \
    X(indicatorCompile)           \
    X(indicatorNameHelp)          \
    X(indicatorVersionHelp)       \
    X(indicatorVersionLabel)      \
    X(indicatorAuthorHelp)        \
    X(indicatorCategoriesHelp)    \
    X(indicatorEnterCategories)   \
    X(indicatorProperties)        \
    X(indicatorPropertiesHelp)    \
    X(indicatorErrorAtLine)       \
    X(indicatorCompilationCompleted)\
    X(indicatorSaveQuestion)      \
    X(indicatorSaveFailedQuestion)\
    X(noSuchData)                 \
    X(pickAPeriod)                \
    X(resetTheDates)              \
    X(last3Days)                  \
    X(last7Days)                  \
    X(last30Days)                 \
    X(last90Days)                 \
    X(last180Days)                \
    X(lastYear)                   \
    X(last2Years)                 \
    X(last3Years)                 \
    X(orderTypeMarket)            \
    X(orderTypeLimit)             \
    X(orderTypeStop)              \
    X(orderTypeStopLimit)         \
    X(orderTypeOco)               \
    X(orderTypeTrailing)          \
    X(recents)                    \
    X(allIcons)                   \
    X(feedback)                   \
    X(featuresTour)               \
    X(tourConnectUserTitle)      \
    X(tourConnectUserText)       \
    X(tourAddTickerTitle)        \
    X(tourAddTickerText)         \
    X(tourConnectBrokerTitle)    \
    X(tourConnectBrokerText)     \
    X(tourToolingTitle)          \
    X(tourToolingText)           \
    X(tourCreateOrderTitle)      \
    X(tourCreateOrderText)       \
    X(tourJournalTitle)          \
    X(tourJournalText)           \
    X(tourIndicatorsTitle)       \
    X(tourIndicatorsText)        \
    X(saveAs)                     \
    X(reset)                      \
    X(provideLayoutName)          \
    X(layoutName)                 \
    X(unableToSave)               \
    X(nameAlreadyUsed)            \
    X(deleteLayoutQuestion)       \
    X(profile)                    \
    X(disconnectAccount)          \
    X(connectAccount)             \
    X(unexpectedError)            \
    X(workspaceNotSaved)          \
    X(back)                       \
    X(signInTitle)                \
    X(resetPasswordTitle)         \
    X(updatePasswordTitle)        \
    X(registerTitle)              \
    X(accountSelectionTitle)      \
    X(createAccountTitle)         \
    X(sectionTrading)             \
    X(sectionJournal)             \
    X(sectionSignals)             \
    X(journalRenameTitle)         \
    X(journalRenameField)         \
    X(edit)                       \
    X(journalDeleteQuestion)      \
    X(routeHome)                  \
    X(routeAccount)               \
    X(routeResetPassword)         \
    X(routeRegister)              \
    X(networkDisconnected)        \
    X(networkUnstable)            \
    X(networkSlow)                \
    X(networkCommunicationIssues) \
    X(networkConnected)

enum class TextId {
#define ZT_L10N_ID(name) name,
    ZT_L10N_TEXTS(ZT_L10N_ID)
#undef ZT_L10N_ID
    count_
};

constexpr int textIdCount = static_cast<int>(TextId::count_);

// The identifier's name as written in the list above ("cancel").
const char* textIdName(TextId id);

// One language's forms: each entry pairs an identifier with its text (UTF-8).
struct CatalogueEntry {
    TextId id;
    const char* text;
};
struct TextCatalogue {
    const char* languageCode;
    const CatalogueEntry* entries;
    int size;
};

const TextCatalogue& catalogueEn();
const TextCatalogue& catalogueFr();
const TextCatalogue& catalogueEs();

// Raised when a localisation object is asked for a language the application does not have.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    explicit UnsupportedLocaleError(const QString& locale);
};

// The texts of one language. The three objects are made once and never change.
class AppLocalizations {
public:
    const QString& languageCode() const { return languageCode_; }
    // The form of a text in this language; English when this catalogue lacks it.
    const QString& text(TextId id) const { return texts_[static_cast<size_t>(id)]; }
    // Whether this language's catalogue gives its own form of the text.
    bool defines(TextId id) const { return defined_[static_cast<size_t>(id)]; }

#define ZT_L10N_ACCESSOR(name) \
    const QString& name() const { return text(TextId::name); }
    ZT_L10N_TEXTS(ZT_L10N_ACCESSOR)
#undef ZT_L10N_ACCESSOR

    static const AppLocalizations& english();
    static const AppLocalizations& french();
    static const AppLocalizations& spanish();

    // The language codes in the order of the language menu.
    static QStringList locales();
    // The language part of a locale name in its current form ("fr_CA" -> "fr", "iw" -> "he").
    static QString languageCodeOf(const QString& locale);
    static bool isSupported(const QString& locale);
    // The active language for a stored or chosen code: English when it is missing or unknown.
    static const AppLocalizations& forLocaleOrEnglish(const QString& locale);

private:
    explicit AppLocalizations(const TextCatalogue& catalogue, const AppLocalizations* fallback);

    QString languageCode_;
    std::vector<QString> texts_;
    std::vector<bool> defined_;
};

// The object of a supported locale; any other language raises UnsupportedLocaleError.
const AppLocalizations& lookupAppLocalizations(const QString& locale);

}  // namespace zt
