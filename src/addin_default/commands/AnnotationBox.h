#pragma once

#include <QRectF>
#include <QSizeF>

#include "addin_default/commands/ToolSupport.h"

class QPainter;

namespace zt {

// The boxes of the annotation tools: their size from the text they hold, their place kept inside
// the chart, and the paints they share.
namespace AnnotationBox {

inline constexpr double minWidth = 100;
inline constexpr double minHeight = 30;
inline constexpr double cornerRadius = 5;
inline constexpr double dotRadius = 5;

// The text laid out on one line: max(width + 20, 100) by max(height + 10, 30).
QSizeF measure(const TextValue& text);
// The box moved, on each axis alone, against the edge of the chart area (width W, height H)
// that it crosses; its size is kept.
QRectF fit(QRectF box, double W, double H);
// A rounded box (radius 5) filled with the colour.
void fillBox(QPainter& canvas, const QRectF& box, const Color& color);
// The text in the box by the style's alignments.
void drawTextIn(QPainter& canvas, const QString& text, const TextStyleValue& style, const QRectF& box);
// The same straight on the chart, in a colour its background does not swallow.
void drawTextOnChart(QPainter& canvas, const QString& text, const TextStyleValue& style, const QRectF& box);
// Whether the pixel is a place on the canvas: an unset point maps to none.
bool isPlaced(QPointF pixel);
// A filled dot of radius 5.
void drawDot(QPainter& canvas, QPointF at, const QColor& color);

}  // namespace AnnotationBox

}  // namespace zt
