/*
 * Paints text, an icon glyph, arrow heads and dotted lines with a QPainter. The text helpers first
 * work out a top-left corner from the alignments and the font metrics. paintText then turns that
 * corner into a baseline by adding the ascent. Measuring uses the metrics of the canvas's device,
 * except in getTextSize. Every drawing routine brackets its pen, font, transform or hint changes
 * with save and restore. PointMath adds component-wise max and min that pass NaN through.
 */
#include "core/drawing/PainterHelper.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "core/drawing/IconFonts.h"
#include "core/math/MathHelper.h"

namespace zt {

namespace PainterHelper {

namespace {

// Converts the radians from MathHelper::angleFromLine into the degrees that QPainter::rotate
// expects.
constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

// Paints the text with its top-left corner at (x, y).
void paintText(QPainter& canvas, const QString& text, const TextPaintStyle& style, double x, double y) {
    // save and restore put back the caller's font and pen after the text is drawn.
    canvas.save();
    canvas.setFont(style.font);
    canvas.setPen(style.color);
    // QPainter::drawText places text by its baseline, so adding the ascent makes y the top edge.
    canvas.drawText(QPointF(x, y + QFontMetricsF(style.font, canvas.device()).ascent()), text);
    canvas.restore();
}

// Uses the canvas's device so the size matches the resolution the text is painted at.
QSizeF textSize(const QPainter& canvas, const QString& text, const TextPaintStyle& style) {
    const QFontMetricsF metrics(style.font, canvas.device());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace

// The metrics here are not tied to any canvas, so the result can differ from what the draw
// functions measure on a device with another resolution.
QSizeF getTextSize(const QString& text, const TextPaintStyle& style) {
    const QFontMetricsF metrics(style.font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void drawText(QPainter& canvas, const QString& text, const TextPaintStyle& style, TextHAlignValue alignH,
              TextVAlignValue alignV, double x1, double y1, double x2, double y2, bool onLine) {
    // An empty text draws nothing, and no metrics are built for it.
    if (text.isEmpty()) return;
    if (onLine) drawTextOnLine(canvas, text, style, alignH, alignV, x1, y1, x2, y2);
    else drawTextOnBox(canvas, text, style, alignH, alignV, x1, y1, x2, y2);
}

void drawTextOnBox(QPainter& canvas, const QString& text, const TextPaintStyle& style, TextHAlignValue alignH,
                   TextVAlignValue alignV, double left, double top, double right, double bottom) {
    // A text placed by its left edge needs no measuring along (laying it out is the cost).
    const QSizeF size = alignH == TextHAlignValue::left
                            ? QSizeF(0, QFontMetricsF(style.font, canvas.device()).height())
                            : textSize(canvas, text, style);
    // Example for center: a box from left 10 to right 110 and a text 40 wide give x = 10 + (100 −
    // 40) / 2 = 40.
    double x = left, y = top;
    switch (alignH) {
        case TextHAlignValue::left: x = left; break;
        case TextHAlignValue::center: x = left + ((right - left) - size.width()) / 2; break;
        case TextHAlignValue::right: x = right - size.width(); break;
    }
    switch (alignV) {
        case TextVAlignValue::top: y = top; break;
        // Example: top 0, bottom 25 and a height of 14 give (25 − 14) / 2 = 5.5, which ceil turns
        // into y = 6. A bottom-aligned text taller than the box starts above top; nothing clips
        // it.
        case TextVAlignValue::middle: y = top + std::ceil(((bottom - top) - size.height()) / 2); break;
        case TextVAlignValue::bottom: y = bottom - size.height(); break;
    }
    paintText(canvas, text, style, x, y);
}

// Works in a frame whose origin is (x1, y1) and whose x axis runs along the line. along is the
// distance from x1 along that axis, and across is the y offset of the text's top edge.
void drawTextOnLine(QPainter& canvas, const QString& text, const TextPaintStyle& style, TextHAlignValue alignH,
                    TextVAlignValue alignV, double x1, double y1, double x2, double y2) {
    const QSizeF size = textSize(canvas, text, style);
    const double length = MathHelper::distance(x1, y1, x2, y2);
    double along = 0, across = 0;
    switch (alignH) {
        case TextHAlignValue::left: along = 0; break;
        case TextHAlignValue::center: along = length / 2 - size.width() / 2; break;
        case TextHAlignValue::right: along = length - size.width(); break;
    }
    switch (alignV) {
        // y grows downwards, so an offset of −height puts the text's bottom edge on the line.
        case TextVAlignValue::top: across = -size.height(); break;
        case TextVAlignValue::middle: across = -size.height() / 2; break;
        case TextVAlignValue::bottom: across = 0; break;
    }
    const double angle = MathHelper::angleFromLine(x1, y1, x2, y2);
    canvas.save();
    // Translating before rotating makes the rotation turn about (x1, y1) instead of the canvas
    // origin.
    canvas.translate(x1, y1);
    if (std::isfinite(angle)) canvas.rotate(angle * kRadiansToDegrees);  // a zero-length line keeps its text level
    paintText(canvas, text, style, along, across);
    canvas.restore();
}

void drawTextAt(QPainter& canvas, const QString& text, const TextPaintStyle& style, double x, double y) {
    // Only the height counts here: the text is not measured along.
    paintText(canvas, text, style, x, y - QFontMetricsF(style.font, canvas.device()).height());
}

void drawIcon(QPainter& canvas, const QPointF& offset, const std::optional<QColor>& color) {
    QFont font(IconFonts::materialIconsFamily());
    font.setPixelSize(18);
    canvas.save();
    // The layout direction changes only inside this save/restore pair, so the caller's direction
    // comes back afterwards.
    canvas.setLayoutDirection(Qt::RightToLeft);
    // Without a given colour, the glyph takes the pen colour the canvas has at the moment of the
    // call.
    const TextPaintStyle style{font, color.value_or(canvas.pen().color())};
    paintText(canvas, QString(QChar(0xE868)), style, offset.x(), offset.y());
    canvas.restore();
}

void drawArrow(QPainter& canvas, const QPen& paint, QPointF start, QPointF end, bool atStart, ArrowType type) {
    if (type == ArrowType::none) return;
    // Swapping the ends reverses the line's direction, so the head sits on the original start and
    // points away from the end.
    if (atStart) std::swap(start, end);
    const double angle = MathHelper::angleFromLine(start.x(), start.y(), end.x(), end.y());
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // After the translate and rotate, the tip is the origin and the line runs towards it along the
    // positive x axis. Each shape extends back into negative x.
    canvas.translate(end);
    if (std::isfinite(angle)) canvas.rotate(angle * kRadiansToDegrees);
    switch (type) {
        case ArrowType::straight: {
            QPainterPath path;
            // The two arms go 7 px back and 7 px to each side, meeting at the tip.
            path.moveTo(-7, -7);
            path.lineTo(0, 0);
            path.lineTo(-7, 7);
            canvas.strokePath(path, paint);
            break;
        }
        case ArrowType::full: {
            QPainterPath path;
            path.moveTo(-7, -7);
            path.lineTo(0, 0);
            path.lineTo(-7, 7);
            // Closing the path joins the arm ends, making a triangle. It is filled with the pen's
            // colour only, so the pen width plays no part.
            path.closeSubpath();
            canvas.fillPath(path, paint.color());
            break;
        }
        case ArrowType::dot: {
            QPainterPath path;
            // The circle is centred on the tip rather than set back behind it.
            path.addEllipse(QPointF(0, 0), 5, 5);
            canvas.fillPath(path, paint.color());
            break;
        }
        case ArrowType::none: break;
    }
    canvas.restore();
}

void drawDottedLine(QPainter& canvas, const QColor& color, const QPointF& from, const QPointF& to) {
    // The gradient value at a point is (x + y) / 12 in canvas coordinates, and RepeatSpread
    // repeats it. On the line y = 0, x from 0 to 6 is coloured and x from 6 to 12 is transparent.
    QLinearGradient pattern(QPointF(0, 0), QPointF(6, 6));
    pattern.setSpread(QGradient::RepeatSpread);
    pattern.setColorAt(0, color);
    pattern.setColorAt(0.5, color);
    // Stops at 0.5 and 0.501 make a near-hard edge instead of a fade between the colour and
    // transparency.
    pattern.setColorAt(0.501, Qt::transparent);
    pattern.setColorAt(1, Qt::transparent);
    canvas.save();
    canvas.setPen(QPen(QBrush(pattern), 1));
    canvas.drawLine(from, to);
    canvas.restore();
}

}  // namespace PainterHelper

namespace PointMath {

namespace {
double pick(double a, double b, bool larger) {
    // std::max and std::min return their first argument when a comparison involves NaN. This check
    // gives NaN whichever side holds it.
    if (std::isnan(a) || std::isnan(b)) return std::nan("");
    return larger ? std::max(a, b) : std::min(a, b);
}
}  // namespace

QPointF max(const QPointF& a, const QPointF& b) { return {pick(a.x(), b.x(), true), pick(a.y(), b.y(), true)}; }
QPointF min(const QPointF& a, const QPointF& b) { return {pick(a.x(), b.x(), false), pick(a.y(), b.y(), false)}; }

}  // namespace PointMath

}  // namespace zt
