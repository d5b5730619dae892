/*
 * Implements the rectangle tool, defined by two opposite corners held in `points[0]` and
 * `points[1]`. It also provides `addShapeProperties`, which the triangle and quad tools use as
 * well. After the second press, handles are appended and `updateAnchorPoint` places eight of them
 * clockwise from `points[0]`. Each handle drag edits the time, the price or both coordinates of
 * one corner point, then the handles are placed again. The painter fills the normalised box,
 * outlines it when the border has thickness, and lays the text between the two corners.
 */
#include "addin_default/commands/DrawingCommandRectangle.h"

#include <QPainter>

#include "addin_default/commands/PressCreation.h"
#include "core/drawing/ColorExtensions.h"

namespace zt {

using namespace ToolSupport;

DrawingCommandRectangle::DrawingCommandRectangle() {
    addShapeProperties(*this, QStringLiteral("The rectangle's background color & opacity."), QStringLiteral("Border"),
                       QStringLiteral("The shape's border color & style."));
    points = {DrawingPoint{}};
}

void DrawingCommandRectangle::addShapeProperties(DrawingCommand& command, const QString& backgroundDescription,
                                                 const QString& outlineName, const QString& outlineDescription) {
    command.addProperty(QStringLiteral("Background"), std::make_shared<RGBAColorValue>(blue(0.5)), PropertyGroup::style,
                        backgroundDescription);
    // The outline defaults to thickness 1.
    command.addProperty(outlineName, std::make_shared<BorderValue>(1, blue()), PropertyGroup::style, outlineDescription);
    command.addProperty(QStringLiteral("Text"), defaultText(), PropertyGroup::style, QString::fromLatin1(textDescription));
}

void DrawingCommandRectangle::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Only the second press goes on; the first is handled by `pressPoint` alone.
    if (pressPoint(*this, s, x, y, 2) != PressOutcome::last) return;
    interactionStatus = DrawingCommandInteractionStatus::done;
    // Seven handles are appended, typed by what they move: edge middles are horizontal or
    // vertical, corners are none. `updateAnchorPoint` does nothing while the path holds fewer than
    // eight.
    for (AnchorPointType type : {AnchorPointType::horizontal, AnchorPointType::none, AnchorPointType::vertical,
                                 AnchorPointType::none, AnchorPointType::horizontal, AnchorPointType::none,
                                 AnchorPointType::vertical})
        anchorPath().addPoint(0, 0, type);
    // The handles get their positions before the command is stored.
    updateAnchorPoint();
    persist();
}

void DrawingCommandRectangle::onHover(const SubWindowSnapshot& s, double x, double y) {
    // During creation only the second corner follows the mouse.
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[1] = pointerPoint(s, x, y);
}

void DrawingCommandRectangle::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    if (points.size() < 2) return;
    DrawingPoint& p0 = points[0];
    DrawingPoint& p1 = points[1];
    const DrawingPoint at = pointerPoint(s, x, y);
    // Cases 1 and 5 move one edge's price and cases 3 and 7 move one edge's time. Cases 2 and 6
    // take one coordinate for each point. Example: with `p0` (100, 10) and `p1` (200, 20),
    // dragging handle 2 to (250, 5) sets `p1.time` to 250 and `p0.price` to 5.
    switch (anchorIndex(*this, anchor)) {
    case 0: p0 = at; break;
    case 1: p0.price = at.price; break;
    case 2:
        p1.time = at.time;
        p0.price = at.price;
        break;
    case 3: p1.time = at.time; break;
    case 4: p1 = at; break;
    case 5: p1.price = at.price; break;
    case 6:
        p0.time = at.time;
        p1.price = at.price;
        break;
    case 7: p0.time = at.time; break;
    default: break;
    }
    updateAnchorPoint();
}

void DrawingCommandRectangle::updateAnchorPoint() {
    auto& anchors = anchorPath().points;
    if (anchors.size() < 8 || points.size() < 2) return;
    const DrawingPoint& p0 = points[0];
    const DrawingPoint& p1 = points[1];
    const qint64 tm = (p0.time + p1.time) / 2;  // the integer mean, truncated
    const double pm = (p0.price + p1.price) / 2;
    // These are the eight handle positions in the same order as the switch cases. Example: with
    // `p0` (100, 10) and `p1` (201, 20), `tm` is 150, `pm` is 15 and handle 1 goes to (150, 10).
    const DrawingPoint places[8] = {{p0.time, p0.price}, {tm, p0.price}, {p1.time, p0.price}, {p1.time, pm},
                                    {p1.time, p1.price}, {tm, p1.price}, {p0.time, p1.price}, {p0.time, pm}};
    for (size_t i = 0; i < 8; ++i) {
        anchors[i]->time = places[i].time;
        anchors[i]->price = places[i].price;
    }
}

void DrawingCommandRectanglePainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                          const SubWindowSnapshot& s) {
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    const auto border = require<BorderValue>(command, QStringLiteral("border"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    if (command.points.size() < 2) return;
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    const QRectF box(p0, p1);  // may be of negative size: the corners keep their roles
    canvas.setRenderHint(QPainter::Antialiasing, true);
    // Filling uses the normalised box, so a rectangle dragged up or to the left still fills; the
    // border uses the raw box.
    canvas.fillRect(box.normalized(), ColorExtensions::toQColor(background->color));
    // At thickness 0 no border is drawn.
    if (border->thickness != 0) {
        canvas.setPen(linePen(*border));
        canvas.setBrush(Qt::NoBrush);
        drawCrispRect(canvas, box);
    }
    // The text is laid between `p0` and `p1` as given, not normalised, so alignment follows the
    // corners' roles.
    PainterHelper::drawText(canvas, text->text, textStyle(*text, canvas), text->alignH, text->alignV, p0.x(), p0.y(),
                            p1.x(), p1.y());
}

}  // namespace zt
