#pragma once

#include <QPainterPath>

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A filled block arrow from its tail (point 0) to its tip (point 1), placed by two presses.
// Properties "Arrow" (outline) and "Background" (fill).
class DrawingCommandArrowMark final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandArrowMark";

    DrawingCommandArrowMark();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    // A drag between the two presses does not move the tip: no drag handler.
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
};

using DrawingCommandArrowMarkFactory = ToolFactory<DrawingCommandArrowMark>;

// The arrow's proportions follow its length L: a shaft tapering from a rounded 4-pixel tail to
// min(0.15 L, 20) at the head, a head min(0.4 L, 40) long and min(0.5 L, 40) wide.
class DrawingCommandArrowMarkPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandArrowMark::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;

    // The outline of an arrow of length L from the origin along the x axis.
    static QPainterPath outline(double length);
};

}  // namespace zt
