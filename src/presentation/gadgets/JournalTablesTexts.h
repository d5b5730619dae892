/*
 * Named texts for the journal tables, each a compile-time constant given in English, French and
 * Spanish, in that order.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

// The texts of the journal's entries, distribution, profitable tickers and assets gadgets.
namespace zt::JournalTablesTexts {

// The kinds of journal entry, in the plural.
inline constexpr ThreeLanguageText transactions{"Transactions", "Transactions", "Transacciones"};
inline constexpr ThreeLanguageText trades{"Trades", "Trades", "Operaciones"};
inline constexpr ThreeLanguageText dividends{"Dividends", "Dividendes", "Dividendos"};
inline constexpr ThreeLanguageText fees{"Fees", "Frais", "Comisiones"};
inline constexpr ThreeLanguageText deposits{"Deposits", "Dépôts", "Depósitos"};
inline constexpr ThreeLanguageText withdrawals{"Withdrawals", "Retraits", "Retiros"};
inline constexpr ThreeLanguageText exchanges{"Exchanges", "Échanges", "Cambios"};

// Short heading words, one noun or phrase each.
inline constexpr ThreeLanguageText date{"Date", "Date", "Fecha"};
inline constexpr ThreeLanguageText symbol{"Symbol", "Symbole", "Símbolo"};
inline constexpr ThreeLanguageText status{"Status", "Statut", "Estado"};
inline constexpr ThreeLanguageText amount{"Amount", "Montant", "Importe"};
inline constexpr ThreeLanguageText side{"Side", "Sens", "Lado"};
inline constexpr ThreeLanguageText quantity{"Quantity", "Quantité", "Cantidad"};
inline constexpr ThreeLanguageText entry{"Entry", "Entrée", "Entrada"};
inline constexpr ThreeLanguageText exit{"Exit", "Sortie", "Salida"};
inline constexpr ThreeLanguageText entryTotal{"Entry Total", "Total entrée", "Total entrada"};
inline constexpr ThreeLanguageText exitTotal{"Exit Total", "Total sortie", "Total salida"};
// French and Spanish use their words for duration here.
inline constexpr ThreeLanguageText hold{"Hold", "Durée", "Duración"};
inline constexpr ThreeLanguageText notes{"Notes", "Notes", "Notas"};

// Singular labels for one entry's kind, then the two result words, written in capitals in every
// language.
inline constexpr ThreeLanguageText tradeLabel{"Trade", "Trade", "Operación"};
// Abbreviated in every language; the Spanish puts its two words in the other order.
inline constexpr ThreeLanguageText feeLabel{"Fee/Comm.", "Frais/Comm.", "Com./Tarifa"};
inline constexpr ThreeLanguageText withdrawLabel{"Withdraw", "Retrait", "Retiro"};
inline constexpr ThreeLanguageText depositLabel{"Deposit", "Dépôt", "Depósito"};
inline constexpr ThreeLanguageText exchangeLabel{"Exchange", "Échange", "Cambio"};
inline constexpr ThreeLanguageText win{"WIN", "GAIN", "GANANCIA"};
inline constexpr ThreeLanguageText loss{"LOSS", "PERTE", "PÉRDIDA"};

// Summary headings: P&L is left as is and the Σ sign marks a sum in all three languages.
inline constexpr ThreeLanguageText pnlSum{"P&L (Σ)", "P&L (Σ)", "P&L (Σ)"};
inline constexpr ThreeLanguageText pnlAvg{"P&L (Avg)", "P&L (Moy.)", "P&L (Prom.)"};
inline constexpr ThreeLanguageText dividendsSum{"Dividends (Σ)", "Dividendes (Σ)", "Dividendos (Σ)"};
inline constexpr ThreeLanguageText winRate{"Win Rate", "Taux de gain", "Tasa de acierto"};
// The detail labels end with a colon; the French ones put a blank before it, following French
// punctuation.
inline constexpr ThreeLanguageText amountDetail{"Amount:", "Montant :", "Importe:"};
inline constexpr ThreeLanguageText winRateDetail{"Win rate:", "Taux de gain :", "Tasa de acierto:"};

// Gadget titles.
inline constexpr ThreeLanguageText mostProfitable{"Most profitable", "Les plus rentables", "Más rentables"};
inline constexpr ThreeLanguageText assets{"Assets", "Actifs", "Activos"};

}  // namespace zt::JournalTablesTexts
