/*
 * Gives Balance and Portfolio their JSON form and finds a portfolio's balance by asset code.
 * Portfolio::fromJson reads each balance through Balance::fromJson, and Portfolio::toJson writes
 * the balances through the to_json overloads below, which Json(balances) picks up.
 */
#include "models/portfolios/Portfolio.h"

#include "core/json/JsonRead.h"

namespace zt {

Balance Balance::fromJson(const Json& map) {
    if (!map.is_object()) json_detail::fail("balance", "Map", map);
    const JSonSupport json(map);
    Balance b;
    b.asset = JsonRead::requireText(map, "asset");
    b.free = JsonRead::requireReal(map, "free");
    b.locked = JsonRead::requireReal(map, "locked");
    // An absent uuid reads as "", and toJson always writes the key back.
    b.uuid = json.from<QString>("uuid").value_or(QString());
    return b;
}

Json Balance::toJson() const { return {{"asset", asset}, {"free", free}, {"locked", locked}, {"uuid", uuid}}; }

std::optional<Balance> Portfolio::getBalance(const QString& assetCode) const {
    // The match ignores case and surrounding spaces, so " BTC " finds "btc". The scan is linear
    // and the first match wins.
    const QString key = assetCode.trimmed().toLower();
    if (key.isEmpty()) return std::nullopt;
    for (const Balance& b : balances)
        if (b.asset.trimmed().toLower() == key) return b;
    return std::nullopt;
}

Portfolio Portfolio::fromJson(const Json& map) {
    if (!map.is_object()) json_detail::fail("portfolio", "Map", map);
    const JSonSupport json(map);
    Portfolio p;
    p.name = JsonRead::textOrEmpty(json, "name");
    p.id = JsonRead::requireText(map, "id");
    // An absent isPaper reads as false. It is part of the account key in
    // TypedTradingContext::portfolioKey.
    p.isPaper = json.from<bool>("isPaper").value_or(false);
    auto it = map.find("balances");
    // Without a "balances" key the list stays empty.
    if (it != map.end()) p.balances = JsonRead::readList<Balance>(*it, [](const Json& e) { return Balance::fromJson(e); });
    return p;
}

Json Portfolio::toJson() const {
    return {{"name", name}, {"id", id}, {"isPaper", isPaper}, {"balances", Json(balances)}};
}

void to_json(Json& json, const Balance& value) { json = value.toJson(); }

void from_json(const Json& json, Balance& value) { value = Balance::fromJson(json); }

void to_json(Json& json, const Portfolio& value) { json = value.toJson(); }

void from_json(const Json& json, Portfolio& value) { value = Portfolio::fromJson(json); }

}  // namespace zt
