#pragma once

#include "addin_default/commands/LevelSlots.h"
#include "addin_default/commands/ToolSupport.h"
#include "models/addin/drawing/DrawingCommandPainter.h"

namespace zt {

// Andrew's pitchfork: a median line from point 0 through the midpoint of points 1 and 2, and
// for each active level L two lines parallel to it that start L × half the distance from
// points 1 to 2 either side of that midpoint, with optional bands between them. Three
// presses. Properties "Show Background", "Use One Color", "Median Line", "Opacity", then the
// fifteen level slots (0.5 and 1.0 active).
class DrawingCommandPitchfork final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandPitchfork";

    DrawingCommandPitchfork();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
    std::shared_ptr<EditionPanelFactory> getCustomEditionPanel() override;

    // Queues a repaint of this drawing on its chart; nothing while it is on none.
    void updateGraph();
    LevelSlots& levelSlots() { return levelSlots_; }

private:
    LevelSlots levelSlots_;
};

using DrawingCommandPitchforkFactory = ToolFactory<DrawingCommandPitchfork>;

class DrawingCommandPitchforkPainter final : public DrawingCommandPainter {
public:
    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandPitchfork::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
