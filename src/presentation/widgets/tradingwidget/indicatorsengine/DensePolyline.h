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
// butt ends and joins that follow the mean direction of the segments meeting there. The line is
// filled as ribbons of a few dozen segments each, which costs a fraction of stroking it with a
// pen. A point that is not finite breaks the line.
void strokeWide(QPainter& canvas, const std::vector<QPointF>& points, double width, const QColor& color);

}  // namespace DensePolyline

}  // namespace zt
