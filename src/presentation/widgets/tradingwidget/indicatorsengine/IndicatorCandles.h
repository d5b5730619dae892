#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "presentation/widgets/tradingwidget/indicatorsengine/IndicatorLane.h"

namespace zt {

// The candles of a run as the engine's thread knows them without copying the history: either a
// whole series, or an earlier one whose newest bars are replaced by a few others (a live bar).
// The series the scripts receive is made from it once, on whichever thread asks first, so that
// a live update costs the engine's thread only the bars that changed.
class IndicatorCandles {
public:
    static constexpr size_t kValues = 6;  // per candle
    using Bar = std::array<double, kValues>;

    explicit IndicatorCandles(CandleSeries whole);
    // The first `kept` values of `base`, then `tail` (whole candles).
    IndicatorCandles(std::shared_ptr<const IndicatorCandles> base, size_t kept, std::vector<double> tail);
    IndicatorCandles(const IndicatorCandles&) = delete;
    IndicatorCandles& operator=(const IndicatorCandles&) = delete;

    // How many values (six per candle), and the newest candle's (none when empty).
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Bar& newest() const { return newest_; }
    // Whether both give the same values, when that is known without reading the history: the
    // same series, or this one the other with its newest bars given again unchanged.
    bool sameAs(const std::shared_ptr<const IndicatorCandles>& other) const;

    // The series; made on the first call, on the calling thread. Any thread.
    CandleSeries series() const;

private:
    size_t size_ = 0;
    Bar newest_{};
    mutable std::mutex mutex_;
    mutable CandleSeries series_;                             // once made
    mutable std::shared_ptr<const IndicatorCandles> base_;  // until then
    size_t kept_ = 0;
    mutable std::vector<double> tail_;  // until made
};

using IndicatorCandlesPtr = std::shared_ptr<const IndicatorCandles>;

}  // namespace zt
