/*
 * Hit-tests, drags and serializes a drawing's anchor path. Points are stored as time and price and
 * are mapped to sub-window pixels at each test. Point, linear and circle paths are tested here,
 * while custom paths are delegated to the owning command. onPanDown selects the path, grabs
 * handles within tolerance and records the press position. onPanUpdate then moves the grabbed
 * handles through the command; if no handle is grabbed and the path is selected, it translates the
 * whole path by the pixel change since the last event.
 */
#include "models/addin/drawing/AnchorPath.h"

#include <algorithm>
#include <cmath>

#include "core/json/JsonRead.h"
#include "core/math/MathHelper.h"
#include "models/addin/ChartingSnapshot.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

namespace {

QPointF pixels(const AnchorPoint& point, const SubWindowSnapshot& subWindow) {
    return {subWindow.computeX(point.time), subWindow.computeY(point.price)};
}

double distanceTo(const QPointF& point, double x, double y) { return MathHelper::distance(point.x(), point.y(), x, y); }

// b is pixels[i % n], so the last segment joins the last point back to the first and the path is
// tested as closed. The box check, widened by the tolerance, limits the distance to the infinite
// line to the segment's neighbourhood. Example: with points (0,0) and (100,0), the pointer (50,3)
// is 3 pixels from the segment and matches when 3 is within the tolerance; the pointer (300,0)
// lies on the line but outside the box, so it does not match.
bool nearLinearPath(const std::vector<QPointF>& pixels, double x, double y) {
    const size_t n = pixels.size();
    if (n < 2) return false;
    const double t = AnchorPath::tolerance;
    double smallest = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i <= n; ++i) {
        const QPointF& a = pixels[i - 1];
        const QPointF& b = pixels[i % n];
        const double r = MathHelper::distancePointLine(x, y, a.x(), a.y(), b.x(), b.y());
        const bool within = x >= std::min(a.x(), b.x()) - t && x <= std::max(a.x(), b.x()) + t &&
                            y >= std::min(a.y(), b.y()) - t && y <= std::max(a.y(), b.y()) + t;
        if (r <= t && within) smallest = std::min(smallest, r);
    }
    return smallest < t;
}

// Example: the centre is (0,0) and the second point is (30,40), so the radius is 50. The pointer
// (0,52) is at distance 52, 2 pixels off the circle, and matches when 2 is within the tolerance. A
// pointer near the centre also matches.
bool nearCircle(const std::vector<QPointF>& pixels, double x, double y) {
    if (pixels.size() < 2) return false;
    const QPointF& centre = pixels[0];
    const double radius = distanceTo(centre, pixels[1].x(), pixels[1].y());
    const double c = distanceTo(centre, x, y);
    return std::fabs(c - radius) <= AnchorPath::tolerance || c <= AnchorPath::tolerance;
}

// The time and price of a point moved by (dx, dy) pixels; a coordinate that the move would
// make non-finite (a sub-window without a mapping) is kept.
void movePoint(qint64& time, double& price, const SubWindowSnapshot& s, double dx, double dy) {
    const double left = static_cast<double>(s.leftTime());
    const double ratio = s.pixelToTimeRatio();
    // The time goes to x, moves by dx, and comes back to a time. Example: with left 1000, ratio
    // 10, time 1500 and dx 5, x goes from 50 to 55 and the time becomes 1550.
    if (auto moved = truncatedTime(left + ((static_cast<double>(time) - left) / ratio + dx) * ratio)) time = *moved;
    // y = height - (price - low) / pricePerPixel is moved by dy and mapped back to a price. A
    // pricePerPixel of 0 makes the result non-finite, and then the price is kept.
    const double movedPrice = (s.height - (s.height - (price - s.low) / s.pricePerPixel + dy)) * s.pricePerPixel + s.low;
    if (std::isfinite(movedPrice)) price = movedPrice;
}

}  // namespace

// The returned pointer is the same object that was appended, so the caller can change the stored
// point through it.
AnchorPointPtr AnchorPath::addPoint(qint64 time, double price, AnchorPointType pointType) {
    auto point = std::make_shared<AnchorPoint>();
    point->time = time;
    point->price = price;
    point->type = pointType;
    points.push_back(point);
    return point;
}

bool AnchorPath::pointNearPath(const SubWindowSnapshot& subWindow, double x, double y) const {
    // A custom path leaves hit-testing entirely to its command.
    if (type == AnchorPathType::custom) return command_->isPathSelectedAt(subWindow, x, y);
    std::vector<QPointF> at;
    at.reserve(points.size());
    for (const auto& point : points) at.push_back(pixels(*point, subWindow));
    switch (type) {
    case AnchorPathType::point:
        // A point path matches when any point is strictly closer than the tolerance.
        return std::any_of(at.begin(), at.end(), [&](const QPointF& p) { return distanceTo(p, x, y) < tolerance; });
    case AnchorPathType::linear:
        return nearLinearPath(at, x, y);
    case AnchorPathType::circle:
        return nearCircle(at, x, y);
    case AnchorPathType::custom:
        break;
    }
    return false;
}

void AnchorPath::onPanDown(ChartingSnapshot& chart, const SubWindowSnapshot& subWindow, double x, double y) {
    // With selection disabled, the press changes nothing: the path status, the handles and the
    // mouse mode keep their previous values.
    if (!chart.selectionEnabled) return;
    if (pointNearPath(subWindow, x, y)) {
        status = AnchorPathStatus::selected;
        lastX = x;
        lastY = y;
        // drag_path tells the chart the press moves drawings. lastX and lastY are the base for the
        // deltas in onPanUpdate.
        chart.mouseMode = DrawingSystemLayerMouseMode::drag_path;
    } else {
        status = AnchorPathStatus::none;
    }
    // A locked or hidden drawing can still be selected, but its handles are not grabbed or moved.
    if (command_->isLocked() || !command_->isVisible()) return;
    // The drawing may rebuild its handles while one is moved: walk the handles as they were.
    const auto handles = points;
    for (const auto& point : handles) {
        const double d = distanceTo(pixels(*point, subWindow), x, y);
        // A grabbed handle that the press is no longer near is released.
        if (point->status == AnchorPointStatus::none && d <= tolerance) point->status = AnchorPointStatus::grabbed;
        else if (point->status == AnchorPointStatus::grabbed && d > tolerance) point->status = AnchorPointStatus::none;
        // A grabbed handle is moved to the press position at once, not only at the next update.
        if (point->status == AnchorPointStatus::grabbed) command_->onAnchorPointMoved(subWindow, *point, x, y);
    }
}

// Needs an earlier onPanDown to have set the handle statuses and lastX and lastY.
void AnchorPath::onPanUpdate(const SubWindowSnapshot& subWindow, double x, double y) {
    bool grabbed = false;
    const auto handles = points;
    for (const auto& point : handles) {
        if (point->status != AnchorPointStatus::grabbed) continue;
        grabbed = true;
        command_->onAnchorPointMoved(subWindow, *point, x, y);
    }
    // Grabbed handles take priority: the whole path moves only when no handle is grabbed and the
    // path is selected.
    if (grabbed || status != AnchorPathStatus::selected) return;
    translate(subWindow, x - lastX, y - lastY);
    lastX = x;
    lastY = y;
    command_->onAnchorPointsMoved();
}

// Both the anchor points and the command's own points get the same pixel offset, so they stay in
// step.
void AnchorPath::translate(const SubWindowSnapshot& subWindow, double dx, double dy) {
    for (const auto& point : points) movePoint(point->time, point->price, subWindow, dx, dy);
    for (auto& point : command_->points) movePoint(point.time, point.price, subWindow, dx, dy);
}

// The type is written by its enum name and the points are written in path order.
Json AnchorPath::toJson() const {
    Json list = Json::array();
    for (const auto& point : points) list.push_back(point->toJson());
    Json j = Json::object();
    j["type"] = enumName(type);
    j["points"] = std::move(list);
    return j;
}

// Input that is not an object throws. A missing or non-list "points" is passed to the JSON error
// helpers, and the path then has no points. A missing "type" gives linear.
std::unique_ptr<AnchorPath> AnchorPath::fromJson(const Json& map, DrawingCommand& command) {
    if (!map.is_object()) throw JsonFieldError(std::string("Expected a map for the anchor path, found ") + map.type_name());
    auto path = std::make_unique<AnchorPath>(command);
    const auto list = map.find("points");
    if (list == map.end()) json_detail::reportError(JsonFieldError("Missing key \"points\" of the anchor path"));
    else if (!list->is_array()) json_detail::fail("points", "List", *list);
    else path->points = JsonRead::readList<AnchorPointPtr>(*list, &AnchorPoint::fromJson);
    path->type = map.contains("type") ? JSonSupport(map).fromEnum("type", AnchorPathType::linear) : AnchorPathType::linear;
    return path;
}

}  // namespace zt
