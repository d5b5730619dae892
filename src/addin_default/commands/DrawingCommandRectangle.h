#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A box between two opposite corners, placed by two presses, with eight handles clockwise from
// point 0: the corners and the middles of the edges (those move one edge only). Properties
// "Background", "Border" and "Text".
class DrawingCommandRectangle final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandRectangle";

    DrawingCommandRectangle();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

    // "Background", the outline under the given name and "Text", the shapes' properties.
    static void addShapeProperties(DrawingCommand& command, const QString& backgroundDescription,
                                   const QString& outlineName, const QString& outlineDescription);

private:
    void updateAnchorPoint();
};

using DrawingCommandRectangleFactory = ToolFactory<DrawingCommandRectangle>;

class DrawingCommandRectanglePainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandRectangle::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
