#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/json/Json.h"

namespace zt {

// One item of an editable grid, in cells. Items are told apart by identity (the same object);
// moves and resizes change them in place.
class EditableLayoutItem {
public:
    // The host's reading of a stored parameter text: none for "null", otherwise the parameter
    // kept as its text form. Raising or giving none leaves the item without a parameter.
    using ParameterBuilder = std::function<std::optional<QString>(const QString&)>;

    // Stored positions are clamped to this many cells either way, sizes and limits to 1..maxCells,
    // so that pixel arithmetic stays within int.
    static constexpr int positionLimit = 10000;
    static constexpr int maxCells = 1000;

    QString type;
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    int minWidth = 1;
    int minHeight = 1;
    std::optional<int> maxWidth;
    std::optional<int> maxHeight;
    // The host's parameter in its stored text form ("AnalysisMetrics.winRate"); none is "null".
    std::optional<QString> parameter;
    // The item's own settings, kept untouched by the grid.
    QString statusAsString;

    int right() const { return x + width; }
    int bottom() const { return y + height; }

    // "type", "x", "y", "width", "height", "minWidth", "minHeight", "maxWidth", "maxHeight",
    // "parameter", "statusAsString", in this order.
    Json toJson() const;

    // Reads the keys in the order toJson writes them and stops at the first one that is absent or
    // of another kind (1.0 is not an integer): that field and those after keep their defaults.
    // "parameter" is read on its own through the builder. Raises JsonFieldError when the value
    // is not an object.
    static std::shared_ptr<EditableLayoutItem> fromJson(const Json& map, const ParameterBuilder& parameterBuilder);
};

using EditableLayoutItemPtr = std::shared_ptr<EditableLayoutItem>;

}  // namespace zt
