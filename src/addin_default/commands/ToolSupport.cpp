/*
 * Helpers that every tool and painter share: converting between pixels and chart points, finding
 * and placing handles, and reaching the chart a tool is on. They also paint lines, rectangles and
 * text aligned to whole pixels, and swap a text colour for a legible one when it would vanish on
 * the view's background.
 */
#include "addin_default/commands/ToolSupport.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/drawing/ColorContrast.h"
#include "core/drawing/ColorExtensions.h"
#include "presentation/theming/PanelThemeData.h"
#include "presentation/widgets/tradingwidget/drawingengine/DrawingEngine.h"
#include "models/addin/ChartingSnapshot.h"

namespace zt::ToolSupport {

// The alpha comes first, as in Color's own order.
Color blue(double alpha) { return Color{alpha, 33 / 255.0, 150 / 255.0, 243 / 255.0}; }

std::shared_ptr<TextValue> defaultText() {
    // Empty white text of size 14, centred both ways.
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
    // Handles are matched by address, not by position; the result is -1 when the handle is not on
    // this drawing.
    const auto found = std::find_if(points.begin(), points.end(), [&](const AnchorPointPtr& p) { return p.get() == &anchor; });
    return found == points.end() ? -1 : static_cast<int>(found - points.begin());
}

void placeAnchors(DrawingCommand& command, size_t count) {
    auto& anchors = command.anchorPath().points;
    // Placing stops at the shortest of the three counts, so a drawing with fewer handles than
    // points leaves the extra points without a handle.
    const size_t placed = std::min({count, anchors.size(), command.points.size()});
    for (size_t i = 0; i < placed; ++i) {
        anchors[i]->time = command.points[i].time;
        anchors[i]->price = command.points[i].price;
    }
}

ChartingSnapshot& chartOf(const DrawingCommand& command) {
    const std::shared_ptr<ChartingSnapshot> chart = command.snapshot();
    // Throws std::logic_error while the tool is on no chart; setCursor and
    // GlobalActionCommand::onActivate rely on this rather than testing.
    if (!chart) throw std::logic_error("The tool " + command.className().toStdString() + " is on no chart");
    // The chart's controller keeps the snapshot for as long as the chart's engine calls tools.
    return *chart;
}

void setCursor(const DrawingCommand& command, Qt::CursorShape cursor) { chartOf(command).mouseCursor = cursor; }

// Snaps a coordinate so a line of the pen's width fills whole pixels: even widths go to a pixel
// edge, others to a pixel centre. Example: width 1 and 10.3 give 10.5, while width 2 gives 10.
// Width 0 counts as 1, and 1.5 is not whole, so it goes to a centre.
double crisp(double v, double penWidth) {
    if (!std::isfinite(v)) return v;
    // A point read back from its time and price may land a hair before its pixel.
    constexpr double slack = 1e-6;
    const double width = std::max(1.0, penWidth);
    const bool even = width == std::floor(width) && std::fmod(width, 2) == 0;
    return even ? std::round(v) : std::floor(v + slack) + 0.5;
}

QPointF crisp(QPointF p, double penWidth) { return {crisp(p.x(), penWidth), crisp(p.y(), penWidth)}; }

void drawCrispLine(QPainter& canvas, QPointF a, QPointF b) {
    const double width = canvas.pen().widthF();
    // Along a level or upright line its ends stay where they are.
    const bool level = a.y() == b.y(), upright = a.x() == b.x();
    if (!upright) {
        a.setY(crisp(a.y(), width));
        b.setY(crisp(b.y(), width));
    }
    if (!level) {
        a.setX(crisp(a.x(), width));
        b.setX(crisp(b.x(), width));
    }
    canvas.drawLine(a, b);
}

void drawCrispRect(QPainter& canvas, const QRectF& rect) {
    const double width = canvas.pen().widthF();
    const QRectF r = rect.normalized();
    // Both corners snap by the pen's width after normalizing, so a rectangle given right to left
    // draws the same way.
    canvas.drawRect(QRectF(crisp(r.topLeft(), width), crisp(r.bottomRight(), width)));
}

QPen linePen(const BorderValue& border) {
    // A negative thickness becomes 0; flat caps keep the line from running past its ends.
    QPen pen(ColorExtensions::toQColor(border.color), std::max(0, border.thickness));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

TextPaintStyle textStyle(const TextStyleValue& style) {
    TextPaintStyle paint;
    // The font size is rounded and kept at least 1: 13.6 gives 14, and 0.2 gives 1.
    paint.font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.fontSize))));
    paint.color = ColorExtensions::toQColor(style.color);
    return paint;
}

TextPaintStyle textStyle(const TextStyleValue& style, const QPainter& canvas) {
    TextPaintStyle paint = textStyle(style);
    // Only a view knows the background it paints on.
    const QPaintDevice* device = canvas.device();
    // Images and other devices keep the style's colour.
    if (!device || device->devType() != QInternal::Widget) return paint;
    const AppThemePtr theme = DrawingEngine::themeOf(canvas);
    const PanelThemeData& pane = theme->registry().level1();
    // Below this ratio against the background a label cannot be read.
    constexpr double unreadable = 1.5;
    const Color background = Color::fromQColor(pane.qbackground());
    Color opaque = style.color;
    opaque.a = 1;
    // The colour is compared with its alpha forced to 1, so a faint colour is judged by its hue
    // alone; the replacement keeps the style's alpha.
    if (ColorContrast::contrastRatio(opaque, background) >= unreadable) return paint;
    QColor legible = pane.normal.qcolor();
    legible.setAlphaF(paint.color.alphaF());
    paint.color = legible;
    return paint;
}

void drawTextAlong(QPainter& canvas, const TextValue& text, QPointF a, QPointF b) {
    PainterHelper::drawText(canvas, text.text, textStyle(text, canvas), text.alignH, text.alignV, a.x(), a.y(), b.x(), b.y(),
                            true);
}

}  // namespace zt::ToolSupport
