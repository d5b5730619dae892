/*
 * Builds the paths of a tour's grey layer: the padded hole over the target, and the layer with
 * that hole cut out.
 */
#include "presentation/widgets/showcaseview/RRectClipper.h"

#include "presentation/theming/ApplicationTheme.h"

namespace zt {

QPainterPath RRectClipper::holePath() const {
    const QRectF hole = area.marginsAdded(padding);
    if (isCircle) {
        QPainterPath path;
        // Half the longer side: a 40×20 hole gets a circle of radius 20.
        const double r = std::max(hole.width(), hole.height()) / 2;
        path.addEllipse(hole.center(), r, r);
        return path;
    }
    return roundedRectPath(hole, radius);
}

QPainterPath RRectClipper::getClip(const QRectF& bounds) const {
    QPainterPath path;
    // Under odd-even fill, the hole inside the outer rectangle counts as outside.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(bounds);
    path.addPath(holePath());
    return path;
}

}  // namespace zt
