#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/json/JSonSupport.h"
#include "core/json/Json.h"
#include "models/common/ModelJson.h"

// Readers shared by the workspace documents: a required key that is absent fails the object
// being read; a value of the wrong kind is logged ("Json serialization error") and replaced by
// its fallback.
namespace zt::ContextJson {

// Raises JsonFieldError when the key is absent.
void require(const Json& map, const std::string& key);

QString requiredText(const Json& map, const std::string& key, const QString& fallback);
int requiredInt(const Json& map, const std::string& key, int fallback);
// Absent or null gives the default.
QString optionalText(const Json& map, const std::string& key, const QString& defaultValue);

// The elements of the list under the key through the factory; an element that fails is logged
// and skipped. An absent key, null or a value that is not a list reads as empty (logged).
template <typename T>
std::vector<T> listOf(const Json& map, const std::string& key, const std::function<T(const Json&)>& factory) {
    if (!map.is_object()) return {};
    auto it = map.find(key);
    if (it == map.end()) {
        json_detail::reportError(JsonFieldError("Missing key \"" + key + "\""));
        return {};
    }
    if (!it->is_array()) {
        json_detail::reportError(JsonFieldError("type '" + std::string(it->type_name()) +
                                                "' is not a subtype of type 'List' (key \"" + key + "\")"));
        return {};
    }
    return ModelJson::readList<T>(*it, factory);
}

template <typename T>
Json listJson(const std::vector<T>& items) {
    Json list = Json::array();
    for (const auto& item : items) list.push_back(item->toJson());
    return list;
}

}  // namespace zt::ContextJson
