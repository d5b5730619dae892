/*
 * Two callout tools. The price callout keeps one point and shows that point's price in a
 * fixed-size box offset from it. The text callout collects two points: first the spot it points
 * at, then the box corner, which follows the pointer between presses. Both painters fit the box
 * into the chart, fill it and draw its text. Then they add a dot at the target when the line's
 * thickness is non-zero, and a line from the target to a corner of the box.
 */
#include "addin_default/commands/DrawingCommandCallouts.h"

#include <QPainter>

#include "addin_default/commands/AnnotationBox.h"
#include "addin_default/commands/PressCreation.h"
#include "core/drawing/ColorExtensions.h"
#include "core/formatters/Formatter.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt {

using namespace ToolSupport;

namespace {

// The background description shared by both callouts.
const QString backgroundDescription = QStringLiteral("Background color and opacity.");

void addLine(DrawingCommand& command) {
    command.addProperty(QStringLiteral("Line"), std::make_shared<LineValue>(1, blue()), PropertyGroup::style,
                        QString::fromLatin1(lineDescription));
}

void addBackground(DrawingCommand& command) {
    command.addProperty(QStringLiteral("Background"), std::make_shared<RGBAColorValue>(blue(0.5)),
                        PropertyGroup::style, backgroundDescription);
}

}  // namespace

// The price callout only adds its properties and one empty point here; its press and hover
// handling comes from DrawingCommandPointAnnotation.
DrawingCommandPriceCallout::DrawingCommandPriceCallout() {
    addLine(*this);
    addProperty(QStringLiteral("Text style"), std::make_shared<TextStyleValue>(kWhiteColor, 14), PropertyGroup::style,
                QString::fromLatin1(textDescription));
    addBackground(*this);
    points = {DrawingPoint{}};
}

DrawingCommandTextCallout::DrawingCommandTextCallout() {
    anchorPath().type = AnchorPathType::point;
    addLine(*this);
    addProperty(QStringLiteral("Text"), std::make_shared<TextValue>(QStringLiteral("Text..."), kWhiteColor, 14),
                PropertyGroup::style, QString::fromLatin1(textDescription));
    addBackground(*this);
    points = {DrawingPoint{}};
}

void DrawingCommandTextCallout::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    // Unlike the arrow tools, this one adds an anchor on the first press as well, so the box's
    // handle exists during placement.
    switch (pressPoint(*this, s, x, y, 2)) {
    case PressOutcome::placed:
        // The box's handle too, where the first press put it until the second.
        anchorPath().addPoint(points[1].time, points[1].price);
        break;
    case PressOutcome::last:
        interactionStatus = DrawingCommandInteractionStatus::done;
        // With two points, placeAnchors is called with a count of 2 here and again on each anchor
        // move.
        placeAnchors(*this, 2);
        persist();
        break;
    case PressOutcome::ignored: break;
    }
}

void DrawingCommandTextCallout::onHover(const SubWindowSnapshot& s, double x, double y) {
    // onPanUpdate forwards here, so a drag between the presses also moves the box, not only a
    // hover.
    if (points.size() == 2 && interactionStatus == DrawingCommandInteractionStatus::inprogress)
        points[1] = pointerPoint(s, x, y);
}

void DrawingCommandTextCallout::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x,
                                                   double y) {
    const int index = anchorIndex(*this, anchor);
    // Only anchors 0 and 1 move a point. The anchors are re-placed in either case.
    if ((index == 0 || index == 1) && static_cast<size_t>(index) < points.size())
        points[static_cast<size_t>(index)] = pointerPoint(s, x, y);
    placeAnchors(*this, 2);
}

void DrawingCommandPriceCalloutPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                             const SubWindowSnapshot& s) {
    const auto line = require<LineValue>(command, QStringLiteral("line"));
    const auto style = require<TextStyleValue>(command, QStringLiteral("text style"));
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    if (command.points.empty()) return;
    const QPointF p = toPixels(s, command.points[0]);
    // An unplaced point skips the whole callout, so no box is drawn without a target.
    if (!AnnotationBox::isPlaced(p)) return;
    // The centre sits 80 pixels right of the point and 50 up. A point at (200, 300) gives centre
    // (280, 250) and a box from 230 to 330 across and 235 to 265 down.
    const QPointF centre = p + QPointF(offsetX, offsetY);
    const QRectF box = AnnotationBox::fit(
        QRectF(centre.x() - boxWidth / 2, centre.y() - boxHeight / 2, boxWidth, boxHeight), chart.width, s.height);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    AnnotationBox::fillBox(canvas, box, background->color);
    // The text is point 0's price as formatted by Formatter, not a pixel value.
    AnnotationBox::drawTextIn(canvas, Formatter::formatPrice(command.points[0].price), *style, box);
    const QColor lineColor = ColorExtensions::toQColor(line->color);
    if (line->thickness != 0) AnnotationBox::drawDot(canvas, p, lineColor);
    // At thickness 0 the thinnest line.
    canvas.setPen(linePen(*line));
    // The line ends at the box's bottom-left corner, which is (230, 265) in the example above,
    // after any fit.
    drawCrispLine(canvas, p, box.bottomLeft());
}

void DrawingCommandTextCalloutPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot& chart,
                                            const SubWindowSnapshot& s) {
    const auto line = require<LineValue>(command, QStringLiteral("line"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    if (command.points.size() < 2) return;
    const QPointF p0 = toPixels(s, command.points[0]), p1 = toPixels(s, command.points[1]);
    if (!AnnotationBox::isPlaced(p0) || !AnnotationBox::isPlaced(p1)) return;
    // The box grows with its text, but never below 100 × 30.
    const QSizeF size = AnnotationBox::measure(*text);
    // The box's bottom-right corner is point 1.
    const QRectF box = AnnotationBox::fit(QRectF(QPointF(p1.x() - size.width(), p1.y() - size.height()), size),
                                          chart.width, s.height);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    AnnotationBox::fillBox(canvas, box, background->color);
    AnnotationBox::drawTextIn(canvas, text->text, *text, box);
    const QColor lineColor = ColorExtensions::toQColor(line->color);
    if (line->thickness != 0) AnnotationBox::drawDot(canvas, p0, lineColor);
    // The pointer uses the line's colour at a fixed width of 2 with flat ends. The line's
    // thickness only decides whether the dot is drawn.
    QPen pen(lineColor, pointerWidth);
    pen.setCapStyle(Qt::FlatCap);
    canvas.setPen(pen);
    drawCrispLine(canvas, p0, box.topLeft());
}

}  // namespace zt
