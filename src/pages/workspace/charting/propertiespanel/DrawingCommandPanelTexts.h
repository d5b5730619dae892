/*
 * Titles of the drawing panel's three tabs, each given in English, French and Spanish.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::DrawingCommandPanelTexts {

inline constexpr ThreeLanguageText edition{"Edition", "Édition", "Edición"};
inline constexpr ThreeLanguageText style{"Style", "Style", "Estilo"};
inline constexpr ThreeLanguageText settings{"Settings", "Paramètres", "Configuración"};

}  // namespace zt::DrawingCommandPanelTexts
