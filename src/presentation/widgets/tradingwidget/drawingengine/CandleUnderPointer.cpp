#include "presentation/widgets/tradingwidget/drawingengine/CandleUnderPointer.h"

#include <cmath>

#include "models/addin/ChartTimeMapping.h"
#include "models/candles/CandleStickList.h"

namespace zt::CandleUnderPointer {

namespace {

// The time under x as a real number; none while the mapping is not laid out.
std::optional<double> timeAt(const ChartTimeMapping& mapping, double x) {
    const double ratio = mapping.pixelToTimeRatio();
    if (!(ratio > 0) || !std::isfinite(ratio) || !std::isfinite(x)) return std::nullopt;
    return static_cast<double>(mapping.leftTime()) + x * ratio;
}

// First index (newest first, so times fall) whose open time is at or before t.
size_t firstAtOrBefore(const CandleStickList& candles, double t) {
    size_t lo = 0, hi = candles.length();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (static_cast<double>(candles[mid].time) > t) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace

std::optional<size_t> nearestIndex(const CandleStickList& candles, const ChartTimeMapping& mapping, double x,
                                   std::optional<qint64> until) {
    const std::optional<double> t = timeAt(mapping, x);
    if (!t || candles.isEmpty()) return std::nullopt;
    const size_t newest = until ? firstAtOrBefore(candles, static_cast<double>(*until)) : 0;
    const size_t n = candles.length();
    if (newest >= n) return std::nullopt;
    size_t older = firstAtOrBefore(candles, *t);
    if (older <= newest) return newest;
    if (older >= n) return n - 1;
    // Between a newer candle (after t) and an older one (at or before t): the nearer wins, the
    // older on a tie.
    const double toNewer = static_cast<double>(candles[older - 1].time) - *t;
    const double toOlder = *t - static_cast<double>(candles[older].time);
    return toNewer < toOlder ? older - 1 : older;
}

std::optional<qint64> slotTime(const CandleStickList* candles, const ChartTimeMapping& mapping, double x,
                               qint64 timeframeMs) {
    const std::optional<double> t = timeAt(mapping, x);
    if (!t) return std::nullopt;
    if (!candles || candles->isEmpty() || timeframeMs <= 0) return static_cast<qint64>(std::trunc(*t));
    const qint64 newest = candles->first().time;
    const qint64 oldest = candles->last().time;
    // Beyond the loaded bars the slots keep the timeframe's spacing from the nearer end.
    const auto onGrid = [&](qint64 end) {
        const double steps = std::round((*t - static_cast<double>(end)) / static_cast<double>(timeframeMs));
        return end + static_cast<qint64>(steps) * timeframeMs;
    };
    if (*t > static_cast<double>(newest)) return onGrid(newest);
    if (*t < static_cast<double>(oldest)) return onGrid(oldest);
    return (*candles)[*nearestIndex(*candles, mapping, x)].time;
}

}  // namespace zt::CandleUnderPointer
