/*
 * Computes moving statistics over spans by carrying running sums from one value to the next and
 * now and then summing the window afresh. sma and sum refresh at indices that are multiples of
 * kRefresh, and sum and wma also refresh when the running value turns non-finite. stdev refreshes
 * every period values. The stop callback is polled only at these full sums. sma and rsi can record
 * their running state every stride values in a trail, so smaFrom and rsiFrom resume at a stride
 * boundary from a kept state instead of from the start.
 */
#include "core/math/SeriesMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Every expression below keeps the order of operations of the scripts' helpers; nothing may
// be contracted or reordered, or the last bits would differ (the build turns contraction off).

namespace zt::SeriesMath {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// How often the running sums are summed afresh, as the scripts do.
constexpr std::int64_t kRefresh = 1024;

// NaN is the only double unequal to itself.
bool isNaN(double v) { return v != v; }

std::int64_t firstDefined(std::span<const double> values) {
    const auto n = std::int64_t(values.size());
    for (std::int64_t i = 0; i < n; ++i)
        if (!isNaN(values[size_t(i)])) return i;
    // Returns the size when every value is NaN, which pushes each caller's start past the end.
    return n;
}

// The value at i, NaN before the start (where a script reads undefined).
double at(std::span<const double> values, std::int64_t i) { return i < 0 ? kNaN : values[size_t(i)]; }

}  // namespace

namespace {

// The average from `from` on, from the window after the value before; keeps the trail's states.
bool smaOn(std::span<const double> values, std::int64_t period, std::int64_t from, SmaState state,
           std::span<double> out, const StopCheck& stop, SmaTrail* trail) {
    // Only indices from `from` on are cleared, so the average written before `from` stays.
    std::fill(out.begin() + from, out.end(), kNaN);
    const double p = double(period);
    double total = state.total;
    std::int64_t count = state.count;
    const auto n = std::int64_t(values.size());
    for (std::int64_t i = from; i < n; ++i) {
        const double v = values[size_t(i)];
        if (isNaN(v)) {
            // A NaN empties the window, so `period` defined values must follow before an average
            // appears again.
            total = 0;
            count = 0;
        } else {
            total += v;
            count++;
            if (count > period) {
                // A count above period means the last period + 1 values are all defined, so the
                // value leaving the window is a number.
                total -= values[size_t(i - period)];
                count = period;
            }
            if (count == period) {
                // At each multiple of kRefresh with a full window, the running total is replaced
                // by the window's exact sum.
                if (i % kRefresh == 0) {
                    if (stop && stop()) return false;
                    total = 0;
                    for (std::int64_t k = i - period + 1; k <= i; ++k) total += values[size_t(k)];
                }
                out[size_t(i)] = total / p;
            }
        }
        // The state after index i is kept when i + 1 is a multiple of the stride: states[0] after
        // index 255, states[1] after 511.
        if (trail && size_t(i + 1) % SmaTrail::kSmaStride == 0) trail->states.push_back({total, count});
    }
    return true;
}

}  // namespace

bool sma(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop) {
    return smaOn(values, period, 0, {}, out, stop, nullptr);
}

bool sma(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop,
         SmaTrail& trail) {
    trail.states.clear();
    return smaOn(values, period, 0, {}, out, stop, &trail);
}

bool smaFrom(std::span<const double> values, std::int64_t period, std::size_t from, std::span<double> out,
             const StopCheck& stop, SmaTrail& trail) {
    // From 512, kept is 2 and states[1], the state after index 511, starts the run; later entries
    // are dropped and written again. From must be at least the stride, or there is no state kept
    // before it.
    const size_t kept = from / SmaTrail::kSmaStride;  // the state after from - 1 is the last kept
    const SmaState state = trail.states[kept - 1];
    trail.states.resize(kept);
    return smaOn(values, period, std::int64_t(from), state, out, stop, &trail);
}

bool wma(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop) {
    std::fill(out.begin(), out.end(), kNaN);
    const double p = double(period);
    // The weights 1..period add up to this: period 3 gives 6.
    const double denominator = p * (p + 1) / 2;
    // Both start at NaN, which makes the first nextWeighted NaN and forces a full sum.
    double weighted = kNaN, plain = kNaN;
    const auto n = std::int64_t(values.size());
    for (std::int64_t i = firstDefined(values) + period - 1; i < n; ++i) {
        const double v = values[size_t(i)];
        // Shifting the window lowers each weight by one: for [a, b, c], weighted is a+2b+3c and
        // plain is a+b+c; adding d gives a+2b+3c+3d-(a+b+c) = b+2c+3d.
        const double nextWeighted = weighted + p * v - plain;
        // x - x is 0 only for finite x, so a NaN or infinity in the window makes every step sum in
        // full until it has left the window.
        if (i % kRefresh != 0 && nextWeighted - nextWeighted == 0) {
            weighted = nextWeighted;
            plain += v - at(values, i - period);
        } else {
            if (stop && stop()) return false;
            weighted = 0;
            plain = 0;
            for (std::int64_t w = 1; w <= period; ++w) {
                const double x = values[size_t(i - period + w)];
                weighted += x * double(w);
                plain += x;
            }
        }
        out[size_t(i)] = weighted / denominator;
    }
    return true;
}

void smoothed(std::span<const double> values, std::int64_t period, double alpha, std::span<double> out) {
    std::fill(out.begin(), out.end(), kNaN);
    const auto n = std::int64_t(values.size());
    // seed is the index of the first average, period values from the first defined one; when it
    // lies past the end, everything stays NaN.
    const std::int64_t start = firstDefined(values), seed = start + period - 1;
    if (seed >= n) return;
    double total = 0;
    for (std::int64_t i = start; i <= seed; ++i) total += values[size_t(i)];
    double prev = total / double(period);
    out[size_t(seed)] = prev;
    for (std::int64_t j = seed + 1; j < n; ++j) {
        // alpha weighs the newest value: with alpha 0.5, prev 10 and value 14, the result is 12.
        prev = (values[size_t(j)] - prev) * alpha + prev;
        out[size_t(j)] = prev;
    }
}

bool stdev(std::span<const double> values, std::int64_t period, std::span<const double> mean, std::span<double> out,
           const StopCheck& stop) {
    std::fill(out.begin(), out.end(), kNaN);
    const double p = double(period);
    // The sums are of deviations from origin, a value of the window, not of the raw values; a NaN
    // origin forces a full sum.
    double origin = kNaN, linear = 0, square = 0;
    std::int64_t fresh = 0;
    const auto n = std::int64_t(values.size());
    for (std::int64_t i = period - 1; i < n; ++i) {
        if (isNaN(mean[size_t(i)])) {
            origin = kNaN;
            continue;
        }
        // Updates in place only while origin is set and before fresh, the index at which the next
        // full sum is due, period values after the last one.
        if (!isNaN(origin) && i < fresh) {
            const double added = values[size_t(i)] - origin, removed = values[size_t(i - period)] - origin;
            linear += added - removed;
            square += added * added - removed * removed;
        } else {
            if (stop && stop()) return false;
            origin = values[size_t(i)];
            linear = 0;
            square = 0;
            for (std::int64_t k = i - period + 1; k <= i; ++k) {
                const double d = values[size_t(k)] - origin;
                linear += d;
                square += d * d;
            }
            fresh = i + period;
        }
        // The window [2, 4, 6] with origin 6 gives deviations -4, -2, 0, so linear is -6, square
        // is 20, and the variance is (20 - 36/3)/3 = 8/3.
        const double variance = (square - linear * linear / p) / p;
        // A non-finite variance clears origin so the next index sums in full.
        if (variance - variance != 0) origin = kNaN;
        // Rounding can leave a slightly negative variance, which is taken as zero before the root.
        out[size_t(i)] = std::sqrt(variance < 0 ? 0 : variance);
    }
    return true;
}

bool sum(std::span<const double> values, std::int64_t period, std::span<double> out, const StopCheck& stop) {
    std::fill(out.begin(), out.end(), kNaN);
    double s = kNaN;
    const auto n = std::int64_t(values.size());
    for (std::int64_t i = period - 1; i < n; ++i) {
        // At the first index at() gives NaN, and s is NaN as well, so the first window is summed
        // in full.
        const double next = s + values[size_t(i)] - at(values, i - period);
        if (i % kRefresh != 0 && next - next == 0) {
            s = next;
        } else {
            if (stop && stop()) return false;
            s = 0;
            for (std::int64_t k = i - period + 1; k <= i; ++k) s += values[size_t(k)];
        }
        out[size_t(i)] = s;
    }
    return true;
}

void extreme(std::span<const double> values, std::int64_t period, int sign, std::span<double> out) {
    std::fill(out.begin(), out.end(), kNaN);
    // Multiplying by s flips the comparisons, so one loop serves both highest and lowest.
    const double s = double(sign);
    // The window's candidates, oldest first, each beyond every later one.
    std::vector<std::int64_t> queue(values.size());
    size_t head = 0, tail = 0;
    const auto n = std::int64_t(values.size());
    for (std::int64_t i = 0; i < n; ++i) {
        const double v = values[size_t(i)];
        if (!isNaN(v)) {
            while (tail > head && !(s * values[size_t(queue[tail - 1])] > s * v)) tail--;
            queue[tail++] = i;
        }
        while (tail > head && queue[head] <= i - period) head++;
        // Period 3 over 5, 3, 4 with sign 1 holds the indices of 5 and 4 and gives 5; a next value
        // of 1 expires the 5 and gives 4.
        if (i >= period - 1) out[size_t(i)] = isNaN(v) ? v : values[size_t(queue[head])];
    }
}

namespace {

// Zero loss gives 100 even when gain is zero too; otherwise 100 - 100/(1 + gain/loss), so gain 2
// and loss 1 give about 66.67.
double rsiIndex(double gain, double loss) { return loss == 0 ? 100 : (gain == 0 ? 0 : 100 - 100 / (1 + gain / loss)); }

// The index from `from` on (past the first defined value), from the averages after the value before.
void rsiOn(std::span<const double> values, std::int64_t period, std::int64_t from, RsiState state,
           std::span<double> out, RsiTrail* trail) {
    const auto n = std::int64_t(values.size());
    const double p = double(period);
    double gain = state.gain, loss = state.loss;
    for (std::int64_t j = from; j < n; ++j) {
        const double delta = values[size_t(j)] - values[size_t(j - 1)];
        // Wilder's average: the previous one times period - 1, plus the new gain or loss, over
        // period.
        gain = (gain * (p - 1) + (delta > 0 ? delta : 0)) / p;
        loss = (loss * (p - 1) + (delta < 0 ? -delta : 0)) / p;
        out[size_t(j)] = rsiIndex(gain, loss);
        if (trail && size_t(j + 1) % RsiTrail::kRsiStride == 0) trail->states.push_back({gain, loss});
    }
}

void rsiWhole(std::span<const double> values, std::int64_t period, std::span<double> out, RsiTrail* trail) {
    std::fill(out.begin(), out.end(), kNaN);
    const auto n = std::int64_t(values.size());
    const std::int64_t start = firstDefined(values);
    if (trail) {
        trail->states.clear();
        // Left at values.size() when there is no seed, meaning none.
        trail->defined = values.size();
    }
    // The seed needs period changes after the start, so it falls at index start + period.
    if (start + period >= n) return;
    const double p = double(period);
    double gain = 0, loss = 0;
    for (std::int64_t i = start + 1; i <= start + period; ++i) {
        const double change = values[size_t(i)] - values[size_t(i - 1)];
        if (change > 0)
            gain += change;
        else
            loss -= change;
    }
    gain /= p;
    loss /= p;
    const std::int64_t seed = start + period;
    out[size_t(seed)] = rsiIndex(gain, loss);
    if (trail) {
        trail->defined = size_t(seed);
        // The states before the seed stand for none: a continuation never starts there.
        trail->states.assign(size_t(seed) / RsiTrail::kRsiStride, RsiState{});
        // A seed on a stride boundary, such as 255, keeps its state here because rsiOn starts
        // after it.
        if (size_t(seed + 1) % RsiTrail::kRsiStride == 0) trail->states.push_back({gain, loss});
    }
    rsiOn(values, period, seed + 1, {gain, loss}, out, trail);
}

}  // namespace

void rsi(std::span<const double> values, std::int64_t period, std::span<double> out) {
    rsiWhole(values, period, out, nullptr);
}

void rsi(std::span<const double> values, std::int64_t period, std::span<double> out, RsiTrail& trail) {
    rsiWhole(values, period, out, &trail);
}

void rsiFrom(std::span<const double> values, std::int64_t period, std::size_t from, std::span<double> out,
             RsiTrail& trail) {
    // As in smaFrom: from 512 resumes from states[1], and from must be at least the stride.
    const size_t kept = from / RsiTrail::kRsiStride;  // the state after from - 1 is the last kept
    const RsiState state = trail.states[kept - 1];
    trail.states.resize(kept);
    rsiOn(values, period, std::int64_t(from), state, out, &trail);
}

double jsMax(double a, double b, double c) {
    double result = a;
    // Once result is NaN it stays NaN. A zero replaces a zero only when it is +0, so jsMax(-0.0,
    // 0.0, -1) gives +0.
    for (const double next : {b, c}) {
        if (isNaN(result) || isNaN(next))
            result = kNaN;
        else if (next > result || (next == 0 && result == 0 && !std::signbit(next)))
            result = next;
    }
    return result;
}

}  // namespace zt::SeriesMath
