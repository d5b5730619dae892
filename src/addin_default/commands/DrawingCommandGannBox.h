#pragma once

#include <QPointF>
#include <utility>
#include <vector>

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// The box spanned by two opposite corners, with a grid at 0, 0.25, 0.382, 0.5, 0.618, 0.75
// and 1 of its width and height, its diagonals and the fans from its corners to the middles of
// the far sides. Placed by two presses. Properties "Text style", "Grid Lines", "Opacity" and
// "Display Labels". Its hit test uses the segments of the last paint.
class DrawingCommandGannBox final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandGannBox";
    static const std::vector<double> gridLevels;

    DrawingCommandGannBox();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
    bool isPathSelectedAt(const SubWindowSnapshot& s, double x, double y) override;
    std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() override;

    // Queues a repaint of this drawing on its chart; nothing while it is on none.
    void updateGraph();

    // Every segment painted last, in painting order (not stored).
    std::vector<std::pair<QPointF, QPointF>> segments;
};

using DrawingCommandGannBoxFactory = ToolFactory<DrawingCommandGannBox>;

class DrawingCommandGannBoxPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandGannBox::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
