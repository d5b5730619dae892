#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/json/Json.h"

namespace zt {

// One order as the library reports it. `type` is derived from the library's type and the
// presence of a trigger price and a price ("limit" with a trigger price and a price reads as
// "stop_limit", "market" with a trigger price as "stop").
struct CCXTOrder {
    QString id;
    QString symbol;
    QString type;
    QString side;
    std::optional<double> amount;
    double price = 0;  // the average price, else the trigger price, else 0
    std::optional<double> limitPrice;    // the library's "price"
    std::optional<double> triggerPrice;  // the library's "triggerPrice"
    std::optional<double> filled;
    QString status;
    std::optional<QDateTime> timestamp;
    std::optional<QDateTime> lastUpdateTimestamp;

    // "id", "symbol", "type", "side" and "status" must be texts; numbers must be numbers.
    static CCXTOrder fromJson(const Json& map);
};

// One position. The library gives unsigned contracts and a "side"; without a side, negative
// contracts mean a short. A contract holds contractSize of the base asset, or, on an inverse
// market, contractSize of the quote currency.
struct CCXTPosition {
    std::optional<QString> id;  // the exchange's own id, which most exchanges leave out
    QString symbol;
    double contracts = 0;
    std::optional<double> contractSize;  // none: one contract is one unit
    std::optional<QString> side;  // "long" or "short" when given
    double entryPrice = 0;
    std::optional<double> markPrice;
    std::optional<double> unrealizedPnl;  // in the settlement currency
    std::optional<QString> marginMode;    // "cross" or "isolated" when given
    bool hedged = false;    // one of the two sides a hedge-mode account holds of the symbol
    bool inverse = false;   // settled in the base asset (the positions script adds it)

    bool isShort() const { return side ? *side == QLatin1String("short") : contracts < 0; }

    static CCXTPosition fromJson(const Json& map);
};

// One of the user's trades, read for its fee.
struct CCXTTrade {
    QString id;
    QString symbol;
    std::optional<double> feeCost;
    std::optional<QString> feeCurrency;
    std::optional<QDateTime> timestamp;

    static CCXTTrade fromJson(const Json& map);
};

// One deposit or withdrawal.
struct CCXTTransaction {
    QString currency;
    double amount = 0;
    QDateTime timestamp;

    static CCXTTransaction fromJson(const Json& map);
};

// The free and used amounts of one currency.
struct CCXTBalance {
    double free = 0;
    double used = 0;

    static CCXTBalance fromJson(const Json& map);
};

// The balance answer: one entry per currency, in the answer's order ("info", "datetime",
// "timestamp", "free", "used" and "total" are not currencies).
struct CCXTAccount {
    std::vector<std::pair<QString, CCXTBalance>> balances;

    static CCXTAccount fromJson(const Json& map);
};

}  // namespace zt
