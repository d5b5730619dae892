/*
 * Holds the fixed wording the chart shows when it has no bars. Each text is one constant with
 * English, French and Spanish forms, and the no-data view picks the form matching the app's
 * localizations. The last one is the label of the ticker selector's button.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::ChartProblemTexts {

inline constexpr ThreeLanguageText noInstrument{"No instrument chosen", "Aucun instrument choisi",
                                                "Ningún instrumento elegido"};
inline constexpr ThreeLanguageText unreachable{"The broker cannot be reached", "Le broker est injoignable",
                                               "No se puede contactar con el bróker"};
inline constexpr ThreeLanguageText unknownSymbol{"The broker does not know this symbol",
                                                 "Le broker ne connaît pas ce symbole",
                                                 "El bróker no conoce este símbolo"};
inline constexpr ThreeLanguageText chooseTicker{"Choose a ticker", "Choisir un ticker", "Elegir un ticker"};

}  // namespace zt::ChartProblemTexts
