#pragma once

#include <QtGlobal>
#include <limits>
#include <memory>

#include "core/json/Json.h"
#include "models/addin/drawing/DrawingEnums.h"

namespace zt {

// A defining point of a drawing: an epoch-millisecond time and a price. A new point is unset
// (time -1, price +infinity).
struct DrawingPoint {
    qint64 time = -1;
    double price = std::numeric_limits<double>::infinity();

    DrawingPoint copyWith() const { return *this; }
    bool operator==(const DrawingPoint&) const = default;

    // {"time": integer, "price": real}; an unset price is written null.
    Json toJson() const;
    // Raises JsonFieldError unless "time" is an integer and "price" a number; a null price
    // reads as unset.
    static DrawingPoint fromJson(const Json& map);
};

// A handle of a drawing, built by the tools from the drawing's points.
struct AnchorPoint {
    qint64 time = -1;
    double price = std::numeric_limits<double>::infinity();
    AnchorPointStatus status = AnchorPointStatus::none;
    AnchorPointType type = AnchorPointType::none;

    // {"time", "price", "status" (name), "type" (name)}
    Json toJson() const;
    // Raises JsonFieldError for a missing time or an unknown status or type name.
    static std::shared_ptr<AnchorPoint> fromJson(const Json& map);
};

using AnchorPointPtr = std::shared_ptr<AnchorPoint>;

// JSON form for nlohmann's conversions (Json(value), json.get<DrawingPoint>()): toJson / fromJson.
void to_json(Json& json, const DrawingPoint& value);
void from_json(const Json& json, DrawingPoint& value);

}  // namespace zt
