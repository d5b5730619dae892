#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/json/Json.h"
#include "core/math/BigFloat.h"

namespace zt {

// What one contract of a contract market (swap, future) stands for. The library counts the
// orders and positions of such a market in contracts: a linear contract holds `size` of the base
// asset, an inverse one is worth `size` of the quote currency.
struct CCXTContract {
    BigFloat size;
    bool inverse = false;

    // The contracts of a base quantity. An inverse contract needs the price: none without one.
    std::optional<BigFloat> contractsFor(const BigFloat& base, const std::optional<BigFloat>& price) const;
    // The base quantity of a number of contracts, the same way.
    std::optional<BigFloat> baseFor(const BigFloat& contracts, const std::optional<BigFloat>& price) const;
};

// One market of the exchange as the library lists it.
struct CCXTMarket {
    QString symbol;
    QString type;
    QString marketType;  // "spot", "margin", "future", "swap", else "undefined"
    QString base;
    QString quote;
    std::optional<double> amountPrecision;
    std::optional<double> pricePrecision;
    std::optional<double> minAmount;
    std::optional<double> minCost;
    std::optional<bool> active;
    // A swap's or future's contract ("contract", "contractSize", "inverse"); none for spot.
    std::optional<CCXTContract> contract;

    // "id", "symbol", "type", "base" and "quote" must be texts (JsonFieldError otherwise).
    static CCXTMarket fromJson(const Json& map);
};

// The market snapshot of one symbol: the ticker's figures and the last two daily candles'.
struct CCXTMarketData {
    std::optional<double> volumeBaseAsset24h;  // none when the exchange gives none
    std::optional<double> bestAskPrice;
    double bestAskQuantity = 0;
    std::optional<double> bestBidPrice;
    double bestBidQuantity = 0;
    double priceChange24h = 0;
    double priceChangePercent24h = 0;
    double previousDayHigh = 0;
    double previousDayLow = 0;
    double previousDayClose = 0;
    double dayClose = 0;
    double lastPrice = 0;
    qint64 timestamp = 0;

    // The ticker object of the tickers script; a missing or null number reads as 0, or as none
    // for the volume, ask and bid.
    static CCXTMarketData fromMap(const Json& map);
};

// One OHLCV row: [time ms, open, high, low, close, volume]; the volume is not kept.
struct CCXTPrice {
    QDateTime time;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;

    // A row that is not a list of at least five values, or whose time is not a number, raises.
    static CCXTPrice fromRow(const Json& row);
};

}  // namespace zt
