#include "services/brokers/ccxt/wrapper/models/CCXTJson.h"

#include "core/json/JSonSupport.h"

namespace zt::CCXTJson {

namespace {

const Json& nullJson() {
    static const Json value;
    return value;
}

}  // namespace

const Json& child(const Json& map, const std::string& key) {
    if (!map.is_object()) return nullJson();
    const auto found = map.find(key);
    return found == map.end() ? nullJson() : *found;
}

QString requiredText(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    if (!value.is_string()) json_detail::fail(key, "String", value);
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> optionalText(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) json_detail::fail(key, "String?", value);
    return QString::fromStdString(value.get<std::string>());
}

double requiredNumber(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    if (!value.is_number()) json_detail::fail(key, "num", value);
    return value.get<double>();
}

std::optional<double> optionalNumber(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_number()) json_detail::fail(key, "num?", value);
    return value.get<double>();
}

std::optional<QDateTime> optionalTime(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    if (value.is_null()) return std::nullopt;
    if (value.is_number_float() && value.get<double>() == static_cast<double>(static_cast<qint64>(value.get<double>())))
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(value.get<double>()));
    return QDateTime::fromMSecsSinceEpoch(json_detail::integerValue<qint64>(key, value));
}

}  // namespace zt::CCXTJson
