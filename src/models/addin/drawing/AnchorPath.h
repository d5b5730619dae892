#pragma once

#include <QPointF>
#include <limits>
#include <memory>
#include <vector>

#include "core/json/Json.h"
#include "models/addin/drawing/DrawingEnums.h"
#include "models/addin/drawing/DrawingPoint.h"

namespace zt {

class ChartingSnapshot;
class DrawingCommand;
class SubWindowSnapshot;

// The draggable handles of a drawing. It gives the drawing its hit test and its generic
// editing: a press near a handle grabs it, a drag moves the grabbed handles through the
// drawing's own rule, or the whole drawing when none is grabbed.
//
// JSON: {"type": name, "points": [anchor point, ...]}; the status and the last position are not
// stored.
class AnchorPath {
public:
    // Pixels within which a press grabs a handle or hits the outline.
    static constexpr double tolerance = 4;

    explicit AnchorPath(DrawingCommand& command) : command_(&command) {}
    AnchorPath(const AnchorPath&) = delete;
    AnchorPath& operator=(const AnchorPath&) = delete;

    std::vector<AnchorPointPtr> points;  // in the order the tool built them
    AnchorPathType type = AnchorPathType::linear;
    AnchorPathStatus status = AnchorPathStatus::none;
    double lastX = std::numeric_limits<double>::infinity();  // pointer at the last press or drag step
    double lastY = std::numeric_limits<double>::infinity();

    // The drawing whose operations the path calls.
    DrawingCommand& command() const { return *command_; }

    // Appends a handle at the time and price (status none).
    AnchorPointPtr addPoint(qint64 time, double price, AnchorPointType pointType = AnchorPointType::none);

    // Whether (x, y) lies on the drawing, by the path's type:
    // point: within 4 px (exclusive) of a handle; linear: within 4 px of a segment between
    // consecutive handles, the closing segment included; circle: within 4 px of the circle
    // centred on the first handle through the second, or of its centre; custom: the drawing's
    // isPathSelectedAt.
    bool pointNearPath(const SubWindowSnapshot& subWindow, double x, double y) const;

    // A press, while selection is enabled: selects the path when it is hit (and sets the mouse
    // mode drag_path), otherwise clears its status; then, unless the drawing is locked or hidden,
    // grabs the handles within 4 px, releases the others and moves each grabbed one.
    void onPanDown(ChartingSnapshot& chart, const SubWindowSnapshot& subWindow, double x, double y);
    // A drag: moves the grabbed handles, or, when none is grabbed and the path is selected,
    // translates every handle and drawing point by the pointer's movement since the last step
    // (locked and hidden drawings too).
    void onPanUpdate(const SubWindowSnapshot& subWindow, double x, double y);

    Json toJson() const;
    // The type by name (linear when absent or unknown, logged); the handles through the
    // tolerant list reader: one that does not read is logged and skipped. Raises
    // JsonFieldError when the map is not an object or "points" is not a list.
    static std::unique_ptr<AnchorPath> fromJson(const Json& map, DrawingCommand& command);

private:
    void translate(const SubWindowSnapshot& subWindow, double dx, double dy);

    DrawingCommand* command_;
};

}  // namespace zt
