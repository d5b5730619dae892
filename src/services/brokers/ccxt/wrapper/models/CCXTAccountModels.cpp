/*
 * Reads the library's order, position, trade, transfer and balance records from JSON through
 * JsonReply, after recordOf refuses anything that is not a map. Some fields are read only to check
 * them, and their values are dropped. An order's type is rewritten from its trigger and price
 * fields. The account reader treats every key but six summary keys as a currency and reads each
 * one as a balance.
 */
#include "services/brokers/ccxt/wrapper/models/CCXTAccountModels.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {

// The record as a reply to read; a record that is not a map is refused, named by its kind.
JsonReply recordOf(const Json& map, const char* what) {
    if (!map.is_object()) throw JsonFieldError(std::string(what) + " is not a map but " + map.type_name());
    return JsonReply(map);
}

// "trigger" with a trigger price becomes "stop_limit" when a price is present, else "stop".
// "limit" needs both a trigger price and a price to become "stop_limit", and "market" with a
// trigger price becomes "stop". For example, "limit" with triggerPrice and price 25000 gives
// "stop_limit"; without triggerPrice it stays "limit".
QString derivedType(const QString& type, bool hasTrigger, bool hasPrice) {
    if (type == QLatin1String("trigger") && hasTrigger) return hasPrice ? QStringLiteral("stop_limit") : QStringLiteral("stop");
    if (type == QLatin1String("limit") && hasTrigger && hasPrice) return QStringLiteral("stop_limit");
    if (type == QLatin1String("market") && hasTrigger) return QStringLiteral("stop");
    return type;
}

}  // namespace

CCXTOrder CCXTOrder::fromJson(const Json& map) {
    const JsonReply read = recordOf(map, "An order");
    CCXTOrder order;
    order.id = read.text("id");
    order.symbol = read.text("symbol");
    const QString type = read.text("type");
    order.side = read.text("side");
    order.amount = read.optionalNumber("amount");
    read.optionalNumber("cost");
    const auto average = read.optionalNumber("average");
    const auto trigger = read.optionalNumber("triggerPrice");
    // The price prefers the average fill price, then the trigger price, then 0. For example, an
    // unfilled order with trigger price 25000 and no average reads 25000.
    order.price = average.value_or(trigger.value_or(0.0));
    order.triggerPrice = trigger;
    order.filled = read.optionalNumber("filled");
    order.status = read.text("status");
    order.timestamp = read.optionalTime("timestamp");
    order.lastUpdateTimestamp = read.optionalTime("lastUpdateTimestamp");
    const std::optional<double> price = read.numberOrNone("price");
    // Only a price above -1 counts as present for the type, while limitPrice below still keeps any
    // number given.
    const bool hasPrice = price && *price > -1;
    if (price) order.limitPrice = *price;
    order.type = derivedType(type, read.has("triggerPrice"), hasPrice);
    return order;
}

CCXTPosition CCXTPosition::fromJson(const Json& map) {
    const JsonReply read = recordOf(map, "A position");
    CCXTPosition position;
    position.id = read.textOrNone("id");  // a null or odd id falls back to symbol and side
    position.symbol = read.optionalText("symbol").value_or(QString());
    // A missing contracts or entryPrice reads as 0, so a position lacking them still parses.
    position.contracts = read.optionalNumber("contracts").value_or(0.0);
    position.contractSize = read.numberOrNone("contractSize");
    position.entryPrice = read.optionalNumber("entryPrice").value_or(0.0);
    position.side = read.optionalText("side");
    position.markPrice = read.numberOrNone("markPrice");
    position.unrealizedPnl = read.numberOrNone("unrealizedPnl");
    position.marginMode = read.textOrNone("marginMode");
    // Missing hedged and inverse flags default to false.
    position.hedged = read.flag("hedged").value_or(false);
    position.inverse = read.flag("inverse").value_or(false);
    read.optionalNumber("leverage");
    read.optionalNumber("margin");
    read.optionalText("currency");
    return position;
}

CCXTTrade CCXTTrade::fromJson(const Json& map) {
    const JsonReply read = recordOf(map, "A trade");
    CCXTTrade trade;
    trade.id = read.text("id");
    trade.symbol = read.text("symbol");
    read.text("side");
    read.optionalNumber("price");
    read.optionalNumber("amount");
    read.number("cost");
    if (const auto fee = read.optionalObject("fee")) {
        trade.feeCost = fee->optionalNumber("cost");
        trade.feeCurrency = fee->optionalText("currency");
    }
    trade.timestamp = read.optionalTime("timestamp");
    return trade;
}

CCXTTransaction CCXTTransaction::fromJson(const Json& map) {
    const JsonReply read = recordOf(map, "A transfer");
    CCXTTransaction transaction;
    read.text("id");
    read.text("type");
    read.text("status");
    transaction.currency = read.text("currency");
    transaction.amount = read.number("amount");
    if (const auto fee = read.optionalObject("fee")) fee->optionalNumber("cost");
    const auto time = read.optionalTime("timestamp");
    // A transfer without a time is refused, because CCXTTransaction's timestamp is not optional.
    if (!time) throw JsonFieldError("A transfer has no \"timestamp\"");
    transaction.timestamp = *time;
    return transaction;
}

CCXTBalance CCXTBalance::fromJson(const Json& map) {
    const JsonReply read = recordOf(map, "A balance");
    CCXTBalance balance;
    // A missing free or used amount reads as 0, and total is checked but not kept.
    balance.free = read.optionalNumber("free").value_or(0.0);
    balance.used = read.optionalNumber("used").value_or(0.0);
    read.optionalNumber("total");
    return balance;
}

CCXTAccount CCXTAccount::fromJson(const Json& map) {
    // This only checks that the answer is a map before its keys are walked.
    recordOf(map, "The balance answer");
    // Every other key is taken as a currency code, and its value must itself be a balance map or
    // the whole answer fails. For example, {"BTC":{"free":1,"used":0.5},"free":{...}} gives the
    // single entry BTC.
    static const std::vector<std::string> notCurrencies = {"info", "datetime", "timestamp", "free", "used", "total"};
    CCXTAccount account;
    for (const auto& [key, value] : map.items()) {
        if (std::find(notCurrencies.begin(), notCurrencies.end(), key) != notCurrencies.end()) continue;
        account.balances.emplace_back(QString::fromStdString(key), CCXTBalance::fromJson(value));
    }
    return account;
}

}  // namespace zt
