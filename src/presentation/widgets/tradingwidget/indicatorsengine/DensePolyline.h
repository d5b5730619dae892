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
// that is not finite breaks the line. A dense left-to-right run (a series over many candles)
// under a painter that only translates is painted as one bar per device pixel column, spanning
// the heights its stroke covers there, all set into one image; any other run is filled as
// ribbons of a few dozen segments each. Either costs a fraction of stroking it with a pen,
// whose cost grows with the height the line travels.
void strokeWide(QPainter& canvas, const std::vector<QPointF>& points, double width, const QColor& color);

}  // namespace DensePolyline

}  // namespace zt
