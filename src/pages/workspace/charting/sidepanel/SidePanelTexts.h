/*
 * Text of the yes/no question the tools panel asks before running the delete-all tool, in English,
 * French and Spanish.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::SidePanelTexts {

inline constexpr ThreeLanguageText deleteAllQuestion{"Are you sure you wish to delete all the drawing?",
                                                     "Êtes-vous sûr de vouloir supprimer tous les dessins ?",
                                                     "¿Estás seguro de que deseas eliminar todos los dibujos?"};

}  // namespace zt::SidePanelTexts
