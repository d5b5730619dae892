/*
 * Places and draws a parallel channel from three presses: the first two fix the ends of the first
 * line, and the third keeps point 1's time and takes only a price, so the second line is the first
 * moved in price. Hover and drag move the point still being placed. Once placement ends,
 * updateAnchorPoint lays out six handles, and each handle drag rewrites the points and then lays
 * the handles out again. The painter fills the band and draws both lines, a dotted middle line and
 * the text along it.
 */
#include "addin_default/commands/DrawingCommandParallels.h"

#include <QPainter>
#include <QPainterPath>

#include "core/drawing/ColorExtensions.h"

namespace zt {

using namespace ToolSupport;

DrawingCommandParallels::DrawingCommandParallels() {
    addProperty(QStringLiteral("Background"), std::make_shared<RGBAColorValue>(blue(0.5)), PropertyGroup::style,
                QStringLiteral("The rectangle's background color & opacity."));
    addProperty(QStringLiteral("Line"), std::make_shared<BorderValue>(1, blue()), PropertyGroup::style,
                QString::fromLatin1(lineDescription));
    addProperty(QStringLiteral("Middle line"), std::make_shared<BorderValue>(1, blue()), PropertyGroup::style,
                QStringLiteral("The middle line's color & style."));
    addProperty(QStringLiteral("Text"), defaultText(), PropertyGroup::style, QString::fromLatin1(textDescription));
    points = {DrawingPoint{}};
}

void DrawingCommandParallels::onPanDown(const SubWindowSnapshot& s, double x, double y) {
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress) return;
    associateSubWindow(s);
    setCursor(*this, Qt::BlankCursor);
    const size_t k = points.size();
    // Presses one and two fix the trailing point and append a copy of it as the next point to
    // place, adding one handle per fixed point; after two presses there are three points and two
    // handles.
    if (k == 1 || k == 2) {
        setCursor(*this, Qt::CrossCursor);
        points[k - 1] = pointerPoint(s, x, y);
        points.push_back(points[k - 1]);
        anchorPath().addPoint(points[k - 1].time, points[k - 1].price);
    } else if (k == 3) {
        setCursor(*this, Qt::CrossCursor);
        points[2].time = points[1].time;
        points[2].price = s.computePrice(y);
        interactionStatus = DrawingCommandInteractionStatus::done;
        // Four more handles bring the count to the six that updateAnchorPoint needs; their (0, 0)
        // places are overwritten at once.
        for (int i = 0; i < 4; ++i) anchorPath().addPoint(0, 0);
        updateAnchorPoint();
        persist();
    }
}

void DrawingCommandParallels::onHover(const SubWindowSnapshot& s, double x, double y) {
    if (interactionStatus != DrawingCommandInteractionStatus::inprogress) return;
    if (points.size() == 2) {
        points[1] = pointerPoint(s, x, y);
    } else if (points.size() == 3) {
        points[2].time = points[1].time;
        points[2].price = s.computePrice(y);
    }
}

void DrawingCommandParallels::onAnchorPointMoved(const SubWindowSnapshot& s, AnchorPoint& anchor, double x, double y) {
    if (points.size() < 3) return;
    const int index = anchorIndex(*this, anchor);
    // The width is read before any point moves, so cases 1 to 3 move an end while keeping the
    // channel's width.
    const double w = width();
    const DrawingPoint at = pointerPoint(s, x, y);
    const auto& anchors = anchorPath().points;
    switch (index) {
    case 0: points[0] = at; break;
    case 1:
        points[1] = at;
        points[2] = DrawingPoint{at.time, at.price - w};
        break;
    case 2:
        points[2] = at;
        points[1] = DrawingPoint{at.time, at.price + w};
        break;
    // Handle 3 sits at point 0's time, w below it, so point 0 is put w above the pointer.
    case 3: points[0] = DrawingPoint{at.time, at.price + w}; break;
    // The first line's middle shifts points 0 and 1 by the pointer's price change from that
    // handle; point 2 stays, so the second line holds still and the width grows by d (handle at
    // 100, pointer at 103: d = 3).
    case 4: {
        const double d = at.price - anchors[4]->price;
        points[0].price += d;
        points[1].price += d;
        break;
    }
    // Moving only point 2 shifts the second line and changes the width; the first line stays.
    case 5: points[2].price += at.price - anchors[5]->price; break;
    default: break;
    }
    updateAnchorPoint();
}

void DrawingCommandParallels::updateAnchorPoint() {
    auto& anchors = anchorPath().points;
    // Nothing is laid out while placement is still running.
    if (anchors.size() < 6 || points.size() < 3) return;
    const double w = width();
    const auto place = [&](size_t i, qint64 time, double price) {
        anchors[i]->time = time;
        anchors[i]->price = price;
    };
    place(0, points[0].time, points[0].price);
    place(1, points[1].time, points[1].price);
    place(2, points[1].time, points[1].price - w);
    place(3, points[0].time, points[0].price - w);
    // A midpoint's time is the integer mean, truncated.
    place(4, (anchors[0]->time + anchors[1]->time) / 2, (anchors[0]->price + anchors[1]->price) / 2);
    // Handles 4 and 5 read the ends placed just above, so they must stay after them.
    place(5, (anchors[2]->time + anchors[3]->time) / 2, (anchors[2]->price + anchors[3]->price) / 2);
}

void DrawingCommandParallelsPainter::draw(DrawingCommand& command, QPainter& canvas, ChartingSnapshot&,
                                          const SubWindowSnapshot& s) {
    const auto background = require<RGBAColorValue>(command, QStringLiteral("background"));
    const auto line = require<BorderValue>(command, QStringLiteral("line"));
    const auto middle = require<BorderValue>(command, QStringLiteral("middle line"));
    const auto text = require<TextValue>(command, QStringLiteral("text"));
    const auto& points = command.points;
    // With two points, during placement, only the first line is drawn.
    if (points.size() < 2) return;
    const QPointF p0 = toPixels(s, points[0]), p1 = toPixels(s, points[1]);
    const bool three = points.size() >= 3;
    const QPointF p2 = three ? toPixels(s, points[2]) : p1;
    // q, the fourth corner, is p0 moved by the same pixel offset that separates p2 from p1.
    const QPointF q(p0.x(), p0.y() + (p2.y() - p1.y()));
    canvas.setRenderHint(QPainter::Antialiasing, true);
    if (three) {
        QPainterPath band(p0);
        band.lineTo(p1);
        band.lineTo(p2);
        band.lineTo(q);
        band.closeSubpath();
        canvas.fillPath(band, ColorExtensions::toQColor(background->color));
    }
    if (line->thickness != 0) {
        canvas.setPen(linePen(*line));
        drawCrispLine(canvas, p0, p1);
        if (three) drawCrispLine(canvas, q, p2);
    }
    if (!three) return;
    const double d = (p2.y() - p1.y()) / 2;
    const QPointF m0(p0.x(), p0.y() + d), m1(p1.x(), p1.y() + d);
    if (middle->thickness != 0) {
        canvas.setRenderHint(QPainter::Antialiasing, false);
        PainterHelper::drawDottedLine(canvas, ColorExtensions::toQColor(middle->color), m0, m1);
        canvas.setRenderHint(QPainter::Antialiasing, true);
    }
    // The text follows the middle line even when that line's thickness is zero.
    drawTextAlong(canvas, *text, m0, m1);
}

}  // namespace zt
