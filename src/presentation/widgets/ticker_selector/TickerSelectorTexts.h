/*
 * Holds the texts of the ticker selector: the column titles, the "Go back" action and the
 * disconnected message. Each entry gives the same text in three languages, in the same order from
 * entry to entry.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::TickerSelectorTexts {

inline constexpr ThreeLanguageText symbol{"Symbol", "Symbole", "Símbolo"};
inline constexpr ThreeLanguageText broker{"Broker", "Courtier", "Bróker"};
inline constexpr ThreeLanguageText exchange{"Exchange", "Marché", "Mercado"};
inline constexpr ThreeLanguageText category{"Category", "Catégorie", "Categoría"};
inline constexpr ThreeLanguageText info{"Info", "Infos", "Info"};
inline constexpr ThreeLanguageText goBack{"Go back", "Retour", "Volver"};
inline constexpr ThreeLanguageText disconnected{
    "You need to connect to this broker/exchange to access the list of symbols.",
    "Vous devez vous connecter à ce courtier ou à cette plateforme pour accéder à la liste des symboles.",
    "Debe conectarse a este bróker o exchange para acceder a la lista de símbolos."};

}  // namespace zt::TickerSelectorTexts
