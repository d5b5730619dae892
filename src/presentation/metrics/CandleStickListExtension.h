#pragma once

#include <QColor>
#include <functional>
#include <vector>

#include "models/candles/CandleStick.h"
#include "presentation/metrics/CompactLineChart.h"

namespace zt::CandleStickListExtension {

// The years of daily candles (newest first) overlaid on the calendar of the year 2000, one line
// per year from the current local year back to three years before it, each starting at 0 % on
// its first candle. colorOfYear gives a year's colour (grey when invalid).
std::vector<ChartLine> toChartLines(const std::vector<CandleStick>& candles,
                                    const std::function<QColor(int year)>& colorOfYear, int currentYear);

}  // namespace zt::CandleStickListExtension
