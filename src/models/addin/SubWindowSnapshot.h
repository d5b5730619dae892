#pragma once

#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "models/addin/ChartTimeMapping.h"

namespace zt {

// The numbers that map time and price to pixels in one sub-window (the price pane or an
// indicator pane), filled anew at every build and layout of the sub-window: tools read them at
// the moment of a gesture or a paint and keep nothing from them.
//
// x = (time - leftTime) / pixelToTimeRatio, y = height - (price - low) / pricePerPixel, in
// pixels local to the sub-window's drawing area, y growing downwards.
class SubWindowSnapshot {
public:
    double low = 0;            // price at the bottom edge
    double pricePerPixel = 0;  // (high - low) / height
    double height = 0;         // pixels, used for price mapping
    double candleWidth = 0;    // the controller's candle width
    double width = 0;          // sub-window width - 70 (price column)
    double maxHeight = 0;      // full height of the sub-window's layout
    QPointF globalOffset;      // top-left corner of the drawing layer in screen coordinates
    std::optional<QString> indicatorKey;  // none for the main price sub-window
    // The chart's time mapping; assigned at the sub-window's first build. Without it the left
    // time and the ratio are 0.
    std::shared_ptr<const ChartTimeMapping> controller;
    // Whether the sub-window paints in the dark theme (hovered handles are white, else black).
    bool darkTheme = true;

    qint64 leftTime() const { return controller ? controller->leftTime() : 0; }
    double pixelToTimeRatio() const { return controller ? controller->pixelToTimeRatio() : 0; }

    // (time - leftTime) / pixelToTimeRatio.
    double computeX(qint64 time) const;
    // leftTime + x × pixelToTimeRatio, truncated towards zero; a result that is not a finite
    // number (no mapping yet) gives leftTime.
    qint64 computeTime(double x) const;
    // height - (price - low) / pricePerPixel.
    double computeY(double price) const { return height - (price - low) / pricePerPixel; }
    // low + (height - y) × pricePerPixel.
    double computePrice(double y) const { return low + (height - y) * pricePerPixel; }

    QPointF localToScreen(const QPointF& point) const { return point + globalOffset; }
};

// A real epoch-millisecond time truncated towards zero; none when it is not a finite number
// that a time can hold.
std::optional<qint64> truncatedTime(double time);

}  // namespace zt
