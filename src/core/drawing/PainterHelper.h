#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "core/drawing/TextAlign.h"

class QPainter;

namespace zt {

// The look of a painted text: its font and colour.
struct TextPaintStyle {
    QFont font;
    QColor color = Qt::black;
};

// Helpers that place texts, icons, arrow heads and dotted lines on a canvas. Texts are laid
// out on one line, left to right, without a width limit, and are never clipped. Each helper
// leaves the painter's state as it found it.
namespace PainterHelper {

// Size of the text laid out on one line.
QSizeF getTextSize(const QString& text, const TextPaintStyle& style);

// Nothing for an empty text; drawTextOnLine when onLine, else drawTextOnBox.
void drawText(QPainter& canvas, const QString& text, const TextPaintStyle& style, TextHAlignValue alignH,
              TextVAlignValue alignV, double x1, double y1, double x2, double y2, bool onLine = false);
// The text placed in the box by the alignments; a middle position is rounded down the page to
// a whole pixel.
void drawTextOnBox(QPainter& canvas, const QString& text, const TextPaintStyle& style, TextHAlignValue alignH,
                   TextVAlignValue alignV, double left, double top, double right, double bottom);
// The text written along the line from (x1, y1) to (x2, y2): alignH places it along the line,
// alignV puts it on (top), across (middle) or under (bottom) the line.
void drawTextOnLine(QPainter& canvas, const QString& text, const TextPaintStyle& style, TextHAlignValue alignH,
                    TextVAlignValue alignV, double x1, double y1, double x2, double y2);
// The text with its left edge at x and its bottom edge at y.
void drawTextAt(QPainter& canvas, const QString& text, const TextPaintStyle& style, double x, double y);

// The order mark: glyph U+E868 of the Material icon font at 18 px, top-left corner at the
// offset, in the given colour or else the painter's pen colour.
void drawIcon(QPainter& canvas, const QPointF& offset, const std::optional<QColor>& color = std::nullopt);

// An arrow head at the end point (at the start point, pointing away from the end, when
// atStart): straight is an open V stroked with the pen, full a filled triangle, dot a filled
// circle of radius 5, all in the pen's colour; none draws nothing.
void drawArrow(QPainter& canvas, const QPen& paint, QPointF start, QPointF end, bool atStart, ArrowType type);

// A line dashed by a diagonal pattern fixed to the canvas: 6 px drawn and 6 px left out along
// a horizontal or vertical line.
void drawDottedLine(QPainter& canvas, const QColor& color, const QPointF& from, const QPointF& to);

}  // namespace PainterHelper

// Point-wise larger and smaller of two points; a NaN coordinate gives NaN.
namespace PointMath {
QPointF max(const QPointF& a, const QPointF& b);
QPointF min(const QPointF& a, const QPointF& b);
}  // namespace PointMath

}  // namespace zt
