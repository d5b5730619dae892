/*
 * Computes the kagi reversal amount from recent true ranges and turns a run of pixel closes into
 * the kagi chart's vertical and horizontal segments.
 */
#include "presentation/widgets/tradingwidget/candlestickengine/Kagi.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "models/candles/CandleStickList.h"

namespace zt {

double kagiAverageTrueRange(const CandleStickList& candles) {
    constexpr size_t period = 14;
    // Filler bars have no prices: the run goes over the real bars, each against the next older
    // real bar.
    std::vector<const CandleStick*> bars;
    // Collects up to 15 real bars, newest first; the fifteenth only gives the previous close for
    // the fourteenth.
    for (size_t k = 0; k < candles.length() && bars.size() <= period; ++k)
        if (!candles[k].isFiller) bars.push_back(&candles[k]);
    if (bars.size() < period) return 0;
    double sum = 0;
    for (size_t k = 0; k < period; ++k) {
        const CandleStick& c = *bars[k];
        // With exactly 14 real bars the oldest has no older one, so its true range is its own high
        // − low.
        const double previous = k + 1 < bars.size() ? bars[k + 1]->close : c.close;
        sum += std::max({c.high - c.low, std::abs(c.high - previous), std::abs(c.low - previous)});
    }
    return sum / period;
}

std::vector<KagiLine> kagiLines(const std::vector<KagiPoint>& points, double reversalPx) {
    std::vector<KagiLine> lines;
    std::optional<QPointF> last;
    bool directionUp = true;
    for (const KagiPoint& p : points) {
        if (!last) {
            last = QPointF(p.x, p.y);
            continue;
        }
        bool colourUp = p.up;
        const double d = p.y - last->y();
        // With directionUp, last y 100, p.y 90 and reversalPx 8: d = −10 ≤ −8, so a vertical line
        // from 100 to 90 is added and the direction flips.
        if ((directionUp && d <= -reversalPx) || (!directionUp && d >= reversalPx)) {
            lines.push_back({QLineF(last->x(), last->y(), last->x(), p.y), colourUp});
            directionUp = !directionUp;
            // After a reversal the horizontal line takes the new direction's colour, not the
            // bar's.
            colourUp = directionUp;
        }
        // Starts at the last x but the new y, so it continues from the vertical line's end.
        lines.push_back({QLineF(last->x(), p.y, p.x, p.y), colourUp});
        last = QPointF(p.x, p.y);
    }
    return lines;
}

}  // namespace zt
