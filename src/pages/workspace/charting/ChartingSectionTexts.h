/*
 * Holds the charting section's localised strings as compile-time constants, each giving an
 * English, a French and a Spanish form in that order. Callers pick one with in(...) and the
 * current localisations, as ChartingSection does for tab labels, chart titles and menu entries.
 * Changing a text here only takes effect in the view after a rebuild, which ChartingSection
 * triggers when the language changes.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt {

// A text of the charting section, its chart panels, toolbar and replay controls.
using ChartingText = ThreeLanguageText;

namespace ChartingTexts {
// Tab labels of the section's panels.
inline constexpr ChartingText tools{"Tools", "Outils", "Herramientas"};
// The fixed panels' tab labels; the positions tab they name is hidden when the broker lacks a
// positions concept.
inline constexpr ChartingText watchList{"Watch list", "Liste de surveillance", "Lista de seguimiento"};
inline constexpr ChartingText properties{"Properties", "Propriétés", "Propiedades"};
inline constexpr ChartingText brokers{"Brokers", "Courtiers", "Brókers"};
inline constexpr ChartingText indicators{"Indicators", "Indicateurs", "Indicadores"};
// Identical in English and French, differing only in Spanish.
inline constexpr ChartingText positions{"Positions", "Positions", "Posiciones"};
inline constexpr ChartingText orders{"Orders", "Ordres", "Órdenes"};
// What an area of the saved layout that names no known panel shows; one form in every language.
inline constexpr const char* restoreTest = "restore test";

// The chart-type menu.
inline constexpr ChartingText japaneseCandlesticks{"Japanese Candlesticks", "Chandeliers japonais", "Velas japonesas"};
inline constexpr ChartingText hollowCandlesticks{"Hollow Candlesticks", "Chandeliers creux", "Velas huecas"};
inline constexpr ChartingText line{"Line", "Ligne", "Línea"};
inline constexpr ChartingText lineWithMarkers{"Line with Markers", "Ligne avec marqueurs", "Línea con marcadores"};
inline constexpr ChartingText stepLine{"Step line", "Ligne en escalier", "Línea escalonada"};
inline constexpr ChartingText area{"Area", "Zone", "Área"};
// OHLC, OC and HL keep a single form in all three languages, as does Heikin Ashi below.
inline constexpr ChartingText ohlc{"OHLC", "OHLC", "OHLC"};
inline constexpr ChartingText oc{"OC", "OC", "OC"};
inline constexpr ChartingText hl{"HL", "HL", "HL"};
inline constexpr ChartingText heikinAshi{"Heikin Ashi", "Heikin Ashi", "Heikin Ashi"};

// The chart panel.
inline constexpr ChartingText noSymbol{"No symbol", "Aucun symbole", "Sin símbolo"};
inline constexpr ChartingText resetView{"Reset view", "Réinitialiser la vue", "Restablecer la vista"};
// The trailing dots on buy and sell belong to the text in every language.
inline constexpr ChartingText buy{"Buy...", "Acheter...", "Comprar..."};
inline constexpr ChartingText sell{"Sell...", "Vendre...", "Vender..."};
// The drawing commands come in opposite pairs: hide/display and lock/unlock, plus a single
// delete-all entry.
inline constexpr ChartingText deleteAllDrawings{"Delete all the drawings", "Supprimer tous les dessins",
                                                "Eliminar todos los dibujos"};
inline constexpr ChartingText hideAllDrawings{"Hide all drawings", "Masquer tous les dessins", "Ocultar todos los dibujos"};
inline constexpr ChartingText displayAllDrawings{"Display all drawings", "Afficher tous les dessins",
                                                 "Mostrar todos los dibujos"};
inline constexpr ChartingText lockAllDrawings{"Lock all drawings", "Verrouiller tous les dessins",
                                              "Bloquear todos los dibujos"};
inline constexpr ChartingText unlockAllDrawings{"Unlock all drawings", "Déverrouiller tous les dessins",
                                                "Desbloquear todos los dibujos"};

// The toolbar and the replay controls.
inline constexpr ChartingText autoFit{"Auto fit", "Ajuster", "Ajuste auto"};
// Labels of the replay controls, next to the auto-fit toolbar entry above.
inline constexpr ChartingText replay{"Replay", "Rejouer", "Repetición"};
inline constexpr ChartingText selectMoment{"Select Moment", "Choisir un moment", "Elegir momento"};
inline constexpr ChartingText random{"Random", "Aléatoire", "Aleatorio"};
}  // namespace ChartingTexts

}  // namespace zt
