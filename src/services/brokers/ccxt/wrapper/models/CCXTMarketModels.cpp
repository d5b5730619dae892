#include "services/brokers/ccxt/wrapper/models/CCXTMarketModels.h"

#include "core/json/JSonSupport.h"
#include "services/brokers/ccxt/wrapper/models/CCXTJson.h"

namespace zt {

using namespace CCXTJson;

CCXTMarket CCXTMarket::fromJson(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("A market is not a map but ") + map.type_name());
    CCXTMarket market;
    requiredText(map, "id");
    market.symbol = requiredText(map, "symbol");
    market.type = requiredText(map, "type");
    static const QStringList known = {QStringLiteral("spot"), QStringLiteral("margin"), QStringLiteral("future"),
                                      QStringLiteral("swap")};
    market.marketType = known.contains(market.type) ? market.type : QStringLiteral("undefined");
    market.base = requiredText(map, "base");
    market.quote = requiredText(map, "quote");
    const Json& precision = child(map, "precision");
    market.amountPrecision = optionalNumber(precision, "amount");
    market.pricePrecision = optionalNumber(precision, "price");
    const Json& limits = child(map, "limits");
    market.minAmount = optionalNumber(child(limits, "amount"), "min");
    market.minCost = optionalNumber(child(limits, "cost"), "min");
    const Json& active = child(map, "active");
    if (active.is_boolean()) market.active = active.get<bool>();
    return market;
}

namespace {

double numberOrZero(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    return value.is_number() ? value.get<double>() : 0.0;
}

std::optional<double> numberOrNone(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

}  // namespace

CCXTMarketData CCXTMarketData::fromMap(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("A market snapshot is not a map but ") + map.type_name());
    CCXTMarketData data;
    data.volumeBaseAsset24h = numberOrNone(map, "volumeBaseAsset24h");
    data.bestAskPrice = numberOrNone(map, "bestAskPrice");
    data.bestAskQuantity = numberOrZero(map, "bestAskQuantity");
    data.bestBidPrice = numberOrNone(map, "bestBidPrice");
    data.bestBidQuantity = numberOrZero(map, "bestBidQuantity");
    data.priceChange24h = numberOrZero(map, "priceChange24h");
    data.priceChangePercent24h = numberOrZero(map, "priceChangePercent24h");
    data.lastPrice = numberOrZero(map, "lastPrice");
    const Json& timestamp = child(map, "timestamp");
    if (const auto ms = CCXTJson::milliseconds(timestamp)) data.timestamp = *ms;
    return data;
}

CCXTPrice CCXTPrice::fromRow(const Json& row) {
    const auto time = row.is_array() && row.size() >= 5 ? CCXTJson::milliseconds(row[0]) : std::nullopt;
    if (!time) throw JsonFieldError("An OHLCV row is not [time, open, high, low, close, ...]: " + row.dump());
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
