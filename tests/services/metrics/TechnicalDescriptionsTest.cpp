/*
 * Checks technicalDescription, the lookup of a description text by metric id and language, and
 * TechnicalDescriptions, which asks a callable for the active language at each read. Every
 * catalogue id needs a non-empty text in English, French and Spanish that is distinct within its
 * language. Unknown ids give an empty optional, and changing what the callable returns changes the
 * next description.
 */
#include <gtest/gtest.h>

#include "l10n/AppLocalizations.h"
#include "services/metrics/TechnicalDescriptions.h"

namespace zt {
namespace {

TEST(TechnicalDescriptionsTest, EveryMetricHasADescriptionInEachLanguage) {
    for (const AppLocalizations* language :
         {&AppLocalizations::english(), &AppLocalizations::french(), &AppLocalizations::spanish()}) {
        SCOPED_TRACE(language->languageCode().toStdString());
        QStringList seen;
        for (const QString& id : technicalMetricIds()) {
            const auto text = technicalDescription(id, *language);
            ASSERT_TRUE(text.has_value()) << id.toStdString();
            EXPECT_FALSE(text->isEmpty());
            // Within one language no two metrics may share a text.
            EXPECT_FALSE(seen.contains(*text)) << "shared by two metrics: " << id.toStdString();
            seen << *text;
            // Each French or Spanish text must differ from the English one for the same id.
            if (language != &AppLocalizations::english()) {
                EXPECT_NE(*text, *technicalDescription(id, AppLocalizations::english())) << id.toStdString();
            }
        }
    }
}

TEST(TechnicalDescriptionsTest, LookupByIdGivesTheTextsOrNothing) {
    const auto& en = AppLocalizations::english();
    EXPECT_EQ(technicalDescription(QStringLiteral("SMA200"), en),
              "Simple Moving Average over 200 periods. Shows the average price trend over the extremely long term.");
    EXPECT_EQ(technicalDescription(QStringLiteral("Ichimoku Price-Cloud Signal"), en),
              "This signal is based on the price position relative to the Ichimoku Cloud. A bullish signal occurs when "
              "the price is above the cloud, and a bearish signal occurs when it is below the cloud.");
    EXPECT_TRUE(technicalDescription(QStringLiteral("BB %B"), en)->startsWith("Bollinger Band %B. Shows where"));
    // Lookup is by exact id: an id not in the catalogue, the empty string, a lower-case id and a
    // translated name all give nothing.
    for (const char* unknown : {"SMA5", "", "rsi", "Volatilité"})
        EXPECT_FALSE(technicalDescription(QString::fromUtf8(unknown), en).has_value()) << unknown;
    EXPECT_TRUE(technicalDescription(QStringLiteral("Volatility"), AppLocalizations::french())
                    ->startsWith(QString::fromUtf8("Volatilité du prix.")));
}

// The descriptions follow the active language at each read, without a restart.
TEST(TechnicalDescriptionsTest, ALanguageSwitchChangesTheDescriptions) {
    const AppLocalizations* active = &AppLocalizations::spanish();
    // The lambda captures the pointer by reference, so reassigning active below changes what the
    // same object reads.
    const TechnicalDescriptions descriptions([&active]() -> const AppLocalizations& { return *active; });
    const auto spanish = descriptions.description(QStringLiteral("RSI"));
    ASSERT_TRUE(spanish.has_value());
    EXPECT_TRUE(spanish->startsWith(QString::fromUtf8("El Índice de Fuerza Relativa")));
    active = &AppLocalizations::english();
    EXPECT_TRUE(descriptions.description(QStringLiteral("RSI"))->startsWith("Relative Strength Index (RSI)"));
    active = &AppLocalizations::french();
    EXPECT_TRUE(descriptions.description(QStringLiteral("Volatility"))->startsWith(QString::fromUtf8("Volatilité")));
}

}  // namespace
}  // namespace zt
