/*
 * Two compile-time texts, a selection prompt and an add label, each given in English, French and
 * Spanish.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::EditableLayoutTexts {

inline constexpr ThreeLanguageText pleaseDoASelection{"Please do a selection:", "Veuillez faire une sélection :",
                                                      "Por favor, haga una selección:"};
inline constexpr ThreeLanguageText add{"Add", "Ajouter", "Añadir"};

}  // namespace zt::EditableLayoutTexts
