/*
 * Fixed texts of the watch list, each entry holding its English, French and Spanish wording in
 * that order. The entries are inline constexpr, so every file that includes this header shares one
 * definition built at compile time. The wording for the active language is picked from the
 * ThreeLanguageText, as the journal factory does with in(texts).
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::WatchListTexts {

// The five short labels from symbol to vol stay abbreviated in every language so they stay narrow;
// chg and chgp share their French and Spanish wording and differ only by the percent sign.
inline constexpr ThreeLanguageText symbol{"Symbol", "Symbole", "Símbolo"};
inline constexpr ThreeLanguageText last{"Last", "Dernier", "Último"};
inline constexpr ThreeLanguageText chg{"Chg", "Var.", "Var."};
inline constexpr ThreeLanguageText chgp{"Chg %", "Var. %", "Var. %"};
inline constexpr ThreeLanguageText vol{"Vol", "Vol.", "Vol."};
inline constexpr ThreeLanguageText removeQuestion{"Are you sure you want to remove this symbol?",
                                                  "Voulez-vous vraiment retirer ce symbole\u00a0?",
                                                  "¿Seguro que desea quitar este símbolo?"};
// newListTitle and renameTitle are the two titles of a list-name prompt, one for a new list and
// one for an existing list.
inline constexpr ThreeLanguageText newListTitle{"Please, provide a name for the new watchlist",
                                                "Veuillez indiquer un nom pour la nouvelle liste de suivi",
                                                "Indique un nombre para la nueva lista de seguimiento"};
inline constexpr ThreeLanguageText renameTitle{"Please, provide a name for the watchlist",
                                               "Veuillez indiquer un nom pour la liste de suivi",
                                               "Indique un nombre para la lista de seguimiento"};
inline constexpr ThreeLanguageText listName{"Watchlist name", "Nom de la liste", "Nombre de la lista"};
inline constexpr ThreeLanguageText create{"Create", "Créer", "Crear"};
inline constexpr ThreeLanguageText update{"Update", "Mettre à jour", "Actualizar"};
inline constexpr ThreeLanguageText deleteQuestion{"Are you sure you wish to delete this watchlist?",
                                                  "Voulez-vous vraiment supprimer cette liste de suivi\u00a0?",
                                                  "¿Seguro que desea eliminar esta lista de seguimiento?"};
inline constexpr ThreeLanguageText cannotDeleteLast{"You cannot delete the last watchlist",
                                                    "Vous ne pouvez pas supprimer la dernière liste de suivi",
                                                    "No puede eliminar la última lista de seguimiento"};
// The menu entries from select to editList end with three plain dots, not a single ellipsis
// character, in all three languages.
inline constexpr ThreeLanguageText select{"Select...", "Sélectionner...", "Seleccionar..."};
inline constexpr ThreeLanguageText openNewWindow{"Open in a new window...", "Ouvrir dans une nouvelle fenêtre...",
                                                 "Abrir en una nueva ventana..."};
inline constexpr ThreeLanguageText remove{"Remove...", "Retirer...", "Quitar..."};
inline constexpr ThreeLanguageText buy{"Buy...", "Acheter...", "Comprar..."};
inline constexpr ThreeLanguageText sell{"Sell...", "Vendre...", "Vender..."};
inline constexpr ThreeLanguageText addSymbol{"Add a new symbol...", "Ajouter un symbole...", "Añadir un símbolo..."};
inline constexpr ThreeLanguageText createList{"Create a new watchlist...", "Créer une liste de suivi...",
                                              "Crear una lista de seguimiento..."};
inline constexpr ThreeLanguageText editList{"Edit watchlist...", "Modifier la liste de suivi...",
                                            "Editar la lista de seguimiento..."};

}  // namespace zt::WatchListTexts
