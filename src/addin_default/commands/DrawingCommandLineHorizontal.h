#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A line across the whole sub-window at one price (horizontal) or at one time (vertical),
// placed by one press. Its handle slides along the line under the mouse; it is hit anywhere
// within 4 pixels of the line. Properties "Line" (colour, thickness) and "Text".
class DrawingCommandLineHorizontal : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandLineHorizontal";

    DrawingCommandLineHorizontal();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
    bool isPathSelectedAt(const SubWindowSnapshot& s, double x, double y) override;

protected:
    void updateAnchorPoint();
};

class DrawingCommandLineVertical final : public DrawingCommandLineHorizontal {
public:
    static constexpr const char* name = "DrawingCommandLineVertical";

    QString className() const override { return QString::fromLatin1(name); }
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    bool isPathSelectedAt(const SubWindowSnapshot& s, double x, double y) override;
};

using DrawingCommandLineHorizontalFactory = ToolFactory<DrawingCommandLineHorizontal>;
using DrawingCommandLineVerticalFactory = ToolFactory<DrawingCommandLineVertical>;

class DrawingCommandLineHorizontalPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandLineHorizontal::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

class DrawingCommandLineVerticalPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandLineVertical::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
