/*
 * Shared helpers for the annotation painters. They size a text box with padding and minimums, push
 * a box back inside the chart, and fill rounded boxes and dots. They also draw text into a box.
 * The fill helpers save and restore the painter, so the caller's pen and brush are the same
 * afterwards.
 */
#include "addin_default/commands/AnnotationBox.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/drawing/ColorExtensions.h"

namespace zt::AnnotationBox {

QSizeF measure(const TextValue& text) {
    const QSizeF size = PainterHelper::getTextSize(text.text, ToolSupport::textStyle(text));
    // Padding is 20 across and 10 down, then the minimums apply: text 50 × 12 gives 100 × 30,
    // while text 150 × 25 gives 170 × 35.
    return {std::max(size.width() + 20, minWidth), std::max(size.height() + 10, minHeight)};
}

QRectF fit(QRectF box, double W, double H) {
    // Each axis makes at most one move, so a box wider than W still crosses one edge. With W =
    // 800, a 100-wide box at left 750 is moved to left 700.
    if (box.left() < 0) box.moveLeft(0);
    else if (box.right() > W) box.moveRight(W);
    if (box.top() < 0) box.moveTop(0);
    else if (box.bottom() > H) box.moveBottom(H);
    return box;
}

void fillBox(QPainter& canvas, const QRectF& box, const Color& color) {
    // The save and restore keep the no-pen setting and this brush from reaching later drawing.
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(ColorExtensions::toQColor(color));
    canvas.drawRoundedRect(box, cornerRadius, cornerRadius);
    canvas.restore();
}

void drawTextIn(QPainter& canvas, const QString& text, const TextStyleValue& style, const QRectF& box) {
    PainterHelper::drawText(canvas, text, ToolSupport::textStyle(style), style.alignH, style.alignV, box.left(),
                            box.top(), box.right(), box.bottom());
}

void drawTextOnChart(QPainter& canvas, const QString& text, const TextStyleValue& style, const QRectF& box) {
    // The canvas is passed to textStyle here, and that is the only difference from drawTextIn.
    PainterHelper::drawText(canvas, text, ToolSupport::textStyle(style, canvas), style.alignH, style.alignV,
                            box.left(), box.top(), box.right(), box.bottom());
}

// NaN and infinities both fail std::isfinite, so either bad coordinate marks the point as
// unplaced.
bool isPlaced(QPointF pixel) { return std::isfinite(pixel.x()) && std::isfinite(pixel.y()); }

void drawDot(QPainter& canvas, QPointF at, const QColor& color) {
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawEllipse(at, dotRadius, dotRadius);
    canvas.restore();
}

}  // namespace zt::AnnotationBox
