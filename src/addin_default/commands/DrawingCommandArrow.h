#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// An arrow from its tail (point 0) to its tip (point 1), placed by two presses, with an open
// head of two 10-pixel wings at 30 degrees. Property "Arrow" (colour, thickness).
class DrawingCommandArrow final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandArrow";

    DrawingCommandArrow();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    // A drag between the two presses does not move the head: no drag handler.
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

private:
    void updateAnchorPoint();
};

using DrawingCommandArrowFactory = ToolFactory<DrawingCommandArrow>;

class DrawingCommandArrowPainter final : public DrawingCommandPainter {
public:
    static constexpr double wingLength = 10;

    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandArrow::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
