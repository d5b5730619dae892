/*
 * Labels of the properties panel in three languages; the editors pick one through the panel's
 * localisation.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::PropertiesPanelTexts {

inline constexpr ThreeLanguageText thickness{"Thickness", "Épaisseur", "Grosor"};
inline constexpr ThreeLanguageText size{"Size", "Taille", "Tamaño"};
inline constexpr ThreeLanguageText arrow{"Arrow", "Flèche", "Flecha"};
inline constexpr ThreeLanguageText textHint{"Enter your text here...", "Saisissez votre texte ici...",
                                            "Introduce tu texto aquí..."};

}  // namespace zt::PropertiesPanelTexts
