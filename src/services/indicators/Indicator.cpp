/*
 * Converts an indicator to and from the JSON of its stored document. toJson writes the eight
 * fields, and fromJson builds a fresh object from them, checking each field's type through
 * JsonRead and the two local readers below, which report failures through json_detail::fail.
 */
#include "services/indicators/Indicator.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {

// Takes only an array whose every element is a string. An empty array gives an empty list, and the
// first element of another type fails with the key and "String".
QStringList requireTexts(const Json& map, const std::string& key) {
    const Json& list = JsonRead::required(map, key);
    if (!list.is_array()) json_detail::fail(key, "List<String>", list);
    QStringList texts;
    for (const Json& text : list) {
        if (!text.is_string()) json_detail::fail(key, "String", text);
        texts.append(QString::fromStdString(text.get<std::string>()));
    }
    return texts;
}

// No coercion: 0, 1, "true" and null are all rejected, and only a JSON boolean is taken.
bool requireBool(const Json& map, const std::string& key) {
    const Json& value = JsonRead::required(map, key);
    if (!value.is_boolean()) json_detail::fail(key, "bool", value);
    return value.get<bool>();
}

}  // namespace

Json Indicator::toJson() const {
    Json categoryList = Json::array();
    for (const QString& category : categories) categoryList.push_back(category.toStdString());
    Json j = Json::object();
    j["key"] = key.toStdString();
    j["name"] = name.toStdString();
    j["version"] = version.toStdString();
    j["code"] = code.toStdString();
    j["description"] = description.toStdString();
    j["author"] = author.toStdString();
    j["categories"] = std::move(categoryList);
    j["needOwnSpace"] = needOwnSpace;
    return j;
}

// A non-object fails before anything is built. After that the fields are read in turn and the
// first missing or mistyped one raises, so a partly filled indicator is never returned. builtIn
// and editable keep their defaults.
std::shared_ptr<Indicator> Indicator::fromJson(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map for an indicator, found ") + map.type_name());
    auto indicator = std::make_shared<Indicator>();
    indicator->key = JsonRead::requireText(map, "key");
    indicator->name = JsonRead::requireText(map, "name");
    indicator->version = JsonRead::requireText(map, "version");
    indicator->code = JsonRead::requireText(map, "code");
    indicator->description = JsonRead::requireText(map, "description");
    indicator->author = JsonRead::requireText(map, "author");
    indicator->categories = requireTexts(map, "categories");
    indicator->needOwnSpace = requireBool(map, "needOwnSpace");
    return indicator;
}

}  // namespace zt
