/*
 * Helpers that read typed fields from library JSON. child looks up a key and returns a shared null
 * for a missing key or a non-map, and the readers treat that null as absent. Required readers and
 * kinds that do not match go to json_detail::fail with the key and the expected kind. Optional
 * readers return none only for null or missing values, and times must be whole epoch milliseconds.
 */
#include "services/brokers/ccxt/wrapper/models/CCXTJson.h"

#include <cmath>

#include "core/json/JSonSupport.h"

namespace zt::CCXTJson {

namespace {

// A static null lets child return a reference in every case without pointing at a temporary.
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

std::optional<qint64> milliseconds(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    // The negated test also rejects NaN, and values beyond 8.64e15 in magnitude or with a fraction
    // give none. For example, 1000.0 passes and 1000.5 does not.
    if (!(std::abs(number) <= 8.64e15) || std::trunc(number) != number) return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<QDateTime> optionalTime(const Json& map, const std::string& key) {
    const Json& value = child(map, key);
    if (value.is_null()) return std::nullopt;
    if (const auto ms = milliseconds(value)) return QDateTime::fromMSecsSinceEpoch(*ms);
    // A value that is present but not whole, in-range milliseconds is reported through fail.
    json_detail::fail(key, "time in milliseconds", value);
}

QString recordLabel(const Json& map) {
    const Json& id = child(map, "id");
    // A string id gives " (id abc)", and a number is shown through dump, so 42 gives " (id 42)".
    // Any other id gives an empty label.
    if (id.is_string()) return QStringLiteral(" (id ") + QString::fromStdString(id.get<std::string>()) + QLatin1Char(')');
    if (id.is_number()) return QStringLiteral(" (id ") + QString::fromStdString(id.dump()) + QLatin1Char(')');
    return {};
}

}  // namespace zt::CCXTJson
