#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace zt {

// The candles of a run as the scripts receive them: six numbers per candle (time, open,
// close, high, low, volume), oldest first.
using CandleSeries = std::shared_ptr<const std::vector<double>>;

class IndicatorCandles;
using IndicatorCandlesPtr = std::shared_ptr<const IndicatorCandles>;

// The candles of a run without copying the history: the start of a shared series, then a few
// candles of its own (a live bar, bars opened since). Each remembers the candles it was made
// from, so that whoever holds earlier ones learns which values changed without reading them.
class IndicatorCandles {
public:
    static constexpr size_t kValues = 6;  // per candle
    using Bar = std::array<double, kValues>;

    explicit IndicatorCandles(CandleSeries whole);
    // The first `kept` values of `base`, then `tail` (whole candles).
    IndicatorCandles(const IndicatorCandlesPtr& base, size_t kept, std::vector<double> tail);
    IndicatorCandles(const IndicatorCandles&) = delete;
    IndicatorCandles& operator=(const IndicatorCandles&) = delete;

    // How many values (six per candle), and the newest candle's (none when empty).
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Bar& newest() const { return newest_; }
    // The values, in order: the shared start, then the candles of its own.
    std::array<std::span<const double>, 2> parts() const;
    // The values from `at` to the end of the part that holds it (none past the end).
    std::span<const double> partFrom(size_t at) const;
    // How many values at the start are the same in both, when that is known without reading
    // the history: the same candles, or these made from the others (directly or not).
    std::optional<size_t> sameStart(const IndicatorCandlesPtr& earlier) const;
    // Whether both give the same values; reads only what changed when that is known.
    bool sameAs(const IndicatorCandlesPtr& other) const;

    // The values in one series; made on the first call when they lie in two parts. Any thread.
    CandleSeries series() const;

private:
    struct Ancestor {
        std::weak_ptr<const IndicatorCandles> candles;
        size_t sameStart = 0;
    };
    static constexpr size_t kMaxAncestors = 16;

    CandleSeries shared_;
    size_t sharedUsed_ = 0;
    std::vector<double> own_;
    size_t size_ = 0;
    Bar newest_{};
    std::vector<Ancestor> ancestors_;  // the nearest first
    mutable std::mutex mutex_;
    mutable CandleSeries series_;  // once made
};

}  // namespace zt
