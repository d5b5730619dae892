#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace zt {

// One placed tile of a squarified treemap: the index of its value in the caller's list, its
// area in px² and its rectangle.
struct TreemapCell {
    int index = -1;
    double area = 0;
    QRectF rect;
};

// Cuts a rectangle of the given size into one tile per value, each tile's area proportional to
// its value, in rows that keep the tiles close to squares. Values are taken largest first, equal
// values in the caller's order; a tile joins the open row only while it makes the row's worst
// aspect ratio strictly better. A wide free rectangle takes a row as a column at its left, any
// other as a strip along its top.
//
// Values that are not above 0 (or not finite) get no tile; a total of 0 gives no tiles. The
// cells come in placement order.
std::vector<TreemapCell> squarifiedTreemapLayout(const std::vector<double>& values, const QSizeF& size);

}  // namespace zt
