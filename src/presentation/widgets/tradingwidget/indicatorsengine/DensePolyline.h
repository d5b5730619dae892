#pragma once

#include <QColor>
#include <QPointF>
#include <vector>

class QPainter;

namespace zt {

// Painting of poly-lines with many more points than pixel columns, as a chart line over
// thousands of candles is.
namespace DensePolyline {

// The points with each run of consecutive points in one pixel column (same floor of x) cut to
// its first, its lowest and highest (in their order) and its last point. Drawn, the line keeps
// its shape: it still joins the columns where it did and spans the same heights in each.
// Points that are not finite are kept as they are.
std::vector<QPointF> columnExtremes(const std::vector<QPointF>& points);

// Strokes the open line width pixels wide (more than 1) in the colour, antialiased, with
// butt ends and joins that follow the mean direction of the segments meeting there. A point
// that is not finite breaks the line. A left-to-right run (a series over candles, however
// many a column holds) under a painter that only translates is painted as one bar per device
// pixel column, spanning the heights its stroke covers there, all set into images of bands of
// columns; any other run is filled as ribbons of a few dozen segments each. Either costs a
// fraction of stroking it with a pen, whose cost grows with the height the line travels.
void strokeWide(QPainter& canvas, const std::vector<QPointF>& points, double width, const QColor& color);
// The same, for the points from `begin` to `end`.
void strokeWide(QPainter& canvas, const QPointF* begin, const QPointF* end, double width, const QColor& color);

// Fills the closed polygon in the colour, even-odd, when its outline is dense (at least two
// points for each pixel column middle its edges cross, as the area between two series over many
// candles) and the painter does no more than translate: the middle of each device pixel column
// is cut where it crosses the outline, every pixel taking the share of its height that lies
// inside. False, painting nothing, for any other polygon or painter.
bool fillDense(QPainter& canvas, const std::vector<QPointF>& points, const QColor& color);

}  // namespace DensePolyline

}  // namespace zt
