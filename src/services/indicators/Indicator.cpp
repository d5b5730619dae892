#include "services/indicators/Indicator.h"

#include "core/json/JSonSupport.h"
#include "models/common/ModelJson.h"

namespace zt {

namespace {

const Json& required(const Json& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    return *it;
}

QStringList requireTexts(const Json& map, const std::string& key) {
    const Json& list = required(map, key);
    if (!list.is_array()) json_detail::fail(key, "List<String>", list);
    QStringList texts;
    for (const Json& text : list) {
        if (!text.is_string()) json_detail::fail(key, "String", text);
        texts.append(QString::fromStdString(text.get<std::string>()));
    }
    return texts;
}

bool requireBool(const Json& map, const std::string& key) {
    const Json& value = required(map, key);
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

std::shared_ptr<Indicator> Indicator::fromJson(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map for an indicator, found ") + map.type_name());
    auto indicator = std::make_shared<Indicator>();
    indicator->key = ModelJson::requireText(map, "key");
    indicator->name = ModelJson::requireText(map, "name");
    indicator->version = ModelJson::requireText(map, "version");
    indicator->code = ModelJson::requireText(map, "code");
    indicator->description = ModelJson::requireText(map, "description");
    indicator->author = ModelJson::requireText(map, "author");
    indicator->categories = requireTexts(map, "categories");
    indicator->needOwnSpace = requireBool(map, "needOwnSpace");
    return indicator;
}

}  // namespace zt
