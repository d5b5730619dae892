/*
 * Turns the library's JSON records into market models, and converts between base quantities and
 * contract counts. CCXTMarket::fromJson reads a market listing and normalises its type. It builds
 * a CCXTContract only for a contract market whose size is above zero. CCXTMarketData::fromMap
 * reads a ticker snapshot, and CCXTPrice::fromRow reads one OHLCV row. Each reader raises
 * JsonFieldError for a record of the wrong shape. The contract conversions give none when an
 * inverse contract has no positive price.
 */
#include "services/brokers/ccxt/wrapper/models/CCXTMarketModels.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {

// True only for a present price above zero. It guards the inverse formulas against a missing, zero
// or negative price.
bool positive(const std::optional<BigFloat>& value) { return value && *value > BigFloat::zero(); }

}  // namespace

std::optional<BigFloat> CCXTContract::contractsFor(const BigFloat& base, const std::optional<BigFloat>& price) const {
    // A linear contract holds size of the base asset: 2 base at size 0.5 gives 4 contracts.
    // fromJson builds contracts only with a size above zero.
    if (!inverse) return base / size;
    if (!positive(price)) return std::nullopt;
    // An inverse contract is worth size in quote, so the base's quote value is divided by size:
    // 0.01 base at price 50000 with size 100 gives 0.01*50000/100 = 5 contracts.
    return base * *price / size;
}

std::optional<BigFloat> CCXTContract::baseFor(const BigFloat& contracts, const std::optional<BigFloat>& price) const {
    if (!inverse) return contracts * size;
    if (!positive(price)) return std::nullopt;
    // The inverse of contractsFor: 5 contracts of size 100 at price 50000 give 5*100/50000 = 0.01
    // base.
    return contracts * size / *price;
}

CCXTMarket CCXTMarket::fromJson(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("A market is not a map but ") + map.type_name());
    const JsonReply read(map);
    CCXTMarket market;
    // The id is read only to require it as text; the value is not kept.
    read.text("id");
    market.symbol = read.text("symbol");
    market.type = read.text("type");
    static const QStringList known = {QStringLiteral("spot"), QStringLiteral("margin"), QStringLiteral("future"),
                                      QStringLiteral("swap")};
    // An unknown type such as "option" becomes "undefined" here, while type keeps the exchange's
    // own text.
    market.marketType = known.contains(market.type) ? market.type : QStringLiteral("undefined");
    market.base = read.text("base");
    market.quote = read.text("quote");
    if (const auto precision = read.optionalObject("precision")) {
        market.amountPrecision = precision->optionalNumber("amount");
        market.pricePrecision = precision->optionalNumber("price");
    }
    if (const auto limits = read.optionalObject("limits")) {
        if (const auto amount = limits->optionalObject("amount")) market.minAmount = amount->optionalNumber("min");
        if (const auto cost = limits->optionalObject("cost")) market.minCost = cost->optionalNumber("min");
    }
    // A missing flag leaves active as none rather than false.
    if (const auto active = read.flag("active")) market.active = *active;
    // Without a "contract" flag, swap and future markets count as contract markets and the others
    // do not.
    const bool contract = read.flag("contract").value_or(market.marketType == QLatin1String("swap") ||
                                                         market.marketType == QLatin1String("future"));
    const std::optional<double> size = read.numberOrNone("contractSize");
    // A missing, zero or negative contract size leaves contract as none, even for a swap. A
    // missing "inverse" means a linear contract.
    if (contract && size && *size > 0)
        market.contract = CCXTContract{BigFloat::num(*size), read.flag("inverse").value_or(false)};
    return market;
}

CCXTMarketData CCXTMarketData::fromMap(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("A market snapshot is not a map but ") + map.type_name());
    const JsonReply read(map);
    CCXTMarketData data;
    data.volumeBaseAsset24h = read.numberOrNone("volumeBaseAsset24h");
    data.bestAskPrice = read.numberOrNone("bestAskPrice");
    data.bestAskQuantity = read.numberOrNone("bestAskQuantity").value_or(0.0);
    data.bestBidPrice = read.numberOrNone("bestBidPrice");
    data.bestBidQuantity = read.numberOrNone("bestBidQuantity").value_or(0.0);
    data.priceChange24h = read.numberOrNone("priceChange24h").value_or(0.0);
    data.priceChangePercent24h = read.numberOrNone("priceChangePercent24h").value_or(0.0);
    data.lastPrice = read.numberOrNone("lastPrice").value_or(0.0);
    // Only a timestamp that read.milliseconds accepts replaces the default of 0.
    if (const auto ms = read.milliseconds("timestamp")) data.timestamp = *ms;
    return data;
}

CCXTPrice CCXTPrice::fromRow(const Json& row) {
    // Rows shorter than five values, or of another shape, give no time, which raises below.
    const auto time = row.is_array() && row.size() >= 5 ? JsonReply(row[0]).milliseconds() : std::nullopt;
    if (!time) throw JsonFieldError("An OHLCV row is not [time, open, high, low, close, ...]: " + row.dump());
    // A price cell that is not a number, such as null, reads as 0 instead of raising.
    const auto value = [&](size_t i) { return row[i].is_number() ? row[i].get<double>() : 0.0; };
    CCXTPrice price;
    price.time = QDateTime::fromMSecsSinceEpoch(*time);
    price.open = value(1);
    price.high = value(2);
    price.low = value(3);
    price.close = value(4);
    return price;
}

}  // namespace zt
