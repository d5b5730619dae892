/*
 * Gives a ticker its identity, hashing and JSON form. Equality and hashing both go through
 * comparableSymbol, so "BTC/USD" and "BTCUSD" at one broker are the same key in hashed containers.
 * Reading JSON goes field by field; writing keeps the symbol as given, slash included.
 */
#include "models/instruments/Ticker.h"

#include <QHash>

#include "core/json/JsonRead.h"

namespace zt {

const Ticker& Ticker::invalidTicker() {
    // Built on the first call and shared after that, so every caller gets the same object.
    static const Ticker ticker;
    return ticker;
}

QString Ticker::comparableSymbol() const {
    // Only the first "/" is removed: "BTC/USD" gives "BTCUSD", and "A/B/C" gives "AB/C".
    const qsizetype slash = symbol.indexOf(QLatin1Char('/'));
    if (slash < 0) return symbol;
    QString out = symbol;
    out.remove(slash, 1);
    return out;
}

bool Ticker::operator==(const Ticker& other) const {
    // Only brokerId and the folded symbol are compared; assets, exchange, kinds and name may
    // differ between equal tickers.
    return brokerId == other.brokerId && comparableSymbol() == other.comparableSymbol();
}

std::size_t Ticker::hash() const {
    // Both parts hash the same values that operator== compares, so equal tickers always hash
    // equally, as std::hash<Ticker> needs.
    const std::size_t a = qHash(brokerId);
    const std::size_t b = qHash(comparableSymbol());
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

// Uses the raw symbol, so "BTC/USD" keeps its slash here.
QString Ticker::toString() const { return brokerId + QStringLiteral(" - ") + symbol; }

Ticker Ticker::fromJson(const Json& map) {
    const JSonSupport json(map);
    Ticker t;
    t.brokerId = JsonRead::textOrEmpty(json, "brokerId");
    t.symbol = JsonRead::textOrEmpty(json, "symbol");
    t.baseAsset = JsonRead::textOrEmpty(json, "baseAsset");
    t.quoteAsset = JsonRead::textOrEmpty(json, "quoteAsset");
    t.exchange = JsonRead::textOrEmpty(json, "exchange");
    t.fullName = JsonRead::textOrEmpty(json, "fullName");
    // The two kinds are read with undefined as their fallback value.
    t.market = json.fromEnum("market", TickerMarket::undefined);
    t.tradingClass = json.fromEnum("tradingClass", TickerTradingClass::undefined);
    return t;
}

Ticker Ticker::fromNested(const JSonSupport& json, const std::string& key) {
    // Both the reader's fallback and value_or give invalidTicker, so a missing or unreadable entry
    // never leaves the result empty.
    return json
        .fromObject<Ticker>(key, [](const Json& v) { return fromJson(v); },
                            [] { return std::optional<Ticker>(invalidTicker()); })
        .value_or(invalidTicker());
}

Json Ticker::toJson() const {
    // The symbol is written as stored, so a slash survives a round trip through fromJson; the
    // kinds are written by name.
    Json j = Json::object();
    j["symbol"] = symbol.toStdString();
    j["brokerId"] = brokerId.toStdString();
    j["baseAsset"] = baseAsset.toStdString();
    j["quoteAsset"] = quoteAsset.toStdString();
    j["exchange"] = exchange.toStdString();
    j["market"] = enumName(market);
    j["tradingClass"] = enumName(tradingClass);
    j["fullName"] = fullName.toStdString();
    return j;
}

void to_json(Json& json, const Ticker& value) { json = value.toJson(); }

void from_json(const Json& json, Ticker& value) { value = Ticker::fromJson(json); }

}  // namespace zt
