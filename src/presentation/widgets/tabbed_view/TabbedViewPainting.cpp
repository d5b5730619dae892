/*
 * Paints a box decoration as a fill followed by flat border bands, and sums the room a frame takes
 * around its content. The fill is a plain rectangle when every corner radius is zero and a rounded
 * path otherwise.
 */
#include "presentation/widgets/tabbed_view/TabbedViewPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace zt {

void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& d) {
    // An empty rectangle draws nothing.
    if (rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const BorderRadius& r = d.radius;
    if (d.color.a > 0) {
        painter.setBrush(toQColor(d.color));
        // A radius equal to a default BorderRadius draws a plain rectangle.
        if (r == BorderRadius{}) {
            painter.drawRect(rect);
        } else {
            // Starts after the top-left corner and runs clockwise; each arcTo joins the previous
            // point with a straight edge, and a corner of radius r uses a 2r square at that
            // corner.
            QPainterPath path;
            path.moveTo(rect.left() + r.topLeft, rect.top());
            path.arcTo(QRectF(rect.right() - 2 * r.topRight, rect.top(), 2 * r.topRight, 2 * r.topRight), 90, -90);
            path.arcTo(QRectF(rect.right() - 2 * r.bottomRight, rect.bottom() - 2 * r.bottomRight, 2 * r.bottomRight,
                              2 * r.bottomRight), 0, -90);
            path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r.bottomLeft, 2 * r.bottomLeft, 2 * r.bottomLeft), 270,
                       -90);
            path.arcTo(QRectF(rect.left(), rect.top(), 2 * r.topLeft, 2 * r.topLeft), 180, -90);
            path.closeSubpath();
            painter.drawPath(path);
        }
    }
    // Border sides are bands filled inside the rectangle over the fill; where two sides meet, the
    // corner is painted twice.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Border& b = d.border;
    auto side = [&](const BorderSide& s, const QRectF& band) {
        if (s.isDrawn()) painter.fillRect(band, toQColor(s.color));
    };
    side(b.top, QRectF(rect.left(), rect.top(), rect.width(), b.top.width));
    side(b.bottom, QRectF(rect.left(), rect.bottom() - b.bottom.width, rect.width(), b.bottom.width));
    side(b.left, QRectF(rect.left(), rect.top(), b.left.width, rect.height()));
    side(b.right, QRectF(rect.right() - b.right.width, rect.top(), b.right.width, rect.height()));
    painter.restore();
}

QMarginsF frameMargins(const QMarginsF& margin, const BoxDecoration& decoration, const QMarginsF& padding) {
    // Example: margin 2, border 1 and padding 4 on a side give 7 on that side.
    return margin + decoration.border.widths() + padding;
}

}  // namespace zt
