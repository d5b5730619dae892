/*
 * Turns the technical-metric enums into display text in the language asked for. Each table holds
 * one row per enum value, and each lookup picks a row by the value's ordinal and lets that row
 * give the text for the language. tradingStyleSetTexts builds on tradingStyleText to list the
 * styles of a set.
 */
#include "services/metrics/TechnicalTexts.h"

#include "l10n/ThreeLanguageText.h"

namespace zt {

namespace {

// Rows are picked by the category's ordinal, so they must stay in TechnicalCategory's declared
// order, one row per value.
constexpr ThreeLanguageText kTechnicalCategoryTexts[] = {
    {"Momentum", "Momentum", "Momentum"},
    {"Trend", "Tendance", "Tendencia"},
    {"Volatility", "Volatilité", "Volatilidad"},
    {"Volume", "Volume", "Volumen"},
    {"Support/Resistance", "Support/Résistance", "Soporte/Resistencia"},
};

// Row order follows TechnicalComplexity: simple, intermediate, advanced.
constexpr ThreeLanguageText kTechnicalComplexityTexts[] = {
    {"Simple", "Simple", "Simple"},
    {"Intermediate", "Intermédiaire", "Intermedio"},
    {"Advanced", "Avancé", "Avanzado"},
};

constexpr ThreeLanguageText kTradingStyleTexts[] = {
    {"Scalping", "Scalping", "Scalping"},
    {"Day Trading", "Day Trading", "Trading Diario"},
    {"Swing Trading", "Swing Trading", "Swing Trading"},
    {"Investing", "Investissement", "Inversión"},
};

}  // namespace

QString technicalCategoryText(TechnicalCategory category, const AppLocalizations& language) {
    return kTechnicalCategoryTexts[static_cast<int>(category)].in(language);
}

QString technicalComplexityText(TechnicalComplexity complexity, const AppLocalizations& language) {
    return kTechnicalComplexityTexts[static_cast<int>(complexity)].in(language);
}

QString tradingStyleText(TradingStyle style, const AppLocalizations& language) {
    return kTradingStyleTexts[static_cast<int>(style)].in(language);
}

QStringList tradingStyleSetTexts(TradingStyleSet set, const AppLocalizations& language) {
    QStringList texts;
    // The lambda appends in the order it is given, so set d yields three texts: scalping, then day
    // trading, then swing trading.
    auto add = [&](std::initializer_list<TradingStyle> styles) {
        for (TradingStyle style : styles) texts << tradingStyleText(style, language);
    };
    using S = TradingStyle;
    // A value outside a to d matches no case and returns an empty list.
    switch (set) {
        case TradingStyleSet::a: add({S::scalping, S::dayTrading, S::swingTrading, S::investing}); break;
        case TradingStyleSet::b: add({S::swingTrading, S::investing}); break;
        case TradingStyleSet::c: add({S::scalping, S::dayTrading}); break;
        case TradingStyleSet::d: add({S::scalping, S::dayTrading, S::swingTrading}); break;
    }
    return texts;
}

}  // namespace zt
