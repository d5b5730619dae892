#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A filled triangle through three corners, placed by three presses, a handle on each corner.
// Properties "Background", "Border" and "Text" (written along the diagonal of its bounds).
class DrawingCommandTriangle final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandTriangle";

    DrawingCommandTriangle();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
};

// A filled quadrilateral through four corners in drawing order, placed by four presses, a handle
// on each corner. Properties "Background", "Line" (its outline) and "Text".
class DrawingCommandQuad final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandQuad";

    DrawingCommandQuad();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
};

using DrawingCommandTriangleFactory = ToolFactory<DrawingCommandTriangle>;
using DrawingCommandQuadFactory = ToolFactory<DrawingCommandQuad>;

// With two points the first side only; with three the filled triangle, outlined even at
// thickness 0 (a hairline), and its text.
class DrawingCommandTrianglePainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandTriangle::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

// The closed polygon of the points so far (a segment, a triangle, the quad), filled and
// outlined even at thickness 0; the text once the four corners exist.
class DrawingCommandQuadPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandQuad::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
