/*
 * Reads and writes reference assets as JSON. fromJson picks the concrete kind from the "type"
 * field, and each kind's own fromJson builds the object and fills the four shared texts through
 * readTexts. toJson writes those texts back with the kind's name, and a currency adds its rate to
 * USD. listFromJson applies fromJson to each element of a list through JsonRead::readList.
 */
#include "models/assets/AbstractAsset.h"

#include "core/json/JsonRead.h"

namespace zt {

void AbstractAsset::readTexts(const Json& map) {
    code = JsonRead::requireText(map, "code");
    symbol = JsonRead::requireText(map, "symbol");
    name = JsonRead::requireText(map, "name");
    image = JsonRead::requireText(map, "image");
}

AssetPtr AbstractAsset::fromJson(const Json& map) {
    // A value that is not an object is handed to json_detail::fail before any field is looked up.
    if (!map.is_object()) json_detail::fail("asset", "Map", map);
    auto it = map.find("type");
    // Only the exact string "crypto" selects CryptoAsset. A missing "type", a non-string one or
    // any other text, "forex" included, falls through to CurrencyAsset.
    if (it != map.end() && it->is_string() && it->get<std::string>() == "crypto") return CryptoAsset::fromJson(map);
    return CurrencyAsset::fromJson(map);
}

std::vector<AssetPtr> AbstractAsset::listFromJson(const Json& list) {
    return JsonRead::readList<AssetPtr>(list, [](const Json& e) { return fromJson(e); });
}

Json AbstractAsset::toJson() const {
    Json j = Json::object();
    j["code"] = code.toStdString();
    j["symbol"] = symbol.toStdString();
    j["name"] = name.toStdString();
    j["image"] = image.toStdString();
    // type() is virtual, so each subclass writes its own kind name here, the same field that
    // fromJson reads back.
    j["type"] = enumName(type());
    return j;
}

QString AbstractAsset::toString() const {
    return QStringLiteral("Currency(code: ") + code + QStringLiteral(", symbol: ") + symbol + QLatin1Char(')');
}

std::shared_ptr<CryptoAsset> CryptoAsset::fromJson(const Json& map) {
    auto asset = std::make_shared<CryptoAsset>();
    asset->readTexts(map);
    return asset;
}

std::shared_ptr<CurrencyAsset> CurrencyAsset::fromJson(const Json& map) {
    auto asset = std::make_shared<CurrencyAsset>();
    asset->readTexts(map);
    // The rate is required for a currency, so an entry without a real "exchgRateToUSD" does not
    // read as a currency. A crypto entry never looks at the field.
    asset->exchgRateToUSD = JsonRead::requireReal(map, "exchgRateToUSD");
    return asset;
}

Json CurrencyAsset::toJson() const {
    // Starts from the base map, so the shared texts and the type are written in one place.
    Json j = AbstractAsset::toJson();
    j["exchgRateToUSD"] = exchgRateToUSD;
    return j;
}

}  // namespace zt
