#pragma once

#include "addin_default/commands/DrawingCommandText.h"

namespace zt {

// A 100 × 30 box above and right of its one point, showing the point's price, joined to it by
// a line. Properties "Line", "Text style" and "Background".
class DrawingCommandPriceCallout final : public DrawingCommandPointAnnotation {
public:
    static constexpr const char* name = "DrawingCommandPriceCallout";

    DrawingCommandPriceCallout();
    QString className() const override { return QString::fromLatin1(name); }
};

// A text box at point 1 joined by a line to the spot it points at, point 0; placed by two
// presses. Properties "Line", "Text" and "Background".
class DrawingCommandTextCallout final : public DrawingCommand {
public:
    static constexpr const char* name = "DrawingCommandTextCallout";

    DrawingCommandTextCallout();
    QString className() const override { return QString::fromLatin1(name); }

    void onPanDown(const SubWindowSnapshot& s, double x, double y) override;
    void onHover(const SubWindowSnapshot& s, double x, double y) override;
    void onPanUpdate(const SubWindowSnapshot& s, double x, double y) override { onHover(s, x, y); }
    void onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) override;
};

using DrawingCommandPriceCalloutFactory = ToolFactory<DrawingCommandPriceCallout>;
using DrawingCommandTextCalloutFactory = ToolFactory<DrawingCommandTextCallout>;

class DrawingCommandPriceCalloutPainter final : public DrawingCommandPainter {
public:
    // The box's size and the offset of its centre from the point.
    static constexpr double boxWidth = 100, boxHeight = 30, offsetX = 80, offsetY = -50;

    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandPriceCallout::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

class DrawingCommandTextCalloutPainter final : public DrawingCommandPainter {
public:
    static constexpr double pointerWidth = 2;

    QString commandClassName() const override { return QString::fromLatin1(DrawingCommandTextCallout::name); }
    void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart, const SubWindowSnapshot& s) override;
};

}  // namespace zt
