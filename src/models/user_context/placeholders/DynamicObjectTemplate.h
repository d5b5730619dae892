#pragma once

#include <QString>
#include <memory>

#include "core/json/Json.h"
#include "models/user_context/placeholders/JsonPlaceholder.h"

namespace zt {

// A named set of property values saved for one drawing class: the property object form plus
// "name" and "targetClassName". The properties are kept as read until the drawing tools read
// them.
class DynamicObjectTemplate : public JsonPlaceholder {
public:
    explicit DynamicObjectTemplate(Json json);

    // Raises JsonFieldError when the value is not an object or "name" or "targetClassName" is
    // not text.
    static std::shared_ptr<DynamicObjectTemplate> fromJson(const Json& map);

    QString name() const { return text("name"); }
    void setName(const QString& name) { setText("name", name); }
    QString targetClassName() const { return text("targetClassName"); }
};

using DynamicObjectTemplatePtr = std::shared_ptr<DynamicObjectTemplate>;

}  // namespace zt
