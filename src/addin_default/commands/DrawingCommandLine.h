#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A trend line between two points, placed by two presses; Shift held at the second point snaps
// the line horizontal or vertical. Properties "Line" (colour, thickness, arrow heads) and "Text".
class DrawingCommandLine : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandLine";

    DrawingCommandLine();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

    // The "Line" and "Text" properties of the line and the path.
    static void addLineProperties(DrawingCommand& command);

private:
    void computeP1For(const SubWindowSnapshot& s, double x, double y);
    void updateAnchorPoint();
};

using DrawingCommandLineFactory = ToolFactory<DrawingCommandLine>;

class DrawingCommandLinePainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandLine::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
