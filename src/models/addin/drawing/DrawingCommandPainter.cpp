/*
 * Holds what every drawing painter shares. drawGlobal paints nothing by default, and drawAnchors
 * draws the handles of a hovered or selected anchor path at their pixel positions in the
 * sub-window, choosing the colour by path status and theme.
 */
#include "models/addin/drawing/DrawingCommandPainter.h"

#include <QPainter>
#include <cmath>

#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/drawing/DrawingCommand.h"

namespace zt {

const QColor DrawingCommandPainter::selectedAnchorColor = QColor(0xF4, 0x43, 0x36);
const QColor DrawingCommandPainter::hoverAnchorColorDark = QColor(Qt::white);
const QColor DrawingCommandPainter::hoverAnchorColorLight = QColor(Qt::black);

void DrawingCommandPainter::drawGlobal(DrawingCommand&, QPainter&, ChartingSnapshot&) {}

void DrawingCommandPainter::drawAnchors(const DrawingCommand& command, QPainter& canvas,
                                        const SubWindowSnapshot& subWindow) const {
    const AnchorPath& path = command.anchorPath();
    // A path that is neither hovered nor selected shows no handles.
    if (path.status == AnchorPathStatus::none) return;
    const QColor color = path.status == AnchorPathStatus::selected
                             ? selectedAnchorColor
                             : (subWindow.darkTheme ? hoverAnchorColorDark : hoverAnchorColorLight);
    // Saving and restoring keeps this pen, brush and antialiasing from leaking into later painting
    // on the same canvas.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(QPen(color, 1));
    canvas.setBrush(Qt::NoBrush);
    for (const auto& point : path.points) {
        const double x = subWindow.computeX(point->time);
        const double y = subWindow.computeY(point->price);
        // A handle whose time or price maps to no finite pixel is skipped.
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        // For a handle at (100, 50), a free handle is the square from (96, 46) to (104, 54); an
        // axis handle is a circle of radius 4 around the same centre.
        if (point->type == AnchorPointType::none) canvas.drawRoundedRect(QRectF(x - 4, y - 4, 8, 8), 2, 2);
        else canvas.drawEllipse(QPointF(x, y), 4, 4);
    }
    canvas.restore();
}

}  // namespace zt
