/*
 * Holds the fixed texts the journal gadgets and their container show, each in English, French and
 * Spanish in that order, as compile-time constants. The namespace is reopened for each group: the
 * state views' messages, the layout toolbar's labels, and two groups of metric titles.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

namespace zt::GadgetTexts {

// Shown by the analysis base for a failed analysis, a summary with error status, or content whose
// builder throws.
inline constexpr ThreeLanguageText analysisError{"Analysis Error detected", "Erreur d'analyse détectée",
                                                 "Error de análisis detectado"};
// Shown when the summary's status is not_connected.
inline constexpr ThreeLanguageText notConnected{
    "To access the trading journal, please log in to a broker.",
    "Pour accéder au journal de trading, veuillez vous connecter à un courtier.",
    "Para acceder al diario de trading, inicie sesión en un bróker."};

}  // namespace zt::GadgetTexts

namespace zt::GadgetTexts {

// The toolbar's single toggle button shows editLayout outside editing and saveLayout while
// editing.
inline constexpr ThreeLanguageText editLayout{"Edit layout", "Modifier la disposition", "Editar diseño"};
inline constexpr ThreeLanguageText saveLayout{"Save layout", "Enregistrer la disposition", "Guardar diseño"};
// This text and resetLayout are tooltips of the icon-only add and reset buttons.
inline constexpr ThreeLanguageText addGadget{"Add a gadget", "Ajouter un gadget", "Añadir un gadget"};
inline constexpr ThreeLanguageText resetLayout{"Reset the layout", "Réinitialiser la disposition",
                                               "Restablecer el diseño"};

}  // namespace zt::GadgetTexts

namespace zt::GadgetTexts {

inline constexpr ThreeLanguageText realizedPnlSum{"Realized P&L (Σ)", "P&L réalisé (Σ)", "P&L realizado (Σ)"};
inline constexpr ThreeLanguageText equityToday{"Equity (today)", "Équité (aujourd'hui)", "Equidad (hoy)"};
inline constexpr ThreeLanguageText unrealizedToday{"Unrealized (today)", "Latent (aujourd'hui)", "No realizado (hoy)"};
inline constexpr ThreeLanguageText realizedPnlAvg{"Realized P&L Avg", "P&L réalisé moy.", "P&L realizado prom."};
inline constexpr ThreeLanguageText winRate{"Win Rate", "Taux de réussite", "Tasa de aciertos"};
inline constexpr ThreeLanguageText trades{"Trades", "Trades", "Operaciones"};
inline constexpr ThreeLanguageText biggestProfit{"Biggest profit", "Plus grand gain", "Mayor ganancia"};
inline constexpr ThreeLanguageText biggestLoss{"Biggest loss", "Plus grande perte", "Mayor pérdida"};
// Titles the tile whose value riskScoreFace renders as a whole number out of 10.
inline constexpr ThreeLanguageText riskScore{"Risk score", "Score de risque", "Puntuación de riesgo"};

}  // namespace zt::GadgetTexts

namespace zt::GadgetTexts {

inline constexpr ThreeLanguageText equity{"Equity", "Équité", "Equidad"};
// Some entries use the same wording in all three languages, such as the P&L and Drawdown titles.
inline constexpr ThreeLanguageText pnlSum{"P&L (Σ)", "P&L (Σ)", "P&L (Σ)"};
inline constexpr ThreeLanguageText feesSum{"Fees (Σ)", "Frais (Σ)", "Comisiones (Σ)"};
inline constexpr ThreeLanguageText dividendsSum{"Dividends (Σ)", "Dividendes (Σ)", "Dividendos (Σ)"};
inline constexpr ThreeLanguageText pnl{"P&L", "P&L", "P&L"};
inline constexpr ThreeLanguageText fees{"Fees", "Frais", "Comisiones"};
inline constexpr ThreeLanguageText dividends{"Dividends", "Dividendes", "Dividendos"};
inline constexpr ThreeLanguageText relativeDrawdown{"Relative Drawdown", "Drawdown relatif", "Drawdown relativo"};
inline constexpr ThreeLanguageText absoluteDrawdown{"Absolute Drawdown", "Drawdown absolu", "Drawdown absoluto"};
inline constexpr ThreeLanguageText drawdown{"Drawdown", "Drawdown", "Drawdown"};

}  // namespace zt::GadgetTexts
