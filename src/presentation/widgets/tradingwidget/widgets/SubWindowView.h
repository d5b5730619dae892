#pragma once

#include <QString>
#include <optional>

namespace zt {

class CandleStickList;
class IndicatorsEngine;
class SubWindowSnapshot;

// What a sub-window's view is computed from.
struct SubWindowViewInputs {
    const CandleStickList* candles = nullptr;
    int scrollIndex = 0;
    double candleWidth = 6;
    std::optional<double> fixedLow;   // a fixed price scale, both set, or automatic
    std::optional<double> fixedHigh;
    std::optional<QString> indicatorKey;  // none for the main (price) sub-window
    std::optional<qint64> replayTime;     // replay on with a replay time
    IndicatorsEngine* indicators = nullptr;
    double width = 0;   // the whole sub-window, price column included
    double height = 0;
    // The indicators already ran over the visible bars (the chart ran its panes together).
    bool indicatorsRan = false;
};

// The visible bars and the price range of a sub-window.
struct SubWindowView {
    bool hasBars = false;   // the series holds a bar; without one the sub-window shows nothing
    qint64 first = 0;       // visible bars: list positions first to last, both included
    qint64 last = -1;
    bool loadMore = false;  // the oldest loaded bar is in view: older bars are wanted
    bool empty = false;     // the automatic range found no value: an empty area
    double low = 0;
    double high = 0;
};

// The visible bars (the replay time cutting off newer bars) and what the chart area of the
// snapshot holds, as the indicators' run over them needs it; nothing else is set.
SubWindowView subWindowBars(const SubWindowViewInputs& in, SubWindowSnapshot& snapshot);

// The visible bars (the replay time cutting off newer bars), the indicators run over them, the
// price range (fixed, or fitted to the visible bars and the indicator drawings with a 10 %
// margin, at least 20 wide when flat) and the snapshot filled with the result.
SubWindowView computeSubWindowView(const SubWindowViewInputs& in, SubWindowSnapshot& snapshot);

// The fixed scale after a vertical drag of dy px on the price column of a sub-window h px
// high: both ends move out by dy / h of the span (in when dy is negative). The span never
// falls below a small positive part of the price level, so the range never inverts.
std::pair<double, double> dragPriceColumn(double low, double high, double dy, double h);
// The fixed scale after a drag in the chart area: the range follows the pointer by dy px.
std::pair<double, double> dragPriceRange(double low, double high, double dy, double h);

}  // namespace zt
