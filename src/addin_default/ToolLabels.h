/*
 * Holds the tooltip of each tool button in the tools tree as a constexpr three-language text,
 * written in English, French and Spanish in that order. AddInDefault picks one language per call
 * through label.in(texts), so the strings here stay fixed and the choice happens when a tree is
 * built. Being inline constexpr, each label has a single definition shared by every file that
 * includes this header.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt {

// A tool button's tooltip in the three languages.
using ToolLabel = ThreeLanguageText;

namespace ToolLabels {
// The first text is English, which the tools tree also falls back to when no language source is
// given.
inline constexpr ToolLabel selectionPointer{"Selection pointer", "Pointeur de sélection", "Puntero de selección"};
inline constexpr ToolLabel drawLine{"Draw a line", "Dessiner une ligne", "Dibujar una línea"};
inline constexpr ToolLabel drawHorizontalLine{"Draw a horizontal line", "Dessiner une ligne horizontale",
                                              "Dibujar una línea horizontal"};
inline constexpr ToolLabel drawVerticalLine{"Draw a vertical line", "Dessiner une ligne verticale",
                                            "Dibujar una línea vertical"};
inline constexpr ToolLabel drawPath{"Draw a path", "Dessiner un chemin", "Dibujar un camino"};
inline constexpr ToolLabel drawParallels{"Draw parallel lines", "Dessiner des lignes parallèles",
                                         "Dibujar líneas paralelas"};
// Only the English texts abbreviate Fibonacci to "Fib."; the French and Spanish spell it out.
inline constexpr ToolLabel fibonacciRetracement{"Draw a Fib. Retracement", "Dessiner un retracement de Fibonacci",
                                                "Dibujar un retroceso de Fibonacci"};
inline constexpr ToolLabel fibonacciExtension{"Draw a Fib. Extension", "Dessiner une extension de Fibonacci",
                                              "Dibujar una extensión de Fibonacci"};
inline constexpr ToolLabel fibonacciChannel{"Draw a Fib. Channel", "Dessiner un canal de Fibonacci",
                                            "Dibujar un canal de Fibonacci"};
inline constexpr ToolLabel gannFan{"Gann Fan", "Éventail de Gann", "Abanico de Gann"};
inline constexpr ToolLabel gannBox{"Gann box", "Boite de Gann", "Caja de Gann"};
inline constexpr ToolLabel pitchfork{"Add an Andrew's Pitchfork", "Ajouter une Fourche d'Andrew",
                                     "Agregar un Tridente de Andrew"};
// Arrow and arrowMark label two distinct tools, each with its own SVG icon.
inline constexpr ToolLabel arrow{"Arrow", "Flèche", "Flecha"};
inline constexpr ToolLabel drawRectangle{"Draw a rectangle", "Dessiner un rectangle", "Dibujar un rectángulo"};
inline constexpr ToolLabel drawCircle{"Draw a circle", "Dessiner un cercle", "Dibujar un círculo"};
inline constexpr ToolLabel drawQuad{"Draw a quad", "Dessiner un quadrilatère", "Dibujar un cuadrado"};
inline constexpr ToolLabel drawTriangle{"Draw a triangle", "Dessiner un triangle", "Dibujar un triángulo"};
// getToolsNodeDefinition pulls these in with using namespace, so this label is named there as bare
// text beside the texts parameter, and a local with the same name would hide it.
inline constexpr ToolLabel text{"Text", "Texte", "Texto"};
inline constexpr ToolLabel textCallout{"Text callout", "Annotation textuelle", "Llamada de texto"};
inline constexpr ToolLabel priceCallout{"Price callout", "Annotation de prix", "Llamada de precio"};
inline constexpr ToolLabel comment{"Comment", "Commentaire", "Comentario"};
inline constexpr ToolLabel arrowMark{"Arrow mark", "Marque de flèche", "Marca de flecha"};
inline constexpr ToolLabel addVolumeProfile{"Add a Volume Profile", "Ajouter un profil de volume",
                                            "Añadir un perfil de volumen"};
inline constexpr ToolLabel longOrder{"Long order", "Ordre long", "Orden larga"};
inline constexpr ToolLabel shortOrder{"Short order", "Ordre court", "Orden corta"};
inline constexpr ToolLabel measure{"Measure", "Mesurer", "Medir"};
// Labels the icon tool, whose node also carries the settings store for its dialog.
inline constexpr ToolLabel icon{"Icon", "Icone", "Icono"};
// The global actions follow: deleteAll is a lone button, while showAll with hideAll and lockAll
// with unlockAll each form one grouped command list.
inline constexpr ToolLabel deleteAll{"Delete all the drawings", "Supprimer tous les dessins",
                                     "Eliminar todos los dibujos"};
inline constexpr ToolLabel showAll{"Display all drawings", "Afficher tous les dessins", "Mostrar todos los dibujos"};
inline constexpr ToolLabel hideAll{"Hide all drawings", "Masquer tous les dessins", "Ocultar todos los dibujos"};
inline constexpr ToolLabel lockAll{"Lock all drawings", "Verrouiller tous les dessins", "Bloquear todos los dibujos"};
inline constexpr ToolLabel unlockAll{"Unlock all drawings", "Déverrouiller tous les dessins",
                                     "Desbloquear todos los dibujos"};
}  // namespace ToolLabels

}  // namespace zt
