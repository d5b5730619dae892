/*
 * A two-point trend line tool and its painter. The constructor seeds one empty point, and each
 * press goes through pressPoint until it reports the last of two. While the second point exists
 * and the tool is in progress, hover and pan move it through computeP1For, which applies the Shift
 * snap. The final press runs the same snap, marks the tool done and persists it. Anchor drags
 * later replace point 0 or 1 with no snapping. The painter draws the segment, both arrow heads and
 * the text along it.
 */
#include "addin_default/commands/DrawingCommandLine.h"

#include <QGuiApplication>
#include <QPainter>
#include <cmath>

#include "addin_default/commands/PressCreation.h"

namespace zt {

using namespace ToolSupport;

DrawingCommandLine::DrawingCommandLine() {
    addLineProperties(*this);
    // One empty point to start with. onHover only moves point 1 once a second point exists, so
    // hovering before the first press changes nothing.
    points = {DrawingPoint{}};
}

void DrawingCommandLine::addLineProperties(DrawingCommand& command) {
    command.addProperty(QStringLiteral("Line"), std::make_shared<LineValue>(1, blue()), PropertyGroup::style,
                        QString::fromLatin1(lineDescription));
    command.addProperty(QStringLiteral("Text"), defaultText(), PropertyGroup::style, QString::fromLatin1(textDescription));
}

void DrawingCommandLine::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Earlier presses return here. Only the press that pressPoint reports as the last of two
    // finishes the line.
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    computeP1For(s, x, y);  // the Shift constraint holds for the last press too
    interactionStatus = DrawingCommandInteractionStatus::done;
    anchorPath().addPoint(0, 0);
    updateAnchorPoint();
    persist();
}

void DrawingCommandLine::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress) computeP1For(s, x, y);
}

void DrawingCommandLine::computeP1For(const SubWindowSnapshot& s, double x, double y) {
    DrawingPoint p1 = pointerPoint(s, x, y);
    // With Shift held, the axis of larger pointer travel from point 0 is kept and the other is
    // frozen. For example, dx 40 and dy 10 keep point 0's price, giving a horizontal line. dx 10
    // and dy 40 keep its time, giving a vertical line.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        const double dx = std::fabs(x - s.computeX(points[0].time));
        const double dy = std::fabs(y - s.computeY(points[0].price));
        // Point 0 read back from its stored time and price may sit a hair off its pixel: a tie
        // within that slack is a tie, and snaps vertical.
        constexpr double tieSlack = 1e-3;
        if (dx > dy + tieSlack) p1.price = points[0].price;
        else p1.time = points[0].time;
    }
    points[1] = p1;
}

void DrawingCommandLine::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    const int index = anchorIndex(*this, anchor);
    // Only anchors 0 and 1 map to points, and only once that point exists. Any other index changes
    // no point, but the anchors are still re-placed.
    if ((index == 0 || index == 1) && static_cast<size_t>(index) < points.size())
        points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    updateAnchorPoint();
}

void DrawingCommandLine::updateAnchorPoint() { placeAnchors(*this, 2); }

void DrawingCommandLinePainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                     const SubWindowSnapshot& s) {
    const auto line = require<LineValue>(command, QStringLiteral("line"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    // A line still waiting for its second point draws nothing.
    if (command.points.size() < 2) return;
    const QPointF p0 = toPixels(s, command.points[0]);
    const QPointF p1 = toPixels(s, command.points[1]);
    const QPen pen = linePen(*line);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Thickness 0 skips only the stroke. The arrow heads and the text are still drawn, using the
    // same pen.
    if (line->thickness != 0) {
        canvas.setPen(pen);
        drawCrispLine(canvas, p0, p1);
    }
    // The same segment is passed twice: true pairs with startArrowType and false with
    // endArrowType.
    PainterHelper::drawArrow(canvas, pen, p0, p1, true, line->startArrowType);
    PainterHelper::drawArrow(canvas, pen, p0, p1, false, line->endArrowType);
    drawTextAlong(canvas, *text, p0, p1);
}

}  // namespace zt
