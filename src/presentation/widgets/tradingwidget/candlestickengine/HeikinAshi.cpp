/*
 * Builds Heikin-Ashi candles from a newest-first list by walking positions from the oldest to the
 * newest, so each candle's open can come from the candle built just before it, which is the next
 * older one.
 */
#include "presentation/widgets/tradingwidget/candlestickengine/HeikinAshi.h"

#include <algorithm>

#include "models/candles/CandleStickList.h"

namespace zt {

std::vector<HeikinAshiCandle> computeHeikinAshi(const CandleStickList& candles) {
    const size_t n = candles.length();
    std::vector<HeikinAshiCandle> out(n);
    if (n == 0) return out;
    const CandleStick& oldest = candles[n - 1];
    // The oldest bar starts the run: open 10, high 14, low 8, close 12 gives open 11 and close 11,
    // with the bar's own high and low.
    HeikinAshiCandle last{oldest.time, (oldest.open + oldest.close) / 2,
                          (oldest.open + oldest.high + oldest.low + oldest.close) / 4, oldest.high, oldest.low};
    out[n - 1] = last;
    // Counts k from n − 2 down to 0; testing before the decrement keeps the unsigned index from
    // wrapping. With n = 1 the body never runs.
    for (size_t k = n - 1; k-- > 0;) {
        const CandleStick& c = candles[k];
        if (c.isFiller) {
            // The copy keeps the last real candle's time, not the filler's own.
            out[k] = last;
            continue;
        }
        HeikinAshiCandle ha;
        ha.time = c.time;
        ha.open = (last.open + last.close) / 2;
        ha.close = (c.open + c.high + c.low + c.close) / 4;
        // High and low are widened to take in the new body.
        ha.high = std::max({c.high, ha.open, ha.close});
        ha.low = std::min({c.low, ha.open, ha.close});
        out[k] = ha;
        last = ha;
    }
    return out;
}

}  // namespace zt
