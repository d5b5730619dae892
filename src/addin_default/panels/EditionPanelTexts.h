/*
 * Holds the panels' labels and tooltips as constant three-language texts, written in English,
 * French and Spanish order. EditionPanelTexts serves any tool's panel, while FibonacciPanelTexts
 * serves only the Fibonacci panel's style grid and levels box.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt {

// Texts of the tools' edition panels shared by several panels.
namespace EditionPanelTexts {
// The trailing spaces pad the label from the field that follows it in the same row, on top of the
// row's spacing.
inline constexpr ThreeLanguageText thickness{"Thickness  ", "Épaisseur  ", "Grosor  "};
// The same padding, for the label placed just before the font-size dropdown.
inline constexpr ThreeLanguageText size{"Size   ", "Taille   ", "Tamaño   "};
// Given to each level slot's field rather than shown as a separate label.
inline constexpr ThreeLanguageText level{"Level", "Niveau", "Nivel"};
}  // namespace EditionPanelTexts

// Texts of the Fibonacci tools' edition panel.
namespace FibonacciPanelTexts {
inline constexpr ThreeLanguageText textStyle{"Text style", "Style du texte", "Estilo del texto"};
// Each tooltip goes to the information bubble of the matching label in the Fibonacci style grid or
// the levels box.
inline constexpr ThreeLanguageText textStyleTooltip{"The style parameters to apply to the fibonacci",
                                                    "Les paramètres de style à appliquer au Fibonacci",
                                                    "Los parámetros de estilo que se aplican al Fibonacci"};
inline constexpr ThreeLanguageText line{"Line", "Ligne", "Línea"};
inline constexpr ThreeLanguageText lineTooltip{"The line style", "Le style de la ligne", "El estilo de la línea"};
inline constexpr ThreeLanguageText opacity{"Opacity", "Opacité", "Opacidad"};
inline constexpr ThreeLanguageText opacityTooltip{"The fibonacci opacity", "L'opacité du Fibonacci",
                                                  "La opacidad del Fibonacci"};
inline constexpr ThreeLanguageText displayPrices{"Display prices", "Voir les prix", "Mostrar precios"};
inline constexpr ThreeLanguageText displayPricesTooltip{"Display the prices on the Fibonacci.",
                                                        "Afficher les prix sur le Fibonacci.",
                                                        "Mostrar los precios en el Fibonacci."};
inline constexpr ThreeLanguageText displayLevels{"Display levels", "Voir les niveaux", "Mostrar niveles"};
inline constexpr ThreeLanguageText displayLevelsTooltip{"Display the Fibonacci levels.",
                                                        "Afficher les niveaux du Fibonacci.",
                                                        "Mostrar los niveles del Fibonacci."};
inline constexpr ThreeLanguageText levels{"Levels", "Niveaux", "Niveles"};
inline constexpr ThreeLanguageText levelsTooltip{"The Fibonacci levels", "Les niveaux du Fibonacci",
                                                 "Los niveles del Fibonacci"};
}  // namespace FibonacciPanelTexts

}  // namespace zt
