/*
 * Texts of the drawing toolbar's template controls, each in three languages, plus the unit suffix
 * for thickness values.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt {

// A text of the drawing toolbar in the three languages.
using DrawingToolbarText = ThreeLanguageText;

namespace DrawingToolbarTexts {
// The text of the template dropdown in the action row.
inline constexpr DrawingToolbarText templateLabel{"Template", "Modèle", "Plantilla"};
inline constexpr DrawingToolbarText deleteTemplateQuestion{"Are you sure you wish to delete this template?",
                                                           "Êtes-vous sûr de vouloir supprimer ce modèle ?",
                                                           "¿Estás seguro de que deseas eliminar esta plantilla?"};
inline constexpr DrawingToolbarText provideName{"Please, provide a name for your template",
                                                "Veuillez fournir un nom pour votre modèle",
                                                "Por favor, proporciona un nombre para tu plantilla"};
inline constexpr DrawingToolbarText templateName{"Template name", "Nom du modèle", "Nombre de la plantilla"};
// Appended to each thickness in the thickness menu, so 3 reads "3px". It is the same in every
// language.
inline constexpr const char* pixels = "px";
}  // namespace DrawingToolbarTexts

}  // namespace zt
