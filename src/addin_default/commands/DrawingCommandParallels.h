#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A parallel channel: points 0 and 1 are the ends of the first line; point 2 has point 1's time
// and the second line's price there, so the second line is the first moved down by
// w = price 1 - price 2. Placed by three presses; six handles: the four ends and the middles of
// the two lines. Properties "Background", "Line", "Middle line" and "Text".
class DrawingCommandParallels final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandParallels";

    DrawingCommandParallels();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

private:
    double width() const { return points[1].price - points[2].price; }
    void updateAnchorPoint();
};

using DrawingCommandParallelsFactory = ToolFactory<DrawingCommandParallels>;

class DrawingCommandParallelsPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandParallels::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
