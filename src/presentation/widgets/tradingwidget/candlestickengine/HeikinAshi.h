#pragma once

#include <QtGlobal>
#include <vector>

namespace zt {

class CandleStickList;

// One Heikin-Ashi candle.
struct HeikinAshiCandle {
    qint64 time = 0;
    double open = 0;
    double close = 0;
    double high = 0;
    double low = 0;
};

// The Heikin-Ashi candles of a series, one per list position (newest first). The oldest bar
// starts the run; a filler bar repeats the last candle without advancing the run.
std::vector<HeikinAshiCandle> computeHeikinAshi(const CandleStickList& candles);

}  // namespace zt
