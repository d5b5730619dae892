/*
 * nlohmann adl_serializer specialisations let get<T>() and assignment convert QString, QDateTime
 * and BigFloat. Text must be a JSON string. Dates go through JsonRead::isoText and parseIso, with
 * an invalid QDateTime written as null and null read back as an invalid QDateTime. Decimals travel
 * as strings. Because no field name is known at this level, kind mismatches are reported with
 * "(value)" in place of the key.
 */
#include "core/json/JsonSerializers.h"

#include <nlohmann/json.hpp>

#include "core/json/JSonSupport.h"
#include "core/json/JsonDates.h"

namespace nlohmann {

void adl_serializer<QString>::to_json(zt::Json& json, const QString& value) { json = value.toStdString(); }

void adl_serializer<QString>::from_json(const zt::Json& json, QString& value) {
    if (!json.is_string()) zt::json_detail::fail("(value)", "String", json);
    value = QString::fromStdString(json.get<std::string>());
}

void adl_serializer<QDateTime>::to_json(zt::Json& json, const QDateTime& value) {
    if (value.isValid())
        json = zt::JsonRead::isoText(value);
    else
        json = nullptr;
}

void adl_serializer<QDateTime>::from_json(const zt::Json& json, QDateTime& value) {
    if (json.is_null()) {
        value = QDateTime();
        return;
    }
    if (!json.is_string()) zt::json_detail::fail("(value)", "DateTime", json);
    auto parsed = zt::JsonRead::parseIso(json.get<std::string>());
    if (!parsed) throw zt::JsonFieldError("Invalid date format " + json.get<std::string>());
    value = *parsed;
}

void adl_serializer<zt::BigFloat>::to_json(zt::Json& json, const zt::BigFloat& value) { json = value.toString(); }

void adl_serializer<zt::BigFloat>::from_json(const zt::Json& json, zt::BigFloat& value) {
    if (!json.is_string()) zt::json_detail::fail("(value)", "String", json);
    // A JSON number is refused; only decimal text is accepted.
    auto parsed = zt::BigFloat::tryParse(std::string_view(json.get_ref<const std::string&>()));
    if (!parsed) throw zt::JsonFieldError("Invalid decimal \"" + json.get<std::string>() + "\"");
    value = *parsed;
}

}  // namespace nlohmann
