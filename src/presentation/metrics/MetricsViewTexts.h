/*
 * Holds the metrics panel's fixed texts as compile-time ThreeLanguageText constants, each with an
 * English, a French and a Spanish form, from which callers pick one with in(language), as
 * TechnicalIndicatorController does for its groupings and options. Some are only shown; others are
 * compared with the metrics' own texts or carry a placeholder, so editing any form can change
 * matching, not only display. It also gives metricsFixed, which writes a number with a fixed count
 * of decimals through NumberText::toFixed.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::MetricsViewTexts {

// The forms go in the order English, French, Spanish, the same in every constant here.
inline constexpr ThreeLanguageText main{"Main", "Principal", "Principal"};
inline constexpr ThreeLanguageText seasonal{"Seasonal", "Saisonnalité", "Estacional"};
inline constexpr ThreeLanguageText seasonalAnalysis{"Seasonal Analysis", "Analyse saisonnière", "Análisis Estacional"};
inline constexpr ThreeLanguageText noTechnicalData{"No technical data available", "Aucune donnée technique disponible",
                                                   "No hay datos técnicos disponibles"};
inline constexpr ThreeLanguageText noSeasonalData{"No seasonal data available", "Aucune donnée saisonnière disponible",
                                                  "No hay datos estacionales disponibles"};
inline constexpr ThreeLanguageText noData{"No data available", "Aucune donnée disponible", "No hay datos disponibles"};
inline constexpr ThreeLanguageText technicalIndicators{"Technical Indicators", "Indicateurs techniques",
                                                       "Indicadores Técnicos"};
// groupSignal below puts the group's name before "Signal" in English but after it in French and
// Spanish, so the name has to go in through the %1 placeholder, never by joining strings.
inline constexpr ThreeLanguageText globalSignalOverview{"Global Signal Overview", "Vue d'ensemble des signaux",
                                                        "Resumen de Señales"};
// A group card's title: the group's name in place of %1.
inline constexpr ThreeLanguageText groupSignal{"%1 Signal", "Signal %1", "Señal %1"};
// Shown right before the error text, so the trailing space, and in French the space before the
// colon, belong to the constant.
inline constexpr ThreeLanguageText errorPrefix{"Error: ", "Erreur : ", "Error: "};
inline constexpr ThreeLanguageText retry{"Retry", "Réessayer", "Reintentar"};
inline constexpr ThreeLanguageText beWarned{"Be warned", "Attention", "Advertencia"};
inline constexpr ThreeLanguageText disclaimer{
    "The information provided is for informational purposes only and does not constitute investment advice. You are "
    "solely responsible for your trading decisions; please consult a licensed professional if needed.",
    "Les informations fournies le sont à titre indicatif uniquement et ne constituent pas un conseil en "
    "investissement. Vous êtes seul responsable de vos décisions de trading ; consultez un professionnel agréé si "
    "nécessaire.",
    "La información proporcionada es solo informativa y no constituye asesoramiento de inversión. Usted es el único "
    "responsable de sus decisiones de trading; consulte a un profesional autorizado si es necesario."};
// Ends in a space in every language, so text joined after it stays apart from the last word.
inline constexpr ThreeLanguageText readMoreIn{"Read more in the ", "En savoir plus dans les ", "Lea más en los "};
inline constexpr ThreeLanguageText termsOfUse{"Terms of Use", "Conditions d'utilisation", "Términos de Uso"};
inline constexpr ThreeLanguageText groupBy{"Group by:", "Grouper par :", "Agrupar por:"};
inline constexpr ThreeLanguageText noDescription{"No description available", "Aucune description disponible",
                                                 "No hay descripción disponible"};
inline constexpr ThreeLanguageText noMetrics{"No metrics available", "Aucune métrique disponible",
                                             "No hay métricas disponibles"};
inline constexpr ThreeLanguageText performance{"Performance", "Performance", "Rendimiento"};

// The groupings, which the technical metrics' texts are compared with.
inline constexpr ThreeLanguageText tradingStyle{"Trading Style", "Style de trading", "Estilo de Trading"};
// TechnicalIndicatorController lists tradingStyle, category and complexity in this order and
// groups by the chosen one's position: 0 by style, 1 by category, 2 by complexity.
inline constexpr ThreeLanguageText category{"Category", "Catégorie", "Categoría"};
inline constexpr ThreeLanguageText complexity{"Complexity", "Complexité", "Complejidad"};

// The labels of a metric's signal.
inline constexpr ThreeLanguageText buy{"BUY", "ACHAT", "COMPRA"};
inline constexpr ThreeLanguageText sell{"SELL", "VENTE", "VENTA"};
inline constexpr ThreeLanguageText neutral{"NEUTRAL", "NEUTRE", "NEUTRAL"};
inline constexpr ThreeLanguageText noSignal{"NO SIGNAL", "AUCUN", "NINGUNA"};

// Words of the metric names that pick a short name or a unit.
inline constexpr ThreeLanguageText priceWord{"Price", "Prix", "Precio"};
// Each word has a form per language; a French name holds "Volatilité", not "Volatility", so the
// form used must match the names' language.
inline constexpr ThreeLanguageText volatilityWord{"Volatility", "Volatilité", "Volatilidad"};
inline constexpr ThreeLanguageText upperWord{"Upper", "Supérieur", "Superior"};
inline constexpr ThreeLanguageText lowerWord{"Lower", "Inférieur", "Inferior"};
inline constexpr ThreeLanguageText middleWord{"Middle", "Moyen", "Medio"};
inline constexpr ThreeLanguageText widthWord{"Width", "Largeur", "Ancho"};

}  // namespace zt::MetricsViewTexts

#include <QString>

#include "core/math/NumberText.h"

namespace zt {

// The value with the given number of decimals, rounded as ECMAScript's toFixed ("-0.00" for -0.004).
inline QString metricsFixed(double value, int digits) { return QString::fromStdString(NumberText::toFixed(value, digits)); }

}  // namespace zt
