#include "core/js_engine/JsSeriesFunctions.h"

#include <algorithm>
#include <array>
#include <exception>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <quickjs.h>

#include "core/js_engine/JsFastArrays.h"
#include "core/math/NumberScan.h"
#include "core/math/SeriesMath.h"

#if defined(JS_NAN_BOXING)
#error "The series functions keep a pointer in a value, which needs values wider than a pointer"
#endif

namespace zt {

namespace {

enum Function {
    Sma, Wma, Ema, Rma, Sum, Highest, Lowest, Rsi, Stdev, Source, TrueRange, PlotPoints, Candles, Keep, Fresh,
    DirectionColors
};

struct Entry {
    const char* name;
    int length;
    Function function;
};

constexpr std::array<Entry, 16> kFunctions = {{{"sma", 2, Sma},
                                               {"wma", 2, Wma},
                                               {"ema", 2, Ema},
                                               {"rma", 2, Rma},
                                               {"sum", 2, Sum},
                                               {"highest", 2, Highest},
                                               {"lowest", 2, Lowest},
                                               {"rsi", 2, Rsi},
                                               {"stdev", 3, Stdev},
                                               {"source", 2, Source},
                                               {"trueRange", 1, TrueRange},
                                               {"plotPoints", 2, PlotPoints},
                                               {"candles", 2, Candles},
                                               {"keep", 3, Keep},
                                               {"fresh", 0, Fresh},
                                               {"directionColors", 3, DirectionColors}}};

// What each function holds: the engine's own Float64Array constructor and prototype, whatever
// a script later does to the global of that name, the limit checks, the kept candles (an array
// no script can reach) and what is known of them.
enum Data { Constructor, Prototype, LimitChecks, KeptArray, KeptState, Handed, DataCount };

// Six numbers per candle: time, open, close, high, low, volume.
constexpr size_t kBarValues = 6;
static_assert(kBarValues == KeptSeriesCandles::kFields);

// Elements a loop handles between two looks at the clock.
constexpr size_t kCheckStride = 1024;

// Memory a call works in, reserved against the evaluation's limit and given back at its end.
class Working {
public:
    Working(JSContext* ctx, const NativeLimitChecks* checks) : ctx_(ctx), checks_(checks) {}
    ~Working() {
        if (checks_ && checks_->release && taken_) checks_->release(ctx_, taken_);
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

    bool reserve(size_t bytes) {
        if (checks_ && checks_->reserve && !checks_->reserve(ctx_, bytes)) return false;
        taken_ += bytes;
        return true;
    }
    bool interrupted() const { return checks_ && checks_->interrupted && checks_->interrupted(ctx_); }

private:
    JSContext* ctx_;
    const NativeLimitChecks* checks_;
    size_t taken_ = 0;
};

const NativeLimitChecks* checksOf(JSValue* data) {
    return static_cast<const NativeLimitChecks*>(JS_VALUE_GET_PTR(data[LimitChecks]));
}

KeptSeriesCandles& keptOf(JSValue* data) { return *static_cast<KeptSeriesCandles*>(JS_VALUE_GET_PTR(data[KeptState])); }

// The names of a candle's fields, as atoms of the context: time, open, close, high, low, volume, up.
class CandleAtoms {
public:
    static constexpr std::array<const char*, KeptSeriesCandles::kAtoms> names = {"time", "open", "close", "high",
                                                                                "low",  "volume", "up", "length"};
    static constexpr size_t kUp = 6, kLength = 7;
    explicit CandleAtoms(const KeptSeriesCandles& kept) : atoms_(kept.atoms) {}
    JSAtom operator[](size_t f) const { return atoms_[f]; }

private:
    const std::array<std::uint32_t, KeptSeriesCandles::kAtoms>& atoms_;
};
static_assert(sizeof(JSAtom) == sizeof(std::uint32_t));

// Where a field of a kept candle sits among its six numbers; none for another name.
std::optional<size_t> barOffsetOf(const char* field) {
    static constexpr std::array<const char*, kBarValues> names = {"time", "open", "close", "high", "low", "volume"};
    for (size_t f = 0; f < names.size(); ++f)
        if (std::strcmp(names[f], field) == 0) return f;
    return std::nullopt;
}

// A number value as a double; none for any other value.
std::optional<double> numberOf(JSValueConst value) {
    const auto tag = JS_VALUE_GET_TAG(value);
    if (tag == JS_TAG_INT) return double(JS_VALUE_GET_INT(value));
    if (JS_TAG_IS_FLOAT64(tag)) return JS_VALUE_GET_FLOAT64(value);
    return std::nullopt;
}

// A whole number from 1 to 2^31 - 1; none for anything else.
std::optional<std::int64_t> periodOf(JSValueConst value) {
    const auto number = numberOf(value);
    if (!number || !(*number >= 1 && *number <= 2147483647.0) || std::trunc(*number) != *number) return std::nullopt;
    return std::int64_t(*number);
}

// The doubles of a Float64Array made by the engine's constructor; none for any other value.
std::optional<std::span<const double>> float64Values(JSContext* ctx, JSValueConst value, JSValueConst prototype) {
    if (!JS_IsObject(value)) return std::nullopt;
    // The prototype first: asking any other object for its buffer would raise an error.
    // A proxy's trap may throw: then the value is not taken, and the script form meets the error.
    JSValue proto = JS_GetPrototype(ctx, value);
    if (JS_IsException(proto)) {
        JS_FreeValue(ctx, JS_GetException(ctx));
        return std::nullopt;
    }
    const bool isFloat64 = JS_VALUE_GET_PTR(proto) == JS_VALUE_GET_PTR(prototype);
    JS_FreeValue(ctx, proto);
    if (!isFloat64) return std::nullopt;
    size_t offset = 0, bytes = 0, perElement = 0;
    JSValue buffer = JS_GetTypedArrayBuffer(ctx, value, &offset, &bytes, &perElement);
    if (JS_IsException(buffer)) {
        JS_FreeValue(ctx, JS_GetException(ctx));
        return std::nullopt;
    }
    size_t size = 0;
    const uint8_t* data = JS_GetArrayBuffer(ctx, &size, buffer);
    JS_FreeValue(ctx, buffer);  // the array keeps it
    if (!data) {
        JS_FreeValue(ctx, JS_GetException(ctx));
        return std::nullopt;
    }
    if (perElement != sizeof(double) || offset + bytes > size) return std::nullopt;
    return std::span<const double>(reinterpret_cast<const double*>(data + offset), bytes / sizeof(double));
}

// A new Float64Array of the engine's constructor, `length` long, and its doubles, which the caller fills: each one.
JSValue newFloat64Array(JSContext* ctx, JSValue* data, size_t length, std::span<double>& values) {
    if (length > UINT32_MAX) return JS_ThrowRangeError(ctx, "the series is too long");
    double* bits = nullptr;
    JSValue array = zt_js_new_unfilled_float64_array(ctx, data[Constructor], uint32_t(length), &bits);
    if (JS_IsException(array)) return array;
    values = std::span<double>(bits, length);
    return array;
}

// The columns of candles read: spans over the kept candles' own, or over numbers read here.
struct CandleColumns {
    std::vector<std::span<const double>> fields;  // in the order named
    std::vector<std::vector<double>> owned;       // what the spans point into, when read here

    const std::span<const double>& operator[](size_t f) const { return fields[f]; }
    size_t size() const { return fields.size(); }
    size_t count() const { return fields.empty() ? 0 : fields[0].size(); }
};

// The outcome of reading the candles.
enum class Read { Done, NotCandles, Failed, Stopped, OutOfMemory };

static_assert(sizeof(KeptSeriesCandles::Object) == sizeof(JSValue) && alignof(KeptSeriesCandles::Object) == alignof(JSValue),
              "a kept object is laid out as the engine's value of it");

// How many of the first `n` values are the kept objects of their indices: their bytes compared a
// block at a time (an object value is its pointer and its tag, nothing else).
size_t sameObjectsAtStart(const JSValue* values, const KeptSeriesCandles::Object* objects, size_t n) {
    constexpr size_t kBlock = 256;
    size_t same = 0;
    while (same + kBlock <= n && std::memcmp(values + same, objects + same, kBlock * sizeof(JSValue)) == 0) same += kBlock;
    while (same < n && std::memcmp(values + same, objects + same, sizeof(JSValue)) == 0) ++same;
    return same;
}

// Whether the first `n` elements of a list held densely are the kept candles of their indices.
bool holdsKeptCandles(JSValueConst list, size_t n, const KeptSeriesCandles& kept) {
    JSValue* values = nullptr;
    uint32_t count = 0;
    if (!zt_js_dense_array(list, &values, &count) || count != n || n > kept.objects.size()) return false;
    return sameObjectsAtStart(values, kept.objects.data(), n) == n;
}

// The columns of a list of `n` kept candles in order, where the kept candles hold them: no
// element is asked for anything, nothing is copied. False, with nothing read, for any other list.
bool readKeptCandles(JSValueConst list, size_t n, const std::vector<size_t>& offsets, CandleColumns& columns,
                     Working& working, const KeptSeriesCandles& kept, Read& outcome) {
    if (!holdsKeptCandles(list, n, kept)) return false;
    if (working.interrupted()) {
        outcome = Read::Stopped;
        return true;
    }
    columns.fields.clear();
    for (const size_t offset : offsets) columns.fields.emplace_back(kept.columns[offset].data(), n);
    outcome = Read::Done;
    return true;
}

// Reads the named number fields of every element of an array, in the order named, into one
// column per field. NotCandles when the value is not an array or an element or field is not an
// object or a number; Failed when the engine raised an exception (a getter threw).
// An element that is the kept candle of its index gives the kept numbers: its fields are its
// own, read-only data, so reading them would give the same.
Read readCandles(JSContext* ctx, JSValueConst list, std::initializer_list<const char*> fields,
                 CandleColumns& read, Working& working, const KeptSeriesCandles& kept,
                 bool keptOnly = false) {
    const int isArray = JS_IsArray(ctx, list);  // a revoked proxy raises
    if (isArray < 0) return Read::Failed;
    if (isArray == 0) return Read::NotCandles;
    const CandleAtoms keptAtoms(kept);
    JSValue lengthValue = JS_GetProperty(ctx, list, keptAtoms[CandleAtoms::kLength]);
    const auto length = numberOf(lengthValue);
    JS_FreeValue(ctx, lengthValue);
    if (!length || *length < 0 || *length > 4294967295.0) return Read::NotCandles;
    const auto n = size_t(*length);
    std::vector<JSAtom> atoms;
    std::vector<size_t> offsets;  // of each field among a kept candle's numbers
    for (const char* field : fields) {
        const auto offset = barOffsetOf(field);
        atoms.push_back(offset ? JS_DupAtom(ctx, keptAtoms[*offset]) : JS_NewAtom(ctx, field));
        if (offset) offsets.push_back(*offset);
    }
    const size_t keptCount = offsets.size() == atoms.size() ? kept.objects.size() : 0;
    if (Read quick = Read::Done; keptCount > 0 && readKeptCandles(list, n, offsets, read, working, kept, quick)) {
        for (JSAtom atom : atoms) JS_FreeAtom(ctx, atom);
        return quick;
    }
    // A script can set any length on a sparse array: the columns grow with what is read.
    std::vector<std::vector<double>>& columns = read.owned;
    columns.assign(atoms.size(), {});
    for (auto& column : columns) column.reserve(std::min<size_t>(n, size_t(1) << 16));
    Read outcome = Read::Done;
    for (size_t i = 0; i < n && outcome == Read::Done; ++i) {
        if (i % kCheckStride == 0) {
            if (working.interrupted()) {
                outcome = Read::Stopped;
                break;
            }
            if (!working.reserve(kCheckStride * atoms.size() * sizeof(double))) {
                outcome = Read::OutOfMemory;
                break;
            }
        }
        JSValue candle = JS_GetPropertyUint32(ctx, list, uint32_t(i));
        if (JS_IsException(candle)) {
            outcome = Read::Failed;
            break;
        }
        if (!JS_IsObject(candle)) outcome = Read::NotCandles;
        if (i < keptCount && JS_IsObject(candle) && JS_VALUE_GET_PTR(candle) == kept.objects[i].ptr) {
            for (size_t f = 0; f < offsets.size(); ++f) columns[f].push_back(kept.columns[offsets[f]][i]);
            JS_FreeValue(ctx, candle);
            continue;
        }
        if (keptOnly) outcome = Read::NotCandles;
        for (size_t f = 0; f < atoms.size() && outcome == Read::Done; ++f) {
            JSValue value = JS_GetProperty(ctx, candle, atoms[f]);
            if (JS_IsException(value)) {
                outcome = Read::Failed;
            } else if (const auto number = numberOf(value)) {
                columns[f].push_back(*number);
            } else {
                outcome = Read::NotCandles;
            }
            JS_FreeValue(ctx, value);
        }
        JS_FreeValue(ctx, candle);
    }
    for (JSAtom atom : atoms) JS_FreeAtom(ctx, atom);
    read.fields.assign(columns.begin(), columns.end());
    return outcome;
}

// The price of every candle that source(list, name) gives.
// The error of a read that did not end with candles or without them.
JSValue readFailure(JSContext* ctx, Read read) {
    if (read == Read::OutOfMemory) return JS_ThrowOutOfMemory(ctx);
    if (read == Read::Stopped) return JS_ThrowInternalError(ctx, "interrupted");
    return JS_EXCEPTION;
}

JSValue source(JSContext* ctx, JSValueConst list, JSValueConst nameValue, JSValue* data, Working& working) {
    std::string name;
    if (JS_IsString(nameValue)) {
        size_t len = 0;
        const char* text = JS_ToCStringLen(ctx, &len, nameValue);
        if (!text) return JS_EXCEPTION;
        name.assign(text, len);
        JS_FreeCString(ctx, text);
    }
    CandleColumns c;
    Read read;
    if (name == "open" || name == "high" || name == "low" || name == "volume" || name == "time")
        read = readCandles(ctx, list, {name.c_str()}, c, working, keptOf(data));
    else if (name == "hl2")
        read = readCandles(ctx, list, {"high", "low"}, c, working, keptOf(data));
    else if (name == "hlc3")
        read = readCandles(ctx, list, {"high", "low", "close"}, c, working, keptOf(data));
    else if (name == "ohlc4")
        read = readCandles(ctx, list, {"open", "high", "low", "close"}, c, working, keptOf(data));
    else
        read = readCandles(ctx, list, {"close"}, c, working, keptOf(data));
    if (read == Read::NotCandles) return JS_UNDEFINED;
    if (read != Read::Done) return readFailure(ctx, read);
    const size_t n = c.count();
    std::span<double> out;
    JSValue array = newFloat64Array(ctx, data, n, out);
    if (JS_IsException(array)) return array;
    // The columns read say which price it is.
    if (c.size() == 2)
        for (size_t i = 0; i < n; ++i) out[i] = (c[0][i] + c[1][i]) / 2;
    else if (c.size() == 3)
        for (size_t i = 0; i < n; ++i) out[i] = (c[0][i] + c[1][i] + c[2][i]) / 3;
    else if (c.size() == 4)
        for (size_t i = 0; i < n; ++i) out[i] = (c[0][i] + c[1][i] + c[2][i] + c[3][i]) / 4;
    else
        std::copy(c[0].begin(), c[0].end(), out.begin());
    return array;
}

JSValue trueRange(JSContext* ctx, JSValueConst list, JSValue* data, Working& working) {
    CandleColumns c;
    const Read read = readCandles(ctx, list, {"high", "low", "close"}, c, working, keptOf(data));
    if (read == Read::NotCandles) return JS_UNDEFINED;
    if (read != Read::Done) return readFailure(ctx, read);
    const std::span<const double>&high = c[0], &low = c[1], &close = c[2];
    std::span<double> out;
    JSValue array = newFloat64Array(ctx, data, high.size(), out);
    if (JS_IsException(array)) return array;
    if (!out.empty()) out[0] = std::nan("");
    for (size_t i = 1; i < out.size(); ++i) {
        const double prevClose = close[i - 1];
        out[i] = SeriesMath::jsMax(high[i] - low[i], std::abs(high[i] - prevClose), std::abs(low[i] - prevClose));
    }
    return array;
}

// The up colour for each candle that closed at or above its open, else the down colour; only
// for kept candles, whose direction is known to be that.
JSValue directionColors(JSContext* ctx, int argc, JSValueConst* argv, JSValue* data, Working& working) {
    const auto up = argc > 1 ? numberOf(argv[1]) : std::nullopt;
    const auto down = argc > 2 ? numberOf(argv[2]) : std::nullopt;
    if (!up || !down) return JS_UNDEFINED;
    CandleColumns c;
    const Read read = readCandles(ctx, argv[0], {"open", "close"}, c, working, keptOf(data), true);
    if (read == Read::NotCandles) return JS_UNDEFINED;
    if (read != Read::Done) return readFailure(ctx, read);
    std::span<double> out;
    JSValue array = newFloat64Array(ctx, data, c.count(), out);
    if (JS_IsException(array)) return array;
    // Chosen without a branch: a series of candles goes up and down at random.
    NumberScan::chooseWhereNotAbove(c[0].data(), c[1].data(), out.size(), *up, *down, out.data());
    return array;
}

// Time and value of each candle whose value is finite, flat.
JSValue plotPoints(JSContext* ctx, JSValueConst list, JSValueConst valuesArg, JSValue* data, Working& working) {
    const auto values = float64Values(ctx, valuesArg, data[Prototype]);
    if (!values) return JS_UNDEFINED;
    CandleColumns c;
    const Read read = readCandles(ctx, list, {"time"}, c, working, keptOf(data));
    if (read == Read::NotCandles) return JS_UNDEFINED;
    if (read != Read::Done) return readFailure(ctx, read);
    const std::span<const double>& times = c[0];
    if (values->size() < times.size()) return JS_UNDEFINED;
    const double* v = values->data();
    const double* t = times.data();
    const size_t n = times.size();
    size_t first = 0;
    while (first < n && !std::isfinite(v[first])) ++first;
    // Mostly the values from the first finite one on all are: their pairs are written in one pass
    // that notes, without a branch per value, whether one was not (v - v is 0 for a finite number
    // only); the array is then made anew of the runs of finite values.
    std::span<double> out;
    JSValue array = newFloat64Array(ctx, data, (n - first) * 2, out);
    if (JS_IsException(array)) return array;
    // Making the array ran no script: the values are where they were.
    if (NumberScan::pairUp(t + first, v + first, n - first, out.data())) return array;
    JS_FreeValue(ctx, array);
    std::vector<std::pair<size_t, size_t>> runs;
    size_t finite = 0;
    for (size_t i = first; i < n;) {
        while (i < n && !std::isfinite(v[i])) ++i;
        const size_t start = i;
        while (i < n && std::isfinite(v[i])) ++i;
        if (i > start) runs.emplace_back(start, i);
        finite += i - start;
    }
    array = newFloat64Array(ctx, data, finite * 2, out);
    if (JS_IsException(array)) return array;
    double* o = out.data();
    for (const auto& [start, end] : runs) {
        for (size_t i = start; i < end; ++i, o += 2) {
            o[0] = t[i];
            o[1] = v[i];
        }
    }
    return array;
}

// One read-only candle of six numbers with the given prototype: nothing can be written to or
// added to it. An exception when the engine cannot make it.
JSValue readOnlyCandle(JSContext* ctx, const double* bar, JSValueConst prototype, const CandleAtoms& atoms) {
    JSValue candle = JS_NewObjectProto(ctx, prototype);
    if (JS_IsException(candle)) return candle;
    bool failed = false;
    for (size_t f = 0; f < kBarValues && !failed; ++f)
        failed = JS_DefinePropertyValue(ctx, candle, atoms[f], JS_NewFloat64(ctx, bar[f]), JS_PROP_ENUMERABLE) < 0;
    if (!failed)
        failed = JS_DefinePropertyValue(ctx, candle, atoms[CandleAtoms::kUp], JS_NewBool(ctx, bar[1] <= bar[2]), JS_PROP_ENUMERABLE) < 0;
    if (!failed) failed = JS_PreventExtensions(ctx, candle) < 0;
    if (failed) {
        JS_FreeValue(ctx, candle);
        return JS_EXCEPTION;
    }
    return candle;
}

// As readOnlyCandle, made like `model` (an earlier one of the same prototype) in one step when it
// can be: the same properties, attributes and order, only its numbers its own.
JSValue readOnlyCandleLike(JSContext* ctx, const double* bar, JSValueConst prototype, const CandleAtoms& atoms,
                           JSValueConst model) {
    std::array<JSValue, kBarValues + 1> values;
    for (size_t f = 0; f < kBarValues; ++f) values[f] = JS_NewFloat64(ctx, bar[f]);
    values[kBarValues] = JS_NewBool(ctx, bar[1] <= bar[2]);
    JSValue candle = zt_js_new_object_like(ctx, model, prototype, values.data(), uint32_t(values.size()));
    if (JS_IsUndefined(candle)) return readOnlyCandle(ctx, bar, prototype, atoms);
    return candle;
}

// Read-only candles of a flat series of six numbers per bar (time, open, close, high, low,
// volume), with the given prototype, so that a list of them can be handed to one script run
// after another.
JSValue readOnlyCandles(JSContext* ctx, JSValueConst barsArg, JSValueConst prototype, JSValue* data,
                        Working& working) {
    const auto bars = float64Values(ctx, barsArg, data[Prototype]);
    if (!bars || !JS_IsObject(prototype)) return JS_UNDEFINED;
    const CandleAtoms atoms(keptOf(data));
    JSValue array = JS_NewArray(ctx);
    const size_t count = bars->size() / kBarValues;
    bool failed = JS_IsException(array);
    for (size_t i = 0; i < count && !failed; ++i) {
        // The candles are the runtime's own objects: its allocator counts them against the limit.
        if (i % kCheckStride == 0 && working.interrupted()) {
            JS_ThrowInternalError(ctx, "interrupted");
            failed = true;
            break;
        }
        JSValue candle = readOnlyCandle(ctx, bars->data() + i * kBarValues, prototype, atoms);
        failed = JS_IsException(candle) || JS_DefinePropertyValueUint32(ctx, array, uint32_t(i), candle, JS_PROP_C_W_E) < 0;
    }
    if (failed) {
        JS_FreeValue(ctx, array);
        return JS_EXCEPTION;
    }
    return array;
}

// keep(bars, from, prototype): the first `from` kept candles stay, the others are made anew
// from the bars. The kept array and what is known of it change together, candle by candle, so
// that they agree whatever stops the making. Arguments it cannot take leave no candle kept and
// raise an error.
JSValue keepCandles(JSContext* ctx, int argc, JSValueConst* argv, JSValue* data, Working& working) {
    if (argc < 3) return JS_UNDEFINED;
    const auto bars = float64Values(ctx, argv[0], data[Prototype]);
    const auto from = numberOf(argv[1]);
    KeptSeriesCandles& kept = keptOf(data);
    JSValueConst array = data[KeptArray];
    if (!bars || !JS_IsObject(argv[2]) || !from || !(*from >= 0) || *from > double(kept.objects.size()) ||
        std::trunc(*from) != *from) {
        // Nothing stale is handed out after a refusal: the next keep starts from none.
        if (JS_SetProperty(ctx, array, CandleAtoms(kept)[CandleAtoms::kLength], JS_NewInt32(ctx, 0)) < 0)
            return JS_EXCEPTION;
        kept.objects.clear();
        for (std::vector<double>& column : kept.columns) column.clear();
        return JS_ThrowTypeError(ctx, "the candles could not be kept");
    }
    const auto keep = size_t(*from);
    if (JS_SetProperty(ctx, array, CandleAtoms(kept)[CandleAtoms::kLength], JS_NewInt64(ctx, int64_t(keep))) < 0)
        return JS_EXCEPTION;
    kept.objects.resize(keep);
    for (std::vector<double>& column : kept.columns) column.resize(keep);
    const CandleAtoms atoms(keptOf(data));
    const size_t count = bars->size() / kBarValues;
    for (size_t i = 0; i < count; ++i) {
        if (i % kCheckStride == 0 && working.interrupted()) return JS_ThrowInternalError(ctx, "interrupted");
        const double* bar = bars->data() + i * kBarValues;
        const JSValue model = kept.objects.empty() ? JS_UNDEFINED
                                                   : JS_MKPTR(JS_TAG_OBJECT, const_cast<void*>(kept.objects.back().ptr));
        JSValue candle = readOnlyCandleLike(ctx, bar, argv[2], atoms, model);
        if (JS_IsException(candle)) return candle;
        const void* object = JS_VALUE_GET_PTR(candle);
        if (JS_DefinePropertyValueUint32(ctx, array, uint32_t(kept.objects.size()), candle, JS_PROP_C_W_E) < 0)
            return JS_EXCEPTION;
        kept.objects.push_back({object, JS_TAG_OBJECT});
        for (size_t f = 0; f < kBarValues; ++f) kept.columns[f].push_back(bar[f]);
    }
    return JS_UNDEFINED;
}

// How many of the first elements of a list held densely are the kept candles of their indices.
size_t keptCandlesAtStart(JSValueConst list, const KeptSeriesCandles& kept) {
    JSValue* values = nullptr;
    uint32_t count = 0;
    if (!zt_js_dense_array(list, &values, &count)) return 0;
    return sameObjectsAtStart(values, kept.objects.data(), std::min<size_t>(count, kept.objects.size()));
}

// An array of the kept candles for a run: the one handed out last, while no script has changed it
// in any way, with the candles kept anew since put in place; else a new one.
JSValue freshCandles(JSContext* ctx, JSValue* data, Working& working) {
    const KeptSeriesCandles& kept = keptOf(data);
    if (working.interrupted()) return JS_ThrowInternalError(ctx, "interrupted");
    // The kept array holds the objects: they are alive.
    auto valuesFrom = [&kept](size_t from) {
        std::vector<JSValue> values(kept.objects.size() - from);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = JS_MKPTR(JS_TAG_OBJECT, const_cast<void*>(kept.objects[from + i].ptr));
        return values;
    };
    JSValue handed = JS_GetPropertyUint32(ctx, data[Handed], 0);
    if (JS_IsException(handed)) return handed;
    if (zt_js_plain_array(ctx, handed)) {
        const size_t same = keptCandlesAtStart(handed, kept);
        const std::vector<JSValue> tail = valuesFrom(same);
        if (zt_js_array_set_tail(ctx, handed, uint32_t(same), tail.data(), uint32_t(kept.objects.size())) < 0) {
            JS_FreeValue(ctx, handed);
            return JS_EXCEPTION;
        }
        return handed;
    }
    JS_FreeValue(ctx, handed);
    const std::vector<JSValue> values = valuesFrom(0);
    JSValue array = zt_js_new_array_from(ctx, values.data(), uint32_t(values.size()));
    if (JS_IsException(array)) return array;
    if (JS_SetPropertyUint32(ctx, data[Handed], 0, JS_DupValue(ctx, array)) < 0) {
        JS_FreeValue(ctx, array);
        return JS_EXCEPTION;
    }
    return array;
}

// How many values at the start of both are the same, bit for bit.
size_t sameValuesAtStart(std::span<const double> a, std::span<const double> b) {
    constexpr size_t kBlock = 256;
    const size_t n = std::min(a.size(), b.size());
    size_t same = 0;
    while (same + kBlock <= n && std::memcmp(a.data() + same, b.data() + same, kBlock * sizeof(double)) == 0) same += kBlock;
    while (same < n && std::memcmp(a.data() + same, b.data() + same, sizeof(double)) == 0) ++same;
    return same;
}

// Series at least this long have their rsi and averages kept for the next, and at most this long.
constexpr size_t kKeptRsiMin = 1024;
constexpr size_t kKeptRsiMax = size_t(1) << 18;

// Keeps what a computation over `values` gave for the next one, writing only what changed: the
// first `same` values and the first `from` numbers out are already as kept.
void keepSeries(std::vector<double>& keptValues, std::vector<double>& keptOut, std::span<const double> values,
                std::span<const double> out, size_t same, size_t from) {
    same = std::min(same, keptValues.size());
    keptValues.resize(values.size());
    std::copy(values.begin() + std::ptrdiff_t(same), values.end(), keptValues.begin() + std::ptrdiff_t(same));
    from = std::min(from, keptOut.size());
    keptOut.resize(out.size());
    std::copy(out.begin() + std::ptrdiff_t(from), out.end(), keptOut.begin() + std::ptrdiff_t(from));
}

// The rsi into `out`, going on from the last one kept where the values begin alike, and kept in
// turn; the numbers are the whole computation's either way.
void keptRsi(std::span<const double> values, std::int64_t period, std::span<double> out, KeptSeriesCandles::KeptRsi& kept) {
    if (values.size() < kKeptRsiMin || values.size() > kKeptRsiMax) {
        SeriesMath::rsi(values, period, out);
        return;
    }
    constexpr size_t kStride = SeriesMath::RsiTrail::kRsiStride;
    const size_t same = kept.period == period ? sameValuesAtStart(values, kept.values) : 0;
    kept.period = 0;  // nothing is kept until it all is
    // Where to go on from: a kept state's next value, past the first defined and within the same values.
    size_t from = same / kStride * kStride;
    if (from > 0 && from - 1 >= kept.trail.defined && from / kStride <= kept.trail.states.size()) {
        std::copy_n(kept.out.data(), from, out.data());
        SeriesMath::rsiFrom(values, period, from, out, kept.trail);
    } else {
        SeriesMath::rsi(values, period, out, kept.trail);
        from = 0;
    }
    keepSeries(kept.values, kept.out, values, out, same, from);
    kept.period = period;
}

// The simple average into `out`, going on from one of the last kept where the values begin alike
// (the one with the longest such start, of the same period), and kept in turn, in place of the
// one least recently used when none was; the numbers are the whole computation's either way.
bool keptSma(std::span<const double> values, std::int64_t period, std::span<double> out, KeptSeriesCandles& kept,
             const SeriesMath::StopCheck& stop) {
    if (values.size() < kKeptRsiMin || values.size() > kKeptRsiMax) return SeriesMath::sma(values, period, out, stop);
    constexpr size_t kStride = SeriesMath::SmaTrail::kSmaStride;
    KeptSeriesCandles::KeptSma* slot = nullptr;
    size_t same = 0;
    for (KeptSeriesCandles::KeptSma& candidate : kept.smas) {
        if (candidate.period != period) continue;
        const size_t alike = sameValuesAtStart(values, candidate.values);
        if (!slot || alike > same) {
            slot = &candidate;
            same = alike;
        }
    }
    if (!slot) {
        slot = &*std::min_element(kept.smas.begin(), kept.smas.end(),
                                  [](const auto& a, const auto& b) { return a.used < b.used; });
        same = 0;
    }
    slot->period = 0;  // nothing is kept until it all is
    slot->used = ++kept.smaUses;
    size_t from = same / kStride * kStride;
    bool finished = false;
    if (from > 0 && from / kStride <= slot->trail.states.size()) {
        std::copy_n(slot->out.data(), from, out.data());
        finished = SeriesMath::smaFrom(values, period, from, out, stop, slot->trail);
    } else {
        finished = SeriesMath::sma(values, period, out, stop, slot->trail);
        from = 0;
    }
    if (!finished) return false;
    keepSeries(slot->values, slot->out, values, out, same, from);
    slot->period = period;
    return true;
}

JSValue compute(JSContext* ctx, int argc, JSValueConst* argv, int magic, JSValue* data) {
    const auto function = Function(magic);
    if (argc < 1 && function != Fresh) return JS_UNDEFINED;
    Working working(ctx, checksOf(data));
    if (working.interrupted()) return JS_ThrowInternalError(ctx, "interrupted");
    if (function == Source) return source(ctx, argv[0], argc > 1 ? argv[1] : JS_UNDEFINED, data, working);
    if (function == TrueRange) return trueRange(ctx, argv[0], data, working);
    if (function == PlotPoints) return argc > 1 ? plotPoints(ctx, argv[0], argv[1], data, working) : JS_UNDEFINED;
    if (function == Candles) return argc > 1 ? readOnlyCandles(ctx, argv[0], argv[1], data, working) : JS_UNDEFINED;
    if (function == Keep) return keepCandles(ctx, argc, argv, data, working);
    if (function == DirectionColors) return directionColors(ctx, argc, argv, data, working);
    if (function == Fresh) return freshCandles(ctx, data, working);

    const auto values = float64Values(ctx, argv[0], data[Prototype]);
    const auto period = argc > 1 ? periodOf(argv[1]) : std::nullopt;
    if (!values || !period) return JS_UNDEFINED;
    std::optional<std::span<const double>> mean;
    if (function == Stdev && argc > 2 && !JS_IsUndefined(argv[2]) && !JS_IsNull(argv[2])) {
        mean = float64Values(ctx, argv[2], data[Prototype]);
        if (!mean || mean->size() < values->size()) return JS_UNDEFINED;
    }
    // The values stay alive with the arguments while the result is made. What a helper works
    // in besides its result: a window's queue or a mean, one number per value at most.
    if (!working.reserve(values->size() * sizeof(double))) return JS_ThrowOutOfMemory(ctx);
    std::vector<double> average(function == Stdev && !mean ? values->size() : 0);
    std::span<double> out;
    JSValue array = newFloat64Array(ctx, data, values->size(), out);
    if (JS_IsException(array)) return array;
    const SeriesMath::StopCheck stop = [&working] { return working.interrupted(); };
    const std::int64_t p = *period;
    bool finished = true;
    switch (function) {
        case Sma: finished = keptSma(*values, p, out, keptOf(data), stop); break;
        case Wma: finished = SeriesMath::wma(*values, p, out, stop); break;
        case Ema: SeriesMath::smoothed(*values, p, 2 / (double(p) + 1), out); break;
        case Rma: SeriesMath::smoothed(*values, p, 1 / double(p), out); break;
        case Sum: finished = SeriesMath::sum(*values, p, out, stop); break;
        case Highest: SeriesMath::extreme(*values, p, 1, out); break;
        case Lowest: SeriesMath::extreme(*values, p, -1, out); break;
        case Rsi: keptRsi(*values, p, out, keptOf(data).rsi); break;
        case Stdev: {
            if (mean) {
                finished = SeriesMath::stdev(*values, p, *mean, out, stop);
            } else {
                finished = SeriesMath::sma(*values, p, average, stop) &&
                           SeriesMath::stdev(*values, p, average, out, stop);
            }
            break;
        }
        default: std::fill(out.begin(), out.end(), 0.0); break;
    }
    if (!finished) {
        JS_FreeValue(ctx, array);
        return JS_ThrowInternalError(ctx, "interrupted");
    }
    return array;
}

// No exception may cross the engine's frames: a failed allocation is the script's error.
JSValue call(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv, int magic, JSValue* data) {
    try {
        return compute(ctx, argc, argv, magic, data);
    } catch (const std::exception& e) {
        return JS_ThrowInternalError(ctx, "%s", e.what());
    }
}

}  // namespace

std::unique_ptr<KeptSeriesCandles> installSeriesFunctions(JSContext* ctx, const NativeLimitChecks* checks) {
    auto kept = std::make_unique<KeptSeriesCandles>();
    for (size_t a = 0; a < kept->atoms.size(); ++a) kept->atoms[a] = JS_NewAtom(ctx, CandleAtoms::names[a]);
    JSValue global = JS_GetGlobalObject(ctx);
    JSValue data[DataCount];
    data[Constructor] = JS_GetPropertyStr(ctx, global, "Float64Array");
    data[Prototype] = JS_GetPropertyStr(ctx, data[Constructor], "prototype");
    // The checks and the kept candles' state ride in the data as opaque pointer values, never
    // seen by scripts.
    data[LimitChecks] = JS_MKPTR(JS_TAG_NULL, const_cast<NativeLimitChecks*>(checks));
    data[KeptArray] = JS_NewArray(ctx);
    data[KeptState] = JS_MKPTR(JS_TAG_NULL, kept.get());
    data[Handed] = JS_NewArray(ctx);
    JSValue object = JS_NewObject(ctx);
    for (const Entry& entry : kFunctions)
        JS_SetPropertyStr(ctx, object, entry.name,
                          JS_NewCFunctionData(ctx, call, entry.length, int(entry.function), DataCount, data));
    JS_SetPropertyStr(ctx, global, kSeriesFunctionsGlobal, object);
    for (Data owned : {Constructor, Prototype, KeptArray, Handed}) JS_FreeValue(ctx, data[owned]);
    JS_FreeValue(ctx, global);
    return kept;
}

void releaseSeriesFunctions(JSContext* ctx, KeptSeriesCandles& kept) {
    for (std::uint32_t& atom : kept.atoms) {
        if (atom != JS_ATOM_NULL) JS_FreeAtom(ctx, atom);
        atom = JS_ATOM_NULL;
    }
}

}  // namespace zt
