#pragma once

#include <QString>
#include <cstddef>

#include "core/enums/EnumInfo.h"
#include "core/json/Json.h"

namespace zt {

class JSonSupport;

ZT_ENUM(TickerMarket, undefined, stock, crypto, forex)
ZT_ENUM(TickerTradingClass, spot, margin, future, undefined)

// Identity of a symbol at a broker.
struct Ticker {
    QString brokerId;
    QString symbol;  // crypto symbols may carry one "/" between base and quote (BTC/USD)
    QString baseAsset;
    QString quoteAsset;
    QString exchange;
    TickerMarket market = TickerMarket::undefined;
    TickerTradingClass tradingClass = TickerTradingClass::undefined;
    QString fullName;

    // Stands for the absence of a symbol: every text empty, both kinds undefined.
    static const Ticker& invalidTicker();

    // Same broker and the same symbol once the first "/" is removed from each.
    bool operator==(const Ticker& other) const;
    std::size_t hash() const;
    // "Binance - BTCUSDT"
    QString toString() const;

    // Raises JsonFieldError when one of the six texts is missing.
    static Ticker fromJson(const Json& map);
    // The ticker under the key of a record; any failure is logged and reads as invalidTicker.
    static Ticker fromNested(const JSonSupport& json, const std::string& key);
    Json toJson() const;

    // The symbol with its first "/" removed: the part of the symbol that identity compares.
    QString comparableSymbol() const;
};

// JSON form for nlohmann's conversions (Json(value), json.get<Ticker>()): toJson / fromJson.
void to_json(Json& json, const Ticker& value);
void from_json(const Json& json, Ticker& value);

}  // namespace zt

template <>
struct std::hash<zt::Ticker> {
    std::size_t operator()(const zt::Ticker& t) const { return t.hash(); }
};
