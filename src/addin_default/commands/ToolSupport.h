#pragma once

#include <QPen>
#include <QPointF>
#include <QRectF>
#include <Qt>
#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/drawing/Color.h"
#include "core/drawing/PainterHelper.h"
#include "models/addin/DrawingCommandFactory.h"
#include "models/addin/SubWindowSnapshot.h"
#include "models/addin/drawing/DrawingCommand.h"
#include "models/addin/dynamic/PropertyValues.h"

namespace zt {

class ChartingSnapshot;

// What the drawing tools share: their default colours and texts, the mapping between the
// pointer and a drawing point, and the paints their painters make of their properties.
namespace ToolSupport {

inline constexpr const char* lineDescription = "The line's color & style.";
inline constexpr const char* textDescription = "Some textual content, with position and style attributes.";

// The standard palette's blue, RGB (33, 150, 243), at the given alpha.
Color blue(double alpha = 1);
// White, 14, centred on the line, no text.
std::shared_ptr<TextValue> defaultText();

// The time and price under the pointer.
DrawingPoint pointerPoint(const SubWindowSnapshot& subWindow, double x, double y);
// The pixel of a drawing point.
QPointF toPixels(const SubWindowSnapshot& subWindow, const DrawingPoint& point);
// The index of the handle in the drawing's anchor path; -1 when absent.
int anchorIndex(const DrawingCommand& command, const AnchorPoint& anchor);
// Moves the first handles of the drawing's anchor path (at most `count`) to its points.
void placeAnchors(DrawingCommand& command, size_t count = std::numeric_limits<size_t>::max());
// The chart the tool works on; raises std::logic_error when it is on none.
ChartingSnapshot& chartOf(const DrawingCommand& command);
void setCursor(const DrawingCommand& command, Qt::CursorShape cursor);

// The property's value; a missing property or one of another kind raises std::runtime_error.
template <typename T>
std::shared_ptr<T> require(const DrawingCommand& command, const QString& name) {
    std::shared_ptr<T> value = command.findValue<T>(name);
    if (!value) throw std::runtime_error("The drawing " + command.className().toStdString() + " has no property " +
                                         name.toStdString() + " of kind " + T::kind);
    return value;
}

// A coordinate of a straight line on whole pixels for its pen width: an odd width (and 0, the
// thinnest line) lies on the centre line of the pixel the coordinate falls in, an even width on
// the nearest pixel edge. A 1-px line through a clicked pixel then fills that one row or column
// in its full colour rather than two rows at half strength.
double crisp(double v, double penWidth);
QPointF crisp(QPointF p, double penWidth);
// A line with the canvas's pen on whole pixels: a level line on its row, an upright one on its
// column, any other with both ends on pixel centres.
void drawCrispLine(QPainter& canvas, QPointF a, QPointF b);
// A rectangle's outline with the canvas's pen, its edges on whole pixels.
void drawCrispRect(QPainter& canvas, const QRectF& rect);

// A stroke of the border's colour and thickness (0: the thinnest line), flat ends.
QPen linePen(const BorderValue& border);
TextPaintStyle textStyle(const TextStyleValue& style);
// The style as painted on a chart view: a text colour that the chart's background would swallow
// (the default white on the light theme) takes the theme's text colour, with its own alpha. On
// an image the style is kept.
TextPaintStyle textStyle(const TextStyleValue& style, const QPainter& canvas);
// The text of the value along the line from a to b (nothing for an empty text).
void drawTextAlong(QPainter& canvas, const TextValue& text, QPointF a, QPointF b);

}  // namespace ToolSupport

// The factory of a tool: a fresh command in its initial state.
template <typename T>
class ToolFactory final : public DrawingCommandFactory {
public:
    std::shared_ptr<DrawingCommand> create() const override { return std::make_shared<T>(); }
};

}  // namespace zt
