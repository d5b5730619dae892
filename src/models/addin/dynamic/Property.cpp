/*
 * Builds properties, writes them as JSON, reads them back, copies them and posts their change
 * events. The value is checked against null at construction and on every setValue. fromJson reads
 * and checks each key before it constructs anything, so a failed read raises without producing a
 * property.
 */
#include "models/addin/dynamic/Property.h"

#include <stdexcept>

#include "core/json/JsonRead.h"

namespace zt {

namespace {

QString requirePropertyText(const Json& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    if (!it->is_string()) json_detail::fail(key, "String", *it);
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

Property::Property(QString name, AbstractValuePtr value, QString group, QString description, QString subGroup)
    : name(std::move(name)),
      group(std::move(group)),
      subGroup(std::move(subGroup)),
      description(std::move(description)) {
    // Going through setValue applies the null check to construction as well.
    setValue(std::move(value));
}

void Property::setValue(AbstractValuePtr value) {
    if (!value) throw std::invalid_argument("A property needs a value");
    value_ = std::move(value);
}

Json Property::toJson() const {
    Json j = Json::object();
    j["name"] = name.toStdString();
    j["group"] = group.toStdString();
    j["subGroup"] = subGroup.toStdString();
    // The description is stored as JSON text: a description Help is written as "\"Help\"", which
    // fromJson decodes back to Help.
    j["description"] = JsonText::encode(description.toStdString());
    j["valueClassName"] = value_->className().toStdString();
    j["value"] = value_->toJson();
    return j;
}

PropertyPtr Property::fromJson(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map for a property, found ") + map.type_name());
    const QString valueClassName = requirePropertyText(map, "valueClassName");
    const QString name = requirePropertyText(map, "name");
    auto valueJson = map.find("value");
    if (valueJson == map.end()) throw JsonFieldError("Missing key \"value\"");
    // The value is read before "group", so for a map with an unknown kind and no group, the error
    // names the kind.
    AbstractValuePtr value = AbstractValue::fromJson(valueClassName, *valueJson);
    const QString group = requirePropertyText(map, "group");
    const Json description = JsonText::decode(map, "description");
    // Text that is valid JSON but not a string, such as "5", raises here.
    if (!description.is_string()) json_detail::fail("description", "String", description);
    auto subGroup = map.find("subGroup");
    QString sub;
    // Only an absent key or a null gives ""; any other value that is not text raises.
    if (subGroup != map.end() && !subGroup->is_null()) sub = requirePropertyText(map, "subGroup");
    return std::make_shared<Property>(name, std::move(value), group,
                                      QString::fromStdString(description.get<std::string>()), sub);
}

PropertyPtr Property::copyWith() const {
    // The value is copied through its own copyWith, so editing the copy's value leaves this
    // property's value untouched; the sink is shared.
    auto copy = std::make_shared<Property>(name, value_->copyWith(), group, description);
    copy->events_ = events_;
    return copy;
}

void Property::notifyPropertyChanged() const {
    postRepositoryEvent(events_, RepositoryEvent(RepositoryEventType::propertyChanged));
}

}  // namespace zt
