#include "services/brokers/ccxt/wrapper/models/CCXTAccountModels.h"

#include "core/json/JSonSupport.h"
#include "services/brokers/ccxt/wrapper/models/CCXTJson.h"

namespace zt {

using namespace CCXTJson;

namespace {

void requireMap(const Json& map, const char* what) {
    if (!map.is_object()) throw JsonFieldError(std::string(what) + " is not a map but " + map.type_name());
}

bool hasValue(const Json& map, const std::string& key) { return !child(map, key).is_null(); }

QString derivedType(const QString& type, bool hasTrigger, bool hasPrice) {
    if (type == QLatin1String("trigger") && hasTrigger) return hasPrice ? QStringLiteral("stop_limit") : QStringLiteral("stop");
    if (type == QLatin1String("limit") && hasTrigger && hasPrice) return QStringLiteral("stop_limit");
    if (type == QLatin1String("market") && hasTrigger) return QStringLiteral("stop");
    return type;
}

}  // namespace

CCXTOrder CCXTOrder::fromJson(const Json& map) {
    requireMap(map, "An order");
    CCXTOrder order;
    order.id = requiredText(map, "id");
    order.symbol = requiredText(map, "symbol");
    const QString type = requiredText(map, "type");
    order.side = requiredText(map, "side");
    order.amount = optionalNumber(map, "amount");
    optionalNumber(map, "cost");
    const auto average = optionalNumber(map, "average");
    const auto trigger = optionalNumber(map, "triggerPrice");
    order.price = average.value_or(trigger.value_or(0.0));
    order.triggerPrice = trigger;
    order.filled = optionalNumber(map, "filled");
    order.status = requiredText(map, "status");
    order.timestamp = optionalTime(map, "timestamp");
    order.lastUpdateTimestamp = optionalTime(map, "lastUpdateTimestamp");
    const Json& price = child(map, "price");
    const bool hasPrice = price.is_number() && price.get<double>() > -1;
    if (price.is_number()) order.limitPrice = price.get<double>();
    order.type = derivedType(type, hasValue(map, "triggerPrice"), hasPrice);
    return order;
}

CCXTPosition CCXTPosition::fromJson(const Json& map) {
    requireMap(map, "A position");
    CCXTPosition position;
    position.symbol = optionalText(map, "symbol").value_or(QString());
    position.contracts = optionalNumber(map, "contracts").value_or(0.0);
    position.entryPrice = optionalNumber(map, "entryPrice").value_or(0.0);
    optionalNumber(map, "unrealizedPnl");
    optionalNumber(map, "leverage");
    optionalNumber(map, "margin");
    optionalText(map, "currency");
    return position;
}

CCXTTrade CCXTTrade::fromJson(const Json& map) {
    requireMap(map, "A trade");
    CCXTTrade trade;
    trade.id = requiredText(map, "id");
    trade.symbol = requiredText(map, "symbol");
    requiredText(map, "side");
    optionalNumber(map, "price");
    optionalNumber(map, "amount");
    requiredNumber(map, "cost");
    const Json& fee = child(map, "fee");
    trade.feeCost = optionalNumber(fee, "cost");
    trade.feeCurrency = optionalText(fee, "currency");
    trade.timestamp = optionalTime(map, "timestamp");
    return trade;
}

CCXTTransaction CCXTTransaction::fromJson(const Json& map) {
    requireMap(map, "A transfer");
    CCXTTransaction transaction;
    requiredText(map, "id");
    requiredText(map, "type");
    requiredText(map, "status");
    transaction.currency = requiredText(map, "currency");
    transaction.amount = requiredNumber(map, "amount");
    optionalNumber(child(map, "fee"), "cost");
    const auto time = optionalTime(map, "timestamp");
    if (!time) throw JsonFieldError("A transfer has no \"timestamp\"");
    transaction.timestamp = *time;
    return transaction;
}

CCXTBalance CCXTBalance::fromJson(const Json& map) {
    requireMap(map, "A balance");
    CCXTBalance balance;
    balance.free = optionalNumber(map, "free").value_or(0.0);
    balance.used = optionalNumber(map, "used").value_or(0.0);
    optionalNumber(map, "total");
    return balance;
}

CCXTAccount CCXTAccount::fromJson(const Json& map) {
    requireMap(map, "The balance answer");
    static const std::vector<std::string> notCurrencies = {"info", "datetime", "timestamp", "free", "used", "total"};
    CCXTAccount account;
    for (const auto& [key, value] : map.items()) {
        if (std::find(notCurrencies.begin(), notCurrencies.end(), key) != notCurrencies.end()) continue;
        account.balances.emplace_back(QString::fromStdString(key), CCXTBalance::fromJson(value));
    }
    return account;
}

}  // namespace zt
