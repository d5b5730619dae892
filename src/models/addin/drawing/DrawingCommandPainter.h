#pragma once

#include <QColor>
#include <QString>
#include <memory>

class QPainter;

namespace zt {

class ChartingSnapshot;
class DrawingCommand;
class SubWindowSnapshot;

// The painter of one drawing class, supplied by an add-in; the engine finds it by the class
// name of the drawing. Painters paint in the sub-window's local pixels and keep no state of
// the drawings they paint.
class DrawingCommandPainter {
public:
    // Handles of a selected drawing, and of a hovered one in the dark and the light theme.
    static const QColor selectedAnchorColor;
    static const QColor hoverAnchorColorDark;
    static const QColor hoverAnchorColorLight;

    virtual ~DrawingCommandPainter() = default;

    // The className of the drawings it paints.
    virtual QString commandClassName() const = 0;
    virtual void draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                      const SubWindowSnapshot& subWindow) = 0;
    // Over the whole chart area; nothing by default.
    virtual void drawGlobal(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart);

    // The handles while the drawing is hovered or selected: 1-pixel outlines, an 8 × 8 square
    // with rounded corners (radius 2) for a free handle, a circle of radius 4 for a handle
    // moved along one axis.
    void drawAnchors(const DrawingCommand& command, QPainter& canvas, const SubWindowSnapshot& subWindow) const;
};

using DrawingCommandPainterPtr = std::shared_ptr<DrawingCommandPainter>;

}  // namespace zt
