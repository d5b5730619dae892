#pragma once

#include <QPointF>
#include <array>
#include <vector>

#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// A fan of nine rays from point 0 whose slopes are 8, 4, 3, 2, 1, 1/2, 1/3, 1/4 and 1/8 times
// the slope from point 0 to point 1 (slots "1/8" to "8/1"), placed by two presses.
// Properties "Text style", "Line", "Opacity", "Display ratios", "Levels format", then
// IsActive<i> and Color<i> slot by slot. Its hit test uses the rays of the last paint.
class DrawingCommandGannFan final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandGannFan";
    static constexpr int slotCount = 9;
    // Slot labels, steepest ray first, and the slopes relative to that of the base.
    static const std::array<const char*, slotCount> slotLabels;
    static const std::array<double, slotCount> slopeFactors;

    DrawingCommandGannFan();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
    bool isPathSelectedAt(const SubWindowSnapshot& s, double x, double y) override;
    std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() override;

    // Queues a repaint of this drawing on its chart; nothing while it is on none.
    void updateGraph();

    // The far ends of the rays painted last, active slots only, in slot order (not stored).
    std::vector<QPointF> rayEnds;
};

using DrawingCommandGannFanFactory = ToolFactory<DrawingCommandGannFan>;

class DrawingCommandGannFanPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandGannFan::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
