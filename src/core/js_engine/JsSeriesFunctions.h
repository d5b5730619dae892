#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/SeriesMath.h"

struct JSContext;

namespace zt {

// The global object of the runtime's native series functions.
inline constexpr const char* kSeriesFunctionsGlobal = "__seriesNative";

// Defines the global object `__seriesNative` with the series helpers of the indicator scripts
// done natively: sma, wma, ema, rma, sum, highest, lowest, rsi (values, period), stdev (values,
// period, mean), source (candles, name), trueRange (candles), plotPoints (candles, values),
// the flat time and value pairs of the values that are finite, and directionColors (candles,
// up, down), the up colour for each candle that closed at or above its open, else the down
// colour (kept candles only); besides, candles (bars, prototype), keep and fresh (below).
//
// Each takes its series as Float64Arrays and its candles as an array of objects with number
// fields, with a whole period of at least 1, and returns a new Float64Array with the numbers
// the scripts' own helper would give. For any other argument it returns undefined, and the
// script's helper runs instead. Long computations poll `interrupted` and stop with an error
// when it answers true; the memory they work in is reserved first and given back after, and
// they stop with an out-of-memory error when it cannot be.
struct NativeLimitChecks {
    bool (*interrupted)(JSContext* ctx);
    bool (*reserve)(JSContext* ctx, std::size_t bytes);  // false at the limit
    void (*release)(JSContext* ctx, std::size_t bytes);
};

// The candles that `keep(bars, from, prototype)` made, read-only objects held in an array that
// no script can reach, and their numbers: `fresh()` hands out an array of them for a run (the one
// it handed out last while no script has changed it in any way, else a new one), and a helper
// given candles reads the numbers of a list that holds exactly the kept candles, in order, from
// here instead of from the objects. `keep` keeps the first `from` candles and makes the others
// from `bars` (six numbers per bar).
struct KeptSeriesCandles {
    static constexpr std::size_t kFields = 6;  // time, open, close, high, low, volume
    // A kept candle's object as the engine holds it in an array (its pointer and its tag), so
    // that a list is told to hold the kept candles by comparing its elements' bytes.
    struct Object {
        const void* ptr = nullptr;
        std::int64_t tag = 0;
    };
    std::vector<Object> objects;  // the kept candles' objects, in order
    std::array<std::vector<double>, kFields> columns;  // each field of every kept candle, in order
    // The context's atoms of the candles' fields, of "up" and of "length", held until
    // releaseSeriesFunctions.
    static constexpr std::size_t kAtoms = kFields + 2;
    std::array<std::uint32_t, kAtoms> atoms{};

    // The last rsi of a long series, for the next one over values that begin alike (a live bar's)
    // to go on from where they part instead of from the start.
    struct KeptRsi {
        std::int64_t period = 0;
        std::vector<double> values, out;
        SeriesMath::RsiTrail trail;
    };
    KeptRsi rsi;
    // Likewise the last few averages of long series, each with its period and values.
    struct KeptSma {
        std::int64_t period = 0;  // 0: none kept
        std::uint64_t used = 0;   // when it was last used, to replace the oldest
        std::vector<double> values, out;
        SeriesMath::SmaTrail trail;
    };
    static constexpr std::size_t kKeptSmas = 4;
    std::array<KeptSma, kKeptSmas> smas;
    std::uint64_t smaUses = 0;
};

// The checks must outlive the context, and the kept candles' state returned must outlive it too.
std::unique_ptr<KeptSeriesCandles> installSeriesFunctions(JSContext* ctx, const NativeLimitChecks* checks);
// Lets go of what the state holds in the context, before the context goes.
void releaseSeriesFunctions(JSContext* ctx, KeptSeriesCandles& kept);

}  // namespace zt
