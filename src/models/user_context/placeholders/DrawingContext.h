#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "models/user_context/placeholders/JsonPlaceholder.h"

namespace zt {

// A drawing on a chart, kept as its JSON object ("className" and its properties) until the
// drawing tools read it. The selection is state of the running chart and is not stored.
class DrawingCommand : public JsonPlaceholder {
public:
    explicit DrawingCommand(Json json) : JsonPlaceholder(std::move(json), "a drawing") {}

    // Raises JsonFieldError when the value is not an object.
    static std::shared_ptr<DrawingCommand> fromJson(const Json& map);

    QString className() const { return text("className"); }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

private:
    bool selected_ = false;
};

using DrawingCommandPtr = std::shared_ptr<DrawingCommand>;

// The drawings of one chart, in drawing order: {"commands": [drawing objects]}.
class DrawingContext {
public:
    std::vector<DrawingCommandPtr> commands;

    // Raises JsonFieldError when the value is not an object. An absent or malformed "commands"
    // reads as empty (logged); a drawing that does not read is logged and skipped.
    static DrawingContext fromJson(const Json& map);
    Json toJson() const;

    // The selected drawings, in list order.
    std::vector<DrawingCommandPtr> findSelection() const;
};

}  // namespace zt
