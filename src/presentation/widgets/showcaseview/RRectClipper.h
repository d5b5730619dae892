#pragma once

#include "presentation/theming/ApplicationThemeData.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

namespace zt {

// The clip of a tour's grey layer: the whole area with, by the even-odd rule, a hole over the
// target grown by the padding, with rounded corners (or a circle around it).
struct RRectClipper {
    bool isCircle = false;
    BorderRadius radius;
    QMarginsF padding;
    QRectF area;  // the target's rectangle

    // The hole alone.
    QPainterPath holePath() const;
    // The clip path for a layer of the given bounds.
    QPainterPath getClip(const QRectF& bounds) const;

    bool operator==(const RRectClipper&) const = default;
};

}  // namespace zt
