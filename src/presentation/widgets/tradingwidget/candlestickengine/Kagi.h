#pragma once

#include <QColor>
#include <QLineF>
#include <vector>

namespace zt {

class CandleStickList;

// The reversal amount of a kagi chart: the plain mean of the true range of the 14 newest real
// bars (each against the next older real bar's close, or its own close for the oldest loaded
// bar; filler bars are passed over); 0 with fewer than 14 real bars.
double kagiAverageTrueRange(const CandleStickList& candles);

// One close of a kagi run, in pixels, with the colour of its bar.
struct KagiPoint {
    double x = 0;
    double y = 0;
    bool up = true;  // the bar's own colour
};

struct KagiLine {
    QLineF line;
    bool up = true;
};

// The lines of a kagi run over closes given from the newest to the oldest painted bar: the
// first only starts the run; each next one draws a vertical line at the last point when it
// reverses the direction by at least reversalPx (the line keeps the bar's colour and the
// colour becomes that of the new direction), then a horizontal line to itself. y grows
// downwards; the run starts going up.
std::vector<KagiLine> kagiLines(const std::vector<KagiPoint>& points, double reversalPx);

}  // namespace zt
