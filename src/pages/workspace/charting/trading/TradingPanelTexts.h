/*
 * Holds the fixed English, French and Spanish texts of the trading panels. Code picks one form by
 * the view's language through tradingText, and column sizing measures all three so a title fits in
 * any of them.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

// The texts of the brokers, orders and positions panels.
namespace zt::TradingPanelTexts {

inline constexpr ThreeLanguageText symbol{"Symbol", "Symbole", "Símbolo"};
inline constexpr ThreeLanguageText side{"Side", "Sens", "Lado"};
inline constexpr ThreeLanguageText type{"Type", "Type", "Tipo"};
inline constexpr ThreeLanguageText quantity{"Quantity", "Quantité", "Cantidad"};
inline constexpr ThreeLanguageText price{"Price", "Prix", "Precio"};
// Also the title of the positions table's average price column.
inline constexpr ThreeLanguageText avgFillPrice{"Avg Fill Price", "Prix moyen", "Precio medio"};
inline constexpr ThreeLanguageText takeProfit{"Take Profit", "Take Profit", "Take Profit"};
inline constexpr ThreeLanguageText stopLoss{"Stop Loss", "Stop Loss", "Stop Loss"};
inline constexpr ThreeLanguageText placingTime{"Placing time", "Placé le", "Colocada el"};
inline constexpr ThreeLanguageText updatedTime{"Updated time", "Mis à jour le", "Actualizada el"};
inline constexpr ThreeLanguageText status{"Status", "Statut", "Estado"};
// Identical in all three languages, so the column width depends on this one form.
inline constexpr ThreeLanguageText pnl{"P&L", "P&L", "P&L"};
inline constexpr ThreeLanguageText lastPrice{"Last Price", "Dernier prix", "Último precio"};
// fitTradingColumnTitles widens the column to the longest of the three forms, so the abbreviated
// French text keeps that width lower.
inline constexpr ThreeLanguageText tradeValue{"Trade value", "Val. d’entrée", "Valor de entrada"};
inline constexpr ThreeLanguageText marketValue{"Market value", "Val. de marché", "Valor de mercado"};
inline constexpr ThreeLanguageText asset{"Asset", "Actif", "Activo"};
inline constexpr ThreeLanguageText total{"Total", "Total", "Total"};
inline constexpr ThreeLanguageText available{"Available", "Disponible", "Disponible"};
inline constexpr ThreeLanguageText locked{"Locked", "Bloqué", "Bloqueado"};
inline constexpr ThreeLanguageText availablePercent{"Available %", "Disponible %", "Disponible %"};
inline constexpr ThreeLanguageText lockedPercent{"Locked %", "Bloqué %", "Bloqueado %"};
inline constexpr ThreeLanguageText balances{"Balances", "Soldes", "Saldos"};
inline constexpr ThreeLanguageText cancelOrder{"Cancel Order", "Annuler l’ordre", "Cancelar orden"};
// The label of each position row's close button.
inline constexpr ThreeLanguageText close{"Close", "Clôturer", "Cerrar"};
// showTradingErrorNotice puts this in front of every trading error message, so it ends in a space.
// The French form also has a space before the colon.
inline constexpr ThreeLanguageText errorNotice{"Error: ", "Erreur : ", "Error: "};
// A broker that signs in through the account service, when none is configured: the line of
// its card, and the reason in full (%1: the broker), its tool tip and the connection's warning.
inline constexpr ThreeLanguageText noAccountService{"No account service", "Sans service de comptes",
                                                    "Sin servicio de cuentas"};
inline constexpr ThreeLanguageText needsAccountService{
    "%1 signs in through the account service, which is not configured.",
    "%1 se connecte via le service de comptes, qui n’est pas configuré.",
    "%1 inicia sesión a través del servicio de cuentas, que no está configurado."};

}  // namespace zt::TradingPanelTexts
