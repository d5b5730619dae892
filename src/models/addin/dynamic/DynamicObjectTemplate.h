#pragma once

#include <QString>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>  // holds a JSON value by value

#include "core/json/Json.h"
#include "models/addin/dynamic/DynamicObject.h"

namespace zt {

class DrawingCommand;

class DynamicObjectTemplate;
using DynamicObjectTemplatePtr = std::shared_ptr<DynamicObjectTemplate>;

// A named set of property values saved from one drawing and applied to other drawings of the
// same tool. Within one tool, names are unique ignoring case.
//
// JSON, keys in this order: "properties", "name", "targetClassName". A template this build
// cannot read is kept as stored (isReadable false): it is written back unchanged, has no name
// and no target, and applies nothing.
class DynamicObjectTemplate : public DynamicObject {
public:
    DynamicObjectTemplate(QString name = {}, QString targetClassName = {});

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // The className of the tool it belongs to ("DrawingCommandRectangle" ...).
    const QString& targetClassName() const { return targetClassName_; }
    void setTargetClassName(const QString& className) { targetClassName_ = className; }

    bool isReadable() const { return !stored_; }

    // A template of the drawing's class holding copies of its properties, in its order.
    static DynamicObjectTemplatePtr fromDynamicObject(const DrawingCommand& drawing, const QString& name);
    // Reads the properties (one that does not read is logged and skipped), then "name" and
    // "targetClassName", both required texts; raises JsonFieldError otherwise.
    static DynamicObjectTemplatePtr fromJson(const Json& map, const RepositoryEventSinkPtr& events = {});
    // fromJson, never raising: a template that does not read is logged and kept as stored.
    static DynamicObjectTemplatePtr readOrKeep(const Json& map, const RepositoryEventSinkPtr& events = {});
    Json toJson() const override;

    // Gives each property of the target that has a template property of the same name
    // (ignoring case) its own copy of the template's value; a template property of another
    // kind is skipped (logged). Then one propertyChanged through the target's first property.
    void apply(DynamicObject& target) const;

private:
    QString name_;
    QString targetClassName_;
    std::optional<Json> stored_;  // what was stored, for a template that did not read
};

}  // namespace zt
