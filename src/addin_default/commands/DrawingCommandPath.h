/*
 * Declares the poly-line tool, its factory and its painter. The painter is paired with the tool by
 * the class-name string that both className and commandClassName return.
 */
#pragma once

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A poly-line: one point per press, ended by a double tap. Its properties are the line's.
class DrawingCommandPath final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandPath";

    DrawingCommandPath();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    // A drag moves the point being placed the same way hover does.
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onDoubleTapDown(const SubWindowSnapshot& s, double x, double y) override;
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;

private:
    // Delegates to placeAnchors after each point change.
    void updateAnchorPoint();
};

using DrawingCommandPathFactory = ToolFactory<DrawingCommandPath>;

class DrawingCommandPathPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandPath::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
