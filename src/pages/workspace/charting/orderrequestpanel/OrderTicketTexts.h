/*
 * Declares the order ticket's fixed texts, each in three languages, and ticketText, which picks
 * the form for a widget's language. The two tooltip tables are indexed first by target (take
 * profit, stop loss, stop-loss limit, as TicketTarget numbers them) and then by unit, in the order
 * the panel state uses for each target's four figures.
 */
#pragma once

#include "l10n/ThreeLanguageText.h"

// Only a pointer is used, so a forward declaration is enough.
class QWidget;

namespace zt {

// A text of the order ticket in the three languages.
using OrderTicketText = ThreeLanguageText;

// The form of the text in the language of the widget's scope.
QString ticketText(const QWidget* widget, const OrderTicketText& text);

namespace OrderTicketTexts {
inline constexpr OrderTicketText sell{"Sell", "Vendre", "Vender"};
inline constexpr OrderTicketText buy{"Buy", "Acheter", "Comprar"};
inline constexpr OrderTicketText quantity{"Quantity", "Quantité", "Cantidad"};
inline constexpr OrderTicketText quantityBubble{"The quantity of asset to buy/sell",
                                                "La quantité d'actif à acheter/vendre",
                                                "La cantidad de activo a comprar/vender"};
inline constexpr OrderTicketText quantityHint{"Quantity (Units)", "Quantité (unités)", "Cantidad (unidades)"};
inline constexpr OrderTicketText limit{"Limit", "Limite", "Límite"};
inline constexpr OrderTicketText limitBubble{"The limit price", "Le prix limite", "El precio límite"};
// Same word in all three languages, as are typeStop, takeProfit, stopLoss and ticks.
inline constexpr OrderTicketText stop{"Stop", "Stop", "Stop"};
inline constexpr OrderTicketText stopBubble{"The price that will trigger the order",
                                            "Le prix qui déclenchera l'ordre", "El precio que activará la orden"};
inline constexpr OrderTicketText priceHint{"Price", "Prix", "Precio"};
inline constexpr OrderTicketText trailingStop{"Trailing Stop", "Stop suiveur", "Stop dinámico"};
inline constexpr OrderTicketText trailingBubble{"The difference from the price", "L'écart par rapport au prix",
                                                "La diferencia con el precio"};
inline constexpr OrderTicketText timeInForce{"Time in force", "Validité", "Vigencia"};
inline constexpr OrderTicketText timeInForceBubble{
    "Indicates how long your order will remain active before it is executed or expired",
    "Indique combien de temps votre ordre restera actif avant d'être exécuté ou d'expirer",
    "Indica cuánto tiempo permanecerá activa su orden antes de ejecutarse o vencer"};
inline constexpr OrderTicketText placeOrder{"Place Order", "Passer l'ordre", "Enviar orden"};
inline constexpr OrderTicketText replaceOrder{"Replace Order", "Remplacer l'ordre", "Reemplazar orden"};
inline constexpr OrderTicketText orderCompleted{"Order completed", "Ordre exécuté", "Orden completada"};
inline constexpr OrderTicketText orderFailed{"Order failed", "Échec de l'ordre", "Orden fallida"};
inline constexpr OrderTicketText at{"at", "à", "a las"};
inline constexpr OrderTicketText ticker{"Ticker", "Symbole", "Símbolo"};
inline constexpr OrderTicketText type{"Type", "Type", "Tipo"};
inline constexpr OrderTicketText broker{"Broker", "Courtier", "Bróker"};
inline constexpr OrderTicketText side{"Side", "Sens", "Lado"};
// The order types and sides of the result views.
inline constexpr OrderTicketText typeMarket{"Market", "Marché", "Mercado"};
inline constexpr OrderTicketText typeLimit{"Limit", "Limite", "Límite"};
inline constexpr OrderTicketText typeStop{"Stop", "Stop", "Stop"};
inline constexpr OrderTicketText typeStopLimit{"Stop limit", "Stop limite", "Stop límite"};
inline constexpr OrderTicketText typeTrailingStop{"Trailing stop", "Stop suiveur", "Stop dinámico"};
inline constexpr OrderTicketText noPortfolio{"The broker gives no account to trade with.",
                                             "Le courtier ne fournit aucun compte pour négocier.",
                                             "El bróker no ofrece ninguna cuenta para operar."};
// Ends with a colon, so an error text can follow it.
inline constexpr OrderTicketText portfolioFailed{"The account could not be loaded:", "Le compte n'a pas pu être chargé :",
                                                 "No se pudo cargar la cuenta:"};

// Take profit and stop loss.
inline constexpr OrderTicketText takeProfit{"Take Profit", "Take Profit", "Take Profit"};
inline constexpr OrderTicketText stopLoss{"Stop Loss", "Stop Loss", "Stop Loss"};
inline constexpr OrderTicketText withLimit{"With Limit", "Avec limite", "Con límite"};
inline constexpr OrderTicketText ticks{"Ticks", "Ticks", "Ticks"};
// Starts with a space so it can follow a figure directly; percentOfProfit starts with "%" for the
// same use.
inline constexpr OrderTicketText ofProfit{" (of profit)", " (de profit)", " (de beneficio)"};
inline constexpr OrderTicketText percentOfProfit{"% (of profit)", "% (de profit)", "% (de beneficio)"};

// Per entry (take profit, stop loss, stop-loss limit) and unit, in the unit order.
inline constexpr OrderTicketText titleTooltips[3][4] = {
    {{"The price you target expressed in the quote currency", "Le prix visé exprimé dans la devise de cotation",
      "El precio objetivo expresado en la divisa de cotización"},
     {"The price you target expressed in ticks", "Le prix visé exprimé en ticks", "El precio objetivo expresado en ticks"},
     {"Estimated profit expressed in the quote currency, based on the account's balance",
      "Profit estimé exprimé dans la devise de cotation, d'après le solde du compte",
      "Beneficio estimado expresado en la divisa de cotización, según el saldo de la cuenta"},
     {"Estimated profit expressed in % of the account's balance", "Profit estimé exprimé en % du solde du compte",
      "Beneficio estimado expresado en % del saldo de la cuenta"}},
    {{"The stop price you target expressed in the quote currency",
      "Le prix stop visé exprimé dans la devise de cotation",
      "El precio stop objetivo expresado en la divisa de cotización"},
     {"The stop price you target expressed in ticks", "Le prix stop visé exprimé en ticks",
      "El precio stop objetivo expresado en ticks"},
     {"Estimated loss expressed in the quote currency, based on the account's balance",
      "Perte estimée exprimée dans la devise de cotation, d'après le solde du compte",
      "Pérdida estimada expresada en la divisa de cotización, según el saldo de la cuenta"},
     {"Estimated loss expressed in % of the account's balance", "Perte estimée exprimée en % du solde du compte",
      "Pérdida estimada expresada en % del saldo de la cuenta"}},
    {{"The stop limit price you target expressed in the quote currency",
      "Le prix stop limite visé exprimé dans la devise de cotation",
      "El precio stop límite objetivo expresado en la divisa de cotización"},
     {"The stop limit price you target expressed in ticks", "Le prix stop limite visé exprimé en ticks",
      "El precio stop límite objetivo expresado en ticks"},
     {"Estimated loss expressed in the quote currency, based on the account's balance",
      "Perte estimée exprimée dans la devise de cotation, d'après le solde du compte",
      "Pérdida estimada expresada en la divisa de cotización, según el saldo de la cuenta"},
     {"Estimated loss limit expressed in % of the account's balance",
      "Limite de perte estimée exprimée en % du solde du compte",
      "Límite de pérdida estimada expresado en % del saldo de la cuenta"}}};
// Indexed like titleTooltips. The stop-loss limit row names the limit price in its two price
// figures and repeats the stop loss's risk texts in its two profit figures.
inline constexpr OrderTicketText figureTooltips[3][4] = {
    {{"Target price in quote asset", "Prix visé en actif de cotation", "Precio objetivo en activo de cotización"},
     {"Target price in ticks", "Prix visé en ticks", "Precio objetivo en ticks"},
     {"Profit in quote asset", "Profit en actif de cotation", "Beneficio en activo de cotización"},
     {"Profit in %", "Profit en %", "Beneficio en %"}},
    {{"Stop price in the quote asset", "Prix stop en actif de cotation", "Precio stop en el activo de cotización"},
     {"Stop price in ticks", "Prix stop en ticks", "Precio stop en ticks"},
     {"Risk in quote asset", "Risque en actif de cotation", "Riesgo en activo de cotización"},
     {"Risk in %", "Risque en %", "Riesgo en %"}},
    {{"Limit price in quote asset", "Prix limite en actif de cotation", "Precio límite en activo de cotización"},
     {"Limit price in ticks", "Prix limite en ticks", "Precio límite en ticks"},
     {"Risk in quote asset", "Risque en actif de cotation", "Riesgo en activo de cotización"},
     {"Risk in %", "Risque en %", "Riesgo en %"}}};
}  // namespace OrderTicketTexts

}  // namespace zt
