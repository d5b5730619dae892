#include "addin_default/commands/ToolSupport.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/drawing/ColorExtensions.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt::ToolSupport {

Color blue(double alpha) { return Color{alpha, 33 / 255.0, 150 / 255.0, 243 / 255.0}; }

std::shared_ptr<TextValue> defaultText() {
    return std::make_shared<TextValue>(QString(), kWhiteColor, 14, TextHAlignValue::center, TextVAlignValue::middle);
}

DrawingPoint pointerPoint(const SubWindowSnapshot& subWindow, double x, double y) {
    return DrawingPoint{subWindow.computeTime(x), subWindow.computePrice(y)};
}

QPointF toPixels(const SubWindowSnapshot& subWindow, const DrawingPoint& point) {
    return {subWindow.computeX(point.time), subWindow.computeY(point.price)};
}

int anchorIndex(const DrawingCommand& command, const AnchorPoint& anchor) {
    const auto& points = command.anchorPath().points;
    const auto found = std::find_if(points.begin(), points.end(), [&](const AnchorPointPtr& p) { return p.get() == &anchor; });
    return found == points.end() ? -1 : static_cast<int>(found - points.begin());
}

void placeAnchors(DrawingCommand& command, size_t count) {
    auto& anchors = command.anchorPath().points;
    const size_t placed = std::min({count, anchors.size(), command.points.size()});
    for (size_t i = 0; i < placed; ++i) {
        anchors[i]->time = command.points[i].time;
        anchors[i]->price = command.points[i].price;
    }
}

ChartingSnapshot& chartOf(const DrawingCommand& command) {
    const std::shared_ptr<ChartingSnapshot> chart = command.snapshot();
    if (!chart) throw std::logic_error("The tool " + command.className().toStdString() + " is on no chart");
    // The chart's controller keeps the snapshot for as long as the chart's engine calls tools.
    return *chart;
}

void setCursor(const DrawingCommand& command, Qt::CursorShape cursor) { chartOf(command).mouseCursor = cursor; }

QPen linePen(const BorderValue& border) {
    QPen pen(ColorExtensions::toQColor(border.color), std::max(0, border.thickness));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

TextPaintStyle textStyle(const TextStyleValue& style) {
    TextPaintStyle paint;
    paint.font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.fontSize))));
    paint.color = ColorExtensions::toQColor(style.color);
    return paint;
}

void drawTextAlong(QPainter& canvas, const TextValue& text, QPointF a, QPointF b) {
    PainterHelper::drawText(canvas, text.text, textStyle(text), text.alignH, text.alignV, a.x(), a.y(), b.x(), b.y(),
                            true);
}

}  // namespace zt::ToolSupport
