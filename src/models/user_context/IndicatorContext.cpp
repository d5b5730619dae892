/*
 * Reads and writes the JSON record of one chart indicator. fromJson first checks that the value is
 * an object. It then reads the property list through the inherited readProperties, unless
 * "properties" is present and is not a list. After that it requires the four text fields and the
 * visibility. toJson writes the inherited keys first, then the same fields, always storing
 * visibility under "isVisible".
 */
#include "models/user_context/IndicatorContext.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {

// The key must be present (at() raises otherwise) and must hold a boolean; a value such as 1 or
// "true" goes to json_detail::fail and is not converted.
bool requireBool(const Json& map, const std::string& key) {
    const Json& value = map.at(key);
    if (!value.is_boolean()) json_detail::fail(key, "bool", value);
    return value.get<bool>();
}

// "isVisible"; documents of earlier builds wrote "visible".
bool readVisibility(const Json& map) {
    // When both keys are present, "isVisible" wins and "visible" is ignored.
    if (map.contains("isVisible")) return requireBool(map, "isVisible");
    if (map.contains("visible")) return requireBool(map, "visible");
    throw JsonFieldError("Missing key \"isVisible\"");
}

}  // namespace

IndicatorContext::IndicatorContext(QString key, QString author, QString name, QString version)
    : key(std::move(key)), author(std::move(author)), name(std::move(name)), version(std::move(version)) {}

Json IndicatorContext::toJson() const {
    Json j = DynamicObject::toJson();
    j["key"] = key.toStdString();
    j["author"] = author.toStdString();
    j["name"] = name.toStdString();
    j["version"] = version.toStdString();
    j["isVisible"] = isVisible;
    return j;
}

std::shared_ptr<IndicatorContext> IndicatorContext::fromJson(const Json& map) {
    if (!map.is_object())
        throw JsonFieldError(std::string("Expected a map for an indicator context, found ") + map.type_name());
    auto context = std::make_shared<IndicatorContext>();
    auto properties = map.find("properties");
    // A "properties" value of the wrong type is reported but not fatal: the other fields are still
    // read and the context has no properties. When the key is absent, readProperties is still
    // called with the whole map.
    if (properties != map.end() && !properties->is_array())
        json_detail::reportError(JsonFieldError(std::string("type '") + properties->type_name() +
                                                "' is not a subtype of type 'List' (key \"properties\")"));
    else
        context->readProperties(map);
    context->key = JsonRead::requireText(map, "key");
    context->author = JsonRead::requireText(map, "author");
    context->name = JsonRead::requireText(map, "name");
    context->version = JsonRead::requireText(map, "version");
    context->isVisible = readVisibility(map);
    return context;
}

}  // namespace zt
