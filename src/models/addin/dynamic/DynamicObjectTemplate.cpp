/*
 * Makes drawing templates from a drawing or from JSON, writes them back and applies them to other
 * objects. readOrKeep turns a failed read into a template that holds the raw map. toJson and apply
 * both check for that map first, so such a template writes back unchanged and changes nothing.
 */
#include "models/addin/dynamic/DynamicObjectTemplate.h"

#include "core/json/JsonRead.h"
#include "core/log/LogService.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

namespace {

// An empty string passes; only a missing key or a value that is not text fails.
QString requireText(const Json& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    if (!it->is_string()) json_detail::fail(key, "String", *it);
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

DynamicObjectTemplate::DynamicObjectTemplate(QString name, QString targetClassName)
    : name_(std::move(name)), targetClassName_(std::move(targetClassName)) {}

DynamicObjectTemplatePtr DynamicObjectTemplate::fromDynamicObject(const DrawingCommand& drawing, const QString& name) {
    auto result = std::make_shared<DynamicObjectTemplate>(name, drawing.className());
    // The sink is set while the list is still empty, so it reaches only the template itself; each
    // copy carries the sink of the drawing property it came from, through Property::copyWith.
    result->setEventSink(drawing.eventSink());
    for (const auto& property : drawing.properties) result->properties.push_back(property->copyWith());
    return result;
}

DynamicObjectTemplatePtr DynamicObjectTemplate::fromJson(const Json& map, const RepositoryEventSinkPtr& events) {
    auto result = std::make_shared<DynamicObjectTemplate>();
    // Properties are read first, so a "properties" that is not a list raises before the name is
    // looked at; the sink is set last so that it reaches every property that was read.
    result->readProperties(map);
    result->name_ = requireText(map, "name");
    result->targetClassName_ = requireText(map, "targetClassName");
    result->setEventSink(events);
    return result;
}

DynamicObjectTemplatePtr DynamicObjectTemplate::readOrKeep(const Json& map, const RepositoryEventSinkPtr& events) {
    try {
        return fromJson(map, events);
    } catch (const std::exception& error) {
        json_detail::reportError(JsonFieldError(std::string("A drawing template is kept as stored: ") + error.what()));
        auto kept = std::make_shared<DynamicObjectTemplate>();
        kept->stored_ = map;
        return kept;
    }
}

Json DynamicObjectTemplate::toJson() const {
    // A kept template writes back exactly the map it was read from, even if a name or target was
    // set on it later.
    if (stored_) return *stored_;
    Json j = DynamicObject::toJson();
    j["name"] = name_.toStdString();
    j["targetClassName"] = targetClassName_.toStdString();
    return j;
}

void DynamicObjectTemplate::apply(DynamicObject& target) const {
    if (stored_) {
        LogService::error(QStringLiteral("A drawing template that could not be read applies nothing"));
        return;
    }
    for (const auto& property : properties) {
        // An untyped look-up: no fallbacks are consulted, and a template property with no
        // counterpart in the target is skipped without a log.
        PropertyPtr own = target.findProperty(property->name);
        if (!own) continue;
        // Kinds are compared by class name, so a template RGBColorValue does not replace a target
        // RGBAColorValue, even though both hold a colour.
        if (own->value()->className() != property->value()->className()) {
            LogService::error(QStringLiteral("The template value of %1 is a %2, not a %3")
                                  .arg(property->name, property->value()->className(), own->value()->className()));
            continue;
        }
        // Each target gets its own copy, so later edits to the drawing do not reach the template
        // or the other drawings it was applied to.
        own->setValue(property->value()->copyWith());
    }
    // One event covers the whole apply and goes through the first property's sink; it is posted
    // even when nothing matched, and not at all when the target has no properties.
    if (!target.properties.empty()) target.properties.front()->notifyPropertyChanged();
}

}  // namespace zt
