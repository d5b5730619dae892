/*
 * Implements the required readers: each first checks the key with require, then converts it
 * through JSonSupport, and a failed conversion gives the fallback.
 */
#include "models/user_context/ContextJson.h"

namespace zt::ContextJson {

void require(const Json& map, const std::string& key) {
    // A value that is not an object fails here, before the key is looked up.
    if (!map.is_object()) throw JsonFieldError("Expected a map when reading \"" + key + "\"");
    if (!map.contains(key)) throw JsonFieldError("Missing key \"" + key + "\"");
}

QString requiredText(const Json& map, const std::string& key, const QString& fallback) {
    require(map, key);
    return JSonSupport(map).from<QString>(key).value_or(fallback);
}

int requiredInt(const Json& map, const std::string& key, int fallback) {
    require(map, key);
    return JSonSupport(map).from<int>(key).value_or(fallback);
}

// There is no require call here, so an absent key is not an error.
QString optionalText(const Json& map, const std::string& key, const QString& defaultValue) {
    return JSonSupport(map).from<QString>(key).value_or(defaultValue);
}

}  // namespace zt::ContextJson
