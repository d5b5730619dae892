/*
 * Paints the Fibonacci extension and gives the tool its edition panel. The base trend is drawn
 * once two points exist. With a third point, the levels are horizontal lines between the times of
 * points 1 and 2. Each level gets its band and its label, and the trend from point 1 to point 2 is
 * drawn last.
 */
#include "addin_default/commands/DrawingCommandFibonacciExtension.h"

#include "addin_default/panels/FibonacciEditionPanel.h"

namespace zt {

using namespace ToolSupport;

std::shared_ptr<EditionPanelFactory> DrawingCommandFibonacciExtension::getCustomEditionPanel() {
    return editionPanelFactory<FibonacciExtensionEditionPanel>(*this);
}

void DrawingCommandFibonacciExtensionPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                                   const SubWindowSnapshot& s) {
    if (command.points.size() < 2) return;
    const FibonacciPaint paint(command);
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // This is drawn before the three-point check, so a drawing still being placed shows its base.
    paint.drawTrend(canvas, p0, p1);
    if (command.points.size() < 3) return;
    const QPointF p2 = toPixels(s, command.points[2]);
    double previous = p2.y();
    for (const LevelSlots::Level& level : paint.levels) {
        // Example: p0.y = 300, p1.y = 200 and p2.y = 250 at level 0.618 give y = 250 + (-100 ×
        // 0.618) = 188.2.
        const double y = p2.y() + (p1.y() - p0.y()) * level.value;
        // The first band starts at point 2's height, so a level of 0 fills nothing.
        paint.fillBand(canvas, QPolygonF(QRectF(QPointF(p1.x(), previous), QPointF(p2.x(), y))), level);
        paint.drawLevelLine(canvas, {p1.x(), y}, {p2.x(), y}, level);
        // Labels always sit right of point 2, left-aligned in a box 50 px wide, whatever the text
        // style's alignment.
        paint.drawLabel(canvas, paint.label(level, s.computePrice(y)), level, TextHAlignValue::left, p2.x() + 10,
                        p2.x() + 60, y);
        previous = y;
    }
    paint.drawTrend(canvas, p1, p2);
}

}  // namespace zt
