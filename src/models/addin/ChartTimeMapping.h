#pragma once

#include <QtGlobal>

namespace zt {

// The time mapping of a chart, which its controller keeps: the epoch milliseconds at the left
// edge of the chart area and the milliseconds per pixel. Every sub-window of the chart maps
// time to x with it.
class ChartTimeMapping {
public:
    virtual ~ChartTimeMapping() = default;
    virtual qint64 leftTime() const = 0;
    virtual double pixelToTimeRatio() const = 0;
};

}  // namespace zt
