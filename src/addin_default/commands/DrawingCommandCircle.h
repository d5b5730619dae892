#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A circle centred on point 0 through point 1, placed by two presses; its radius is measured in
// pixels at each paint, so it stays a circle at any scale. Dragging the centre moves the whole
// circle; dragging point 1 changes the radius. Properties "Background", "Border" and "Text".
class DrawingCommandCircle final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandCircle";

    DrawingCommandCircle();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

private:
    void updateAnchorPoint();
};

using DrawingCommandCircleFactory = ToolFactory<DrawingCommandCircle>;

class DrawingCommandCirclePainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandCircle::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
