/*
 * Paints the Fibonacci channel and gives the tool its edition panel. The painter needs at least
 * two points: with exactly two it draws only the base trend from point 0 to point 1. With three it
 * walks the levels in order, filling the band between the previous level line and this one,
 * drawing the level line as a copy of the base and placing its label. It then draws both trend
 * segments over the fills.
 */
#include "addin_default/commands/DrawingCommandFibonacciChannel.h"

#include "addin_default/panels/FibonacciEditionPanel.h"

namespace zt {

using namespace ToolSupport;

// Builds the factory for the channel's own edition panel, bound to this drawing.
std::shared_ptr<EditionPanelFactory> DrawingCommandFibonacciChannel::getCustomEditionPanel() {
    return editionPanelFactory<FibonacciChannelEditionPanel>(*this);
}

void DrawingCommandFibonacciChannelPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                                 const SubWindowSnapshot& s) {
    if (command.points.size() < 2) return;
    const FibonacciPaint paint(command);
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (command.points.size() >= 3) {
        const QPointF p2 = toPixels(s, command.points[2]);
        // d is the base vector from point 1 to point 0, and each level line runs from at to at +
        // d, so every line is parallel to the base and as long. Example: p0 = (100, 50) and p1 =
        // (200, 80) give d = (-100, -30).
        const QPointF d = p0 - p1;
        const bool right = paint.textStyle->alignH == TextHAlignValue::right;
        // The first band starts on the base line itself, so a level of 0 gives a band of no area.
        QPointF previous = p1;
        for (const LevelSlots::Level& level : paint.levels) {
            // Example: level 0.5, p1 = (200, 80) and p2 = (260, 180) give at = (230, 130).
            const QPointF at = p1 + level.value * (p2 - p1);
            paint.fillBand(canvas, QPolygonF({previous, previous + d, at + d, at}), level);
            paint.drawLevelLine(canvas, at + d, at, level);
            // The price is read at the line's end on point 1's side; a sloped line has other
            // prices elsewhere.
            const QString text = paint.label(level, s.computePrice(at.y()));
            // Right: beside the end on point 0's side; otherwise beside the end on point 1's side.
            if (right) {
                const QPointF ref = at + d;
                // The box has zero width at x, so the alignment alone decides on which side of x
                // the text goes.
                const double x = ref.x() + (p0.x() > p1.x() ? 100 : -20);
                paint.drawLabel(canvas, text, level, TextHAlignValue::right, x, x, ref.y());
            } else {
                const double x = at.x() + (p0.x() < p1.x() ? 20 : -100);
                paint.drawLabel(canvas, text, level, TextHAlignValue::left, x, x, at.y());
            }
            // The next band starts on this level's line.
            previous = at;
        }
        // The trends come after the loop so they lie over the fills.
        paint.drawTrend(canvas, p0, p1);
        paint.drawTrend(canvas, p1, p2);
        return;
    }
    paint.drawTrend(canvas, p0, p1);
}

}  // namespace zt
