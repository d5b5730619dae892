#pragma once

#include <cstdint>
#include <functional>
#include <cstddef>
#include <span>
#include <vector>

namespace zt {

// Moving statistics of series of doubles, one value per bar, oldest first. Each computes the
// same numbers as the indicator scripts' own helpers of the same name, operation for operation,
// so that the two agree to the last bit: NaN marks an undefined value, in the input as in the
// output, and the warm-up of each window is NaN.
//
// `out` has the length of the input and is written whole. A period is at least 1. The long
// sums that a window needs afresh now and then poll `stop` first; when it answers true the
// computation ends there and returns false, leaving `out` partly written.
namespace SeriesMath {

using StopCheck = std::function<bool()>;

// Simple moving average; a NaN starts the window over.
bool sma(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop);
// The running sum of the average's window and how many values it holds.
struct SmaState {
    double total = 0;
    std::int64_t count = 0;
};
// The average with what it needs to go on later: `states[c]` holds the window after the value at
// (c + 1) * kSmaStride - 1.
struct SmaTrail {
    static constexpr std::size_t kSmaStride = 256;
    std::vector<SmaState> states;
};
// As sma, keeping the trail.
bool sma(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop,
         SmaTrail& trail);
// Goes on with the average of values that begin as the ones `trail` was kept for did, from `from`
// (a multiple of the stride with a state kept before it): `out` holds the average up to `from`
// already; writes the rest, and the trail goes on with these values.
bool smaFrom(std::span<const double> values, std::int64_t period, std::size_t from, std::span<double> out,
             const StopCheck& stop, SmaTrail& trail);
// Linearly weighted moving average (the newest value weighs `period`), from the first defined
// value on.
bool wma(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop);
// Moving average with the weight alpha on the newest value, started from the simple average
// of the first `period` values from the first defined one: alpha 2 / (period + 1) gives the
// exponential average, 1 / period Wilder's.
void smoothed(std::span<const double> values, std::int64_t period, double alpha, std::span<double> out);
// Population standard deviation of the last `period` values wherever `mean` (the simple
// average over the period, as long as the values) is defined.
bool stdev(std::span<const double> values, std::int64_t period, std::span<const double> mean, std::span<double> out,
           const StopCheck& stop);
// Sum of the last `period` values.
bool sum(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop);
// Highest (sign 1) or lowest (sign -1) of the last `period` values: the newest value when it
// is NaN, else the extreme of the defined ones.
void extreme(std::span<const double> values, std::int64_t period, int sign, std::span<double> out);
// Relative strength index with Wilder's averages of gains and losses.
void rsi(std::span<const double> values, std::int64_t period, std::span<double> out);

// The averages of gains and losses after a value of the index.
struct RsiState {
    double gain = 0;
    double loss = 0;
};
// The rsi with what it needs to go on later: `states[c]` holds the averages after the value at
// (c + 1) * kRsiStride - 1, from the first value the index is defined at (`defined`) on.
struct RsiTrail {
    static constexpr std::size_t kRsiStride = 256;
    std::size_t defined = 0;  // none while it is past the values
    std::vector<RsiState> states;
};
// As rsi, keeping the trail.
void rsi(std::span<const double> values, std::int64_t period, std::span<double> out, RsiTrail& trail);
// Goes on with the rsi of values that begin as the ones `trail` was kept for did, up to `from` (a
// multiple of the stride, past the first value defined, with a state kept before it): `out` holds
// the index up to `from` already; writes the rest, and the trail goes on with these values.
void rsiFrom(std::span<const double> values, std::int64_t period, std::size_t from, std::span<double> out,
             RsiTrail& trail);

// ECMAScript's Math.max of three numbers: NaN if any is, +0 over -0.
double jsMax(double a, double b, double c);

}  // namespace SeriesMath

}  // namespace zt
