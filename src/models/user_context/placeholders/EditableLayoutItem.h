#pragma once

#include <memory>

#include "core/json/Json.h"
#include "models/user_context/placeholders/JsonPlaceholder.h"

namespace zt {

// One gadget of the journal's grid ("type", position, sizes, "parameter", "statusAsString"),
// kept as its JSON object until the grid layout reads it.
class EditableLayoutItem : public JsonPlaceholder {
public:
    explicit EditableLayoutItem(Json json) : JsonPlaceholder(std::move(json), "a layout item") {}

    // Raises JsonFieldError when the value is not an object.
    static std::shared_ptr<EditableLayoutItem> fromJson(const Json& map) {
        return std::make_shared<EditableLayoutItem>(map);
    }
};

using EditableLayoutItemPtr = std::shared_ptr<EditableLayoutItem>;

}  // namespace zt
