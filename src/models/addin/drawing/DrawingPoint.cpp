/*
 * Converts drawing points and handles to and from JSON objects. Both use the same time and price
 * readers, and a handle also stores its status and type by enum name. A missing or ill-typed field
 * raises JsonFieldError, so a caller reading a list can drop just that entry.
 */
#include "models/addin/drawing/DrawingPoint.h"

#include <cmath>

#include "core/json/JsonRead.h"

namespace zt {

namespace {

const Json& required(const Json& map, const std::string& key) {
    // Checking the map here means each field reader rejects a non-object before it looks up its
    // key.
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map for a point, found ") + map.type_name());
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    return *it;
}

qint64 readTime(const Json& map) {
    const Json& v = required(map, "time");
    // Only a JSON integer is accepted: 1.5 or "1" fails.
    if (!v.is_number_integer()) json_detail::fail("time", "int", v);
    return v.get<qint64>();
}

// Non-finite prices have no JSON form: they are written null and read back unset.
double readPrice(const Json& map) {
    const Json& v = required(map, "price");
    if (v.is_null()) return std::numeric_limits<double>::infinity();
    // Any number is accepted, so an integer 100 reads as the price 100.0.
    if (!v.is_number()) json_detail::fail("price", "double", v);
    return v.get<double>();
}

Json priceJson(double price) { return std::isfinite(price) ? Json(price) : Json(nullptr); }

template <typename E>
E readName(const Json& map, const std::string& key) {
    const Json& v = required(map, key);
    // A value that is not a string and a string that does not parse both raise the same error.
    auto member = v.is_string() ? enumInfoOf<E>().parse(v.get<std::string>()) : std::nullopt;
    if (!member)
        throw JsonFieldError("Invalid argument(s): " + v.dump() + " is not a value of " + enumInfoOf<E>().typeName());
    return *member;
}

}  // namespace

Json DrawingPoint::toJson() const {
    Json j = Json::object();
    j["time"] = time;
    // An unset price (+infinity) is written as null.
    j["price"] = priceJson(price);
    return j;
}

DrawingPoint DrawingPoint::fromJson(const Json& map) {
    DrawingPoint point;
    point.time = readTime(map);
    point.price = readPrice(map);
    return point;
}

Json AnchorPoint::toJson() const {
    Json j = Json::object();
    j["time"] = time;
    j["price"] = priceJson(price);
    // The status is written too, so a grabbed handle reads back as grabbed.
    j["status"] = enumName(status);
    j["type"] = enumName(type);
    return j;
}

std::shared_ptr<AnchorPoint> AnchorPoint::fromJson(const Json& map) {
    // Made shared because anchor paths hold their handles as AnchorPointPtr.
    auto point = std::make_shared<AnchorPoint>();
    point->time = readTime(map);
    point->price = readPrice(map);
    point->status = readName<AnchorPointStatus>(map, "status");
    point->type = readName<AnchorPointType>(map, "type");
    return point;
}

// These hooks let nlohmann convert DrawingPoint directly, for example through Json(value) or
// get<DrawingPoint>().
void to_json(Json& json, const DrawingPoint& value) { json = value.toJson(); }

void from_json(const Json& json, DrawingPoint& value) { value = DrawingPoint::fromJson(json); }

}  // namespace zt
