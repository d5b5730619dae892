/*
 * Circle tool. Two presses place the centre and then the edge, and between them hover and pan
 * updates move the edge point. Afterwards, dragging the centre shifts both points by the same time
 * and price delta, while dragging the edge sets point 1 alone. The painter fills the circle,
 * strokes a border when the thickness is non-zero, and draws the text in the circle's bounding
 * square.
 */
#include "addin_default/commands/DrawingCommandCircle.h"

#include <QLineF>
#include <QPainter>

#include "addin_default/commands/DrawingCommandRectangle.h"
#include "addin_default/commands/PressCreation.h"
#include "core/drawing/ColorExtensions.h"

namespace zt {

using namespace ToolSupport;

DrawingCommandCircle::DrawingCommandCircle() {
    anchorPath().type = AnchorPathType::circle;
    // The background and border properties come from the rectangle tool's shared helper.
    DrawingCommandRectangle::addShapeProperties(*this, QStringLiteral("The circle's background color & opacity."),
                                                QStringLiteral("Border"), QStringLiteral("The border's color & style."));
    points = {DrawingPoint{}};
}

void DrawingCommandCircle::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    interactionStatus = DrawingCommandInteractionStatus::done;
    // The anchor is added at (0, 0), and the next call runs placeAnchors over both points.
    anchorPath().addPoint(0, 0);
    updateAnchorPoint();
    persist();
}

void DrawingCommandCircle::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[1] = pointerPoint(s, x, y);
}

void DrawingCommandCircle::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    if (points.size() < 2) return;
    const DrawingPoint at = pointerPoint(s, x, y);
    const int index = anchorIndex(*this, anchor);
    if (index == 0) {
        // The centre's delta is added to the edge point. Moving the centre from (10, 100) to (12,
        // 105) takes an edge at (20, 110) to (22, 115), so the radius in data units stays the
        // same.
        points[1].time += at.time - points[0].time;
        points[1].price += at.price - points[0].price;
        points[0] = at;
    } else if (index == 1) {
        points[1] = at;
    }
    updateAnchorPoint();
}

void DrawingCommandCircle::updateAnchorPoint() { placeAnchors(*this, 2); }

void DrawingCommandCirclePainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                       const SubWindowSnapshot& s) {
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    const auto border = require<BorderValue>(command, QStringLiteral("border"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    if (command.points.size() < 2) return;
    const QPointF c = toPixels(s, command.points[0]);
    // The radius is the pixel distance from the centre to point 1.
    const double r = QLineF(c, toPixels(s, command.points[1])).length();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(ColorExtensions::toQColor(background->color));
    // The fill is drawn without a pen first, so the border stroked afterwards lies on top.
    canvas.drawEllipse(c, r, r);
    if (border->thickness != 0) {
        canvas.setPen(linePen(*border));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawEllipse(c, r, r);
    }
    // Text is laid out in the square from c - r to c + r on both axes.
    PainterHelper::drawText(canvas, text->text, textStyle(*text, canvas), text->alignH, text->alignV, c.x() - r,
                            c.y() - r, c.x() + r, c.y() + r);
}

}  // namespace zt
