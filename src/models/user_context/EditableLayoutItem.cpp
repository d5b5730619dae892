/*
 * Writes a grid item as JSON and reads it back with one reader per kind of key. The readers run in
 * a short-circuit chain, so the first absent or wrongly typed key leaves that field and every
 * later one at its default. Numbers out of range are clamped and logged rather than rejected. The
 * parameter is read apart from the chain through the host's builder, and its errors are logged.
 */
#include "models/user_context/EditableLayoutItem.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/json/JsonSerializers.h"
#include "core/log/LogService.h"

namespace zt {

namespace {

// Reads the value into the field when it has the expected kind; false stops the reading.
bool readItemText(const Json& map, const char* key, QString& field) {
    auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return false;
    field = QString::fromStdString(it->get<std::string>());
    return true;
}

// A stored number is clamped into [low, high]; a clamp is logged.
int clampLayoutCells(const char* key, std::int64_t value, int low, int high) {
    // Values in range return without logging; e.g. a width of 5000 with high 1000 becomes 1000 and
    // logs one error.
    if (value >= low && value <= high) return static_cast<int>(value);
    const int clamped = static_cast<int>(std::clamp<std::int64_t>(value, low, high));
    LogService::error(QStringLiteral("A grid item's \"%1\" of %2 is out of range; %3 is used instead")
                          .arg(QString::fromLatin1(key))
                          .arg(value)
                          .arg(clamped));
    return clamped;
}

bool readItemCells(const Json& map, const char* key, int& field, int low, int high) {
    auto it = map.find(key);
    // Only JSON integers pass; a stored 1.0 is a float and stops the chain.
    if (it == map.end() || !it->is_number_integer()) return false;
    // Unsigned values above INT64_MAX are capped before the conversion, so they cannot wrap to
    // negative and clamp to the low end instead of the high one.
    const std::int64_t value = it->is_number_unsigned()
                                   ? static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX))
                                   : it->get<std::int64_t>();
    field = clampLayoutCells(key, value, low, high);
    return true;
}

// Integer, null or absent (none); anything else stops the reading.
bool readItemLimit(const Json& map, const char* key, std::optional<int>& field) {
    auto it = map.find(key);
    // Null or absence means no limit and lets the chain continue; the field keeps its current
    // value.
    if (it == map.end() || it->is_null()) return true;
    int value = 0;
    // Limits share the size range 1..maxCells; a present value that is not an integer stops the
    // chain.
    if (!readItemCells(map, key, value, 1, EditableLayoutItem::maxCells)) return false;
    field = value;
    return true;
}

// No limit is written as JSON null, which readItemLimit reads back as none.
Json layoutLimitJson(const std::optional<int>& limit) { return limit ? Json(*limit) : Json(nullptr); }

}  // namespace

Json EditableLayoutItem::toJson() const {
    Json j = Json::object();
    j["type"] = type.toStdString();
    j["x"] = x;
    j["y"] = y;
    j["width"] = width;
    j["height"] = height;
    j["minWidth"] = minWidth;
    j["minHeight"] = minHeight;
    j["maxWidth"] = layoutLimitJson(maxWidth);
    j["maxHeight"] = layoutLimitJson(maxHeight);
    // A missing parameter is written as the text "null", not JSON null, so on reading it still
    // reaches the builder as a string.
    j["parameter"] = parameter ? parameter->toStdString() : std::string("null");
    j["statusAsString"] = statusAsString.toStdString();
    return j;
}

std::shared_ptr<EditableLayoutItem> EditableLayoutItem::fromJson(const Json& map,
                                                                 const ParameterBuilder& parameterBuilder) {
    if (!map.is_object())
        throw JsonFieldError("type '" + std::string(map.type_name()) + "' is not a subtype of type 'Map' (a layout item)");
    auto item = std::make_shared<EditableLayoutItem>();
    constexpr int p = positionLimit;
    constexpr int m = maxCells;
    // Each step reads one key; the first that fails ends the reading.
    [[maybe_unused]] const bool complete =
        readItemText(map, "type", item->type) && readItemCells(map, "x", item->x, -p, p) &&
        readItemCells(map, "y", item->y, -p, p) && readItemCells(map, "width", item->width, 1, m) &&
        readItemCells(map, "height", item->height, 1, m) && readItemCells(map, "minWidth", item->minWidth, 1, m) &&
        readItemCells(map, "minHeight", item->minHeight, 1, m) && readItemLimit(map, "maxWidth", item->maxWidth) &&
        readItemLimit(map, "maxHeight", item->maxHeight) && readItemText(map, "statusAsString", item->statusAsString);

    auto parameter = map.find("parameter");
    // With no builder, or a value that is not a string, the parameter stays unset and nothing is
    // logged.
    if (parameter != map.end() && parameter->is_string() && parameterBuilder) {
        try {
            item->parameter = parameterBuilder(QString::fromStdString(parameter->get<std::string>()));
        } catch (const std::exception& error) {
            LogService::error(error, QStringLiteral("A grid item's parameter could not be read"));
        }
    }
    return item;
}

}  // namespace zt
