/*
 * Works out which bars a sub-window shows and the price range it spans, and turns vertical drags
 * into new fixed scales. subWindowBars picks the visible list positions from the scroll index, the
 * chart width and the replay time, and writes the chart area's width, the height and the indicator
 * key into the snapshot. computeSubWindowView builds on it: it runs the indicators over those bars
 * unless they already ran, takes or fits the range and fills the snapshot's price mapping. The two
 * drag functions only compute a new low and high from the old ones.
 */
#include "presentation/widgets/tradingwidget/widgets/SubWindowView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "models/addin/SubWindowSnapshot.h"
#include "models/candles/CandleStickList.h"
#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorsEngine.h"

namespace zt {

namespace {

// The price column's width, taken off the sub-window's width to give the chart area.
constexpr double priceColumn = 70;

void visibleBars(const SubWindowViewInputs& in, SubWindowView& view) {
    const qint64 n = static_cast<qint64>(in.candles->length());
    // Example: width 670 and candleWidth 6 give 100 slots; with scrollIndex 0 and 50 bars, last is
    // 49 and loadMore is set.
    const qint64 slotCount = static_cast<qint64>(std::trunc((in.width - priceColumn) / in.candleWidth));
    view.last = std::min<qint64>(in.scrollIndex + slotCount, n - 1);
    view.first = std::max(in.scrollIndex, 0);
    view.loadMore = view.last == n - 1;
    if (!in.replayTime) return;
    // The list runs from the newest bar at position 0, so the first bar at or before the replay
    // time becomes the first shown, never past last; if no bar is that old, first stays.
    for (qint64 i = 0; i < n; ++i) {
        if ((*in.candles)[static_cast<size_t>(i)].time <= *in.replayTime) {
            view.first = std::min(std::max(view.first, i), view.last);
            return;
        }
    }
}

}  // namespace

SubWindowView subWindowBars(const SubWindowViewInputs& in, SubWindowSnapshot& snapshot) {
    SubWindowView view;
    if (!in.candles || in.candles->isEmpty()) return view;
    view.hasBars = true;
    snapshot.indicatorKey = in.indicatorKey;
    snapshot.width = in.width - priceColumn;
    snapshot.maxHeight = in.height;
    visibleBars(in, view);
    return view;
}

SubWindowView computeSubWindowView(const SubWindowViewInputs& in, SubWindowSnapshot& snapshot) {
    SubWindowView view = subWindowBars(in, snapshot);
    if (!view.hasBars) return view;
    const double h = in.height;
    // The visible bars are read in place: a live bar computes the view at every frame.
    const CandleStickList& candles = *in.candles;
    const size_t first = static_cast<size_t>(view.first);
    // When last is below first there are no bars to scan.
    const size_t end = view.last >= view.first ? static_cast<size_t>(view.last) + 1 : first;
    if (in.indicators && !in.indicatorsRan)
        in.indicators->executeIndicators(snapshot, in.indicatorKey, *in.candles, view.first, view.last + 1);

    double low = 0, high = 0;
    if (in.fixedLow && in.fixedHigh) {
        low = *in.fixedLow;
        high = *in.fixedHigh;
    } else if (end > first) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        high = -inf;
        low = inf;
        // Only the price pane folds the candles' own highs and lows in; filler bars are skipped.
        if (!in.indicatorKey) {
            for (size_t k = first; k < end; ++k) {
                const CandleStick& c = candles[k];
                if (c.isFiller) continue;
                high = std::max(high, c.high);
                low = std::min(low, c.low);
            }
        }
        if (in.indicators) {
            // The indicators get the time span from the oldest to the newest visible bar and the
            // range found so far.
            const auto [l, hi] =
                in.indicators->getExtremes(candles[end - 1].time, candles[first].time, in.indicatorKey, low, high);
            low = std::min(low, l);
            high = std::max(high, hi);
        }
        // Still infinite means neither the candles nor the indicators gave a value.
        if (std::isinf(low) || std::isinf(high)) {
            view.empty = true;
            return view;
        }
        // Example: 100..200 gets a margin of 10, so 90..210; at h 600 that is 0.2 per pixel.
        const double margin = (high - low) * 0.1;
        low -= margin;
        high += margin;
    }
    // A flat range, or no visible bars without a fixed scale (0..0), opens to 20 wide.
    if (low == high) {
        low -= 10;
        high += 10;
    }
    view.low = low;
    view.high = high;
    snapshot.low = low;
    snapshot.pricePerPixel = (high - low) / h;
    snapshot.height = h;
    snapshot.candleWidth = in.candleWidth;
    return view;
}

std::pair<double, double> dragPriceColumn(double low, double high, double dy, double h) {
    // Example: 100..200 with dy 30 on h 300 moves each end by 10, giving 90..210.
    const double move = dy / h * (high - low);
    double newLow = low - move;
    double newHigh = high + move;
    const double middle = (low + high) / 2;
    const double minSpan = std::max(std::abs(middle) * 1e-4, 1e-12);
    // The negated test also catches a NaN span. Example: a middle of 150 gives a minimum span of
    // 0.015.
    if (!(newHigh - newLow >= minSpan)) {
        newLow = middle - minSpan / 2;
        newHigh = middle + minSpan / 2;
    }
    return {newLow, newHigh};
}

std::pair<double, double> dragPriceRange(double low, double high, double dy, double h) {
    // A positive dy (pointer down) raises both ends, so the shown prices move down with the
    // pointer.
    const double shift = dy / h * (high - low);
    return {low + shift, high + shift};
}

}  // namespace zt
