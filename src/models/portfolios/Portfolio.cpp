#include "models/portfolios/Portfolio.h"

#include "core/json/JSonSupport.h"
#include "models/common/ModelJson.h"

namespace zt {

Balance Balance::fromJson(const Json& map) {
    if (!map.is_object()) json_detail::fail("balance", "Map", map);
    const JSonSupport json(map);
    Balance b;
    b.asset = ModelJson::requireText(map, "asset");
    b.free = ModelJson::requireReal(map, "free");
    b.locked = ModelJson::requireReal(map, "locked");
    b.uuid = json.from<QString>("uuid").value_or(QString());
    return b;
}

Json Balance::toJson() const {
    Json j = Json::object();
    j["asset"] = asset.toStdString();
    j["free"] = free;
    j["locked"] = locked;
    j["uuid"] = uuid.toStdString();
    return j;
}

std::optional<Balance> Portfolio::getBalance(const QString& assetCode) const {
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
    p.name = ModelJson::textOrEmpty(json, "name");
    p.id = ModelJson::requireText(map, "id");
    p.isPaper = json.from<bool>("isPaper").value_or(false);
    auto it = map.find("balances");
    if (it != map.end()) p.balances = ModelJson::readList<Balance>(*it, [](const Json& e) { return Balance::fromJson(e); });
    return p;
}

Json Portfolio::toJson() const {
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["id"] = id.toStdString();
    j["isPaper"] = isPaper;
    Json list = Json::array();
    for (const Balance& b : balances) list.push_back(b.toJson());
    j["balances"] = list;
    return j;
}

}  // namespace zt
