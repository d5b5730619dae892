/*
 * Keeps a dynamic object's property list and its event sink in step: addProperty and
 * readProperties set the object's sink on each property they add, and setEventSink re-sets it on
 * all present ones. toJson writes only the list, which readProperties replaces as a whole.
 */
#include "models/addin/dynamic/DynamicObject.h"

#include "core/json/JsonRead.h"
#include "core/log/LogService.h"

namespace zt {

PropertyPtr DynamicObject::addProperty(QString name, AbstractValuePtr value, QString group, QString description,
                                       QString subGroup) {
    auto property = std::make_shared<Property>(std::move(name), std::move(value), std::move(group),
                                               std::move(description), std::move(subGroup));
    property->setEventSink(events_);
    properties.push_back(property);
    return property;
}

// A linear scan in list order, so "Color" finds a property named "color", and of two names
// differing only in case the earlier one wins.
PropertyPtr DynamicObject::findProperty(const QString& name) const {
    for (const auto& property : properties)
        if (property->name.compare(name, Qt::CaseInsensitive) == 0) return property;
    return nullptr;
}

void DynamicObject::logWrongKind(const Property& property, const QString& expectedKind) {
    LogService::error(QStringLiteral("The property %1 holds a %2, not a %3")
                          .arg(property.name, property.value()->className(), expectedKind));
}

Json DynamicObject::toJson() const {
    Json list = Json::array();
    for (const auto& property : properties) list.push_back(property->toJson());
    Json j = Json::object();
    j["properties"] = std::move(list);
    return j;
}

void DynamicObject::readProperties(const Json& map) {
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map, found ") + map.type_name());
    auto it = map.find("properties");
    if (it == map.end()) {
        json_detail::reportError(JsonFieldError("Missing key \"properties\""));
        // After reporting, the object is left empty rather than keeping its earlier properties.
        properties.clear();
        return;
    }
    if (!it->is_array()) json_detail::fail("properties", "List", *it);
    properties = JsonRead::readList<PropertyPtr>(*it, &Property::fromJson);
    // Properties made by Property::fromJson come without a sink, hence this pass over all of them.
    for (const auto& property : properties) property->setEventSink(events_);
}

void DynamicObject::setEventSink(RepositoryEventSinkPtr events) {
    events_ = std::move(events);
    for (const auto& property : properties) property->setEventSink(events_);
}

}  // namespace zt
