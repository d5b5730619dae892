#pragma once

#include <QtGlobal>
#include <optional>

namespace zt {

class CandleStickList;
class ChartTimeMapping;

// The bar a pointer column names. Candles are centred on their open time, so the bar under x is
// the one whose time-x lies nearest x on the chart's time mapping. The OHLC legend and the
// cross-hair's time label both use it, so they always name the same bar.
namespace CandleUnderPointer {

// Index (newest first) of the candle whose time-x is nearest x, among the candles at or before
// `until` when given; none without such a candle or without a time mapping.
std::optional<size_t> nearestIndex(const CandleStickList& candles, const ChartTimeMapping& mapping, double x,
                                   std::optional<qint64> until = std::nullopt);

// The open time of the bar slot under x: the nearest candle's over the loaded bars, the slot
// grid continued from the nearer end beyond them (empty slots right of the newest bar, space
// left of the oldest). None without a time mapping; the raw time under x without candles.
std::optional<qint64> slotTime(const CandleStickList* candles, const ChartTimeMapping& mapping, double x,
                               qint64 timeframeMs);

}  // namespace CandleUnderPointer

}  // namespace zt
