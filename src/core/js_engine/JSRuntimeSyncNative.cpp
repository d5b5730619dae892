#include "core/js_engine/JSRuntimeSyncNative.h"

#include <atomic>

#include <algorithm>
#include <QDebug>
#include <QHash>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <map>
#include <set>
#include <stdexcept>

#include <cstdlib>

#include <quickjs.h>

#if defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

#include "core/js_engine/JsNumberList.h"
#include "core/js_engine/JsSeriesFunctions.h"

namespace zt {

namespace {

qint64 steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Why an evaluation was stopped by the host.
enum class Stop { none, time, memory };

// What a native helper raises when the evaluation must stop; never crosses the engine's frames.
struct NativeLimitReached : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Elements a native loop handles between two looks at the clock.
constexpr std::int64_t kDeadlineStride = 1024;

}  // namespace

struct JSRuntimeSync::Engine {
    JSRuntime* rt = nullptr;
    JSContext* ctx = nullptr;
    JsSyncLimits limits;
    std::map<QString, JSRuntimeSync::JsTakingMessageHandler> handlers;
    std::map<QString, JSRuntimeSync::JsNumberLists> packedChannels;  // whose handlers take lists of numbers packed
    bool packNumbers = false;  // while a payload of one of them is read
    bool lendNumbers = false;  // and its Float64Arrays are lent
    JSRuntimeSync::JsNumberBuffers numberBuffers;  // where packed lists take their bytes, if set
    qint64 deadline = -1;  // -1: no evaluation running
    std::chrono::steady_clock::time_point began;  // of the outermost evaluation running
    bool interrupted = false;
    Stop stop = Stop::none;  // set with interrupted by the host's own checks
    int depth = 0;
    std::size_t heapBytes = 0;    // what the engine holds, as its allocator counts it
    std::size_t nativeBytes = 0;  // what the host holds for the evaluation running
    bool refusedMemory = false;   // the allocator refused the engine memory in this evaluation
    JSValue float64Prototype = JS_UNDEFINED;  // the engine's own Float64Array.prototype
    JSValue float64Constructor = JS_UNDEFINED;  // and its constructor
    std::shared_ptr<const std::atomic<bool>> cancel;  // set from any thread: stop now
    std::unique_ptr<KeptSeriesCandles> seriesCandles;  // of the series functions, past the context
    JSValue seriesKeep = JS_UNDEFINED;                 // their keep, as installed

    // Compiled scripts by their source, so that a script evaluated again is not parsed again.
    QHash<QByteArray, JSValue> compiled;

    // The atoms of the globals the host sets, looked up once.
    QHash<QString, JSAtom> globalAtoms;

    ~Engine() {
        if (ctx)
            for (JSValue function : std::as_const(compiled)) JS_FreeValue(ctx, function);
        if (ctx)
            for (JSAtom atom : std::as_const(globalAtoms)) JS_FreeAtom(ctx, atom);
        if (ctx) JS_FreeValue(ctx, seriesKeep);
        if (ctx && seriesCandles) releaseSeriesFunctions(ctx, *seriesCandles);
        if (ctx) JS_FreeValue(ctx, float64Constructor);
        if (ctx) JS_FreeValue(ctx, float64Prototype);
        if (ctx) JS_FreeContext(ctx);
        if (rt) JS_FreeRuntime(rt);
    }

    qint64 now() const { return limits.clockMs ? limits.clockMs() : steadyNowMs(); }

    // Outside an evaluation the engine may be on another thread than at its last use: its
    // stack check must measure this thread's stack.
    Engine& onThisThread() {
        if (depth == 0) JS_UpdateStackTop(rt);
        return *this;
    }

    bool deadlinePassed() {
        if (deadline < 0) return false;
        if (!interrupted && ((cancel && cancel->load(std::memory_order_relaxed)) || (mayHavePassed() && now() >= deadline)))
            stopWith(Stop::time);
        return interrupted;
    }

    // Whether the limit's clock may have reached the deadline: always, unless it trails the
    // steady clock and the steady time since the start is short of the limit by more than the
    // millisecond the clock's reading rounds off.
    bool mayHavePassed() const {
        if (!limits.clockTrailsSteadyTime) return true;
        constexpr auto kRounding = std::chrono::milliseconds(2);
        return std::chrono::steady_clock::now() - began + kRounding >= limits.timeLimit;
    }

    // Ends the evaluation: the script meets an error it cannot catch at its next step.
    void stopWith(Stop reason) {
        if (!interrupted) stop = reason;
        interrupted = true;
    }

    // Takes memory for the host, counted with the engine's own against the limit; at the
    // limit the evaluation is stopped and nothing is taken.
    bool reserve(std::size_t bytes) {
        const std::size_t limit = limits.memoryLimit;
        if (heapBytes + nativeBytes > limit || bytes > limit - heapBytes - nativeBytes) {
            stopWith(Stop::memory);
            return false;
        }
        nativeBytes += bytes;
        return true;
    }
    void release(std::size_t bytes) { nativeBytes -= std::min(bytes, nativeBytes); }

    // Raises NativeLimitReached when the evaluation must stop, looking at the clock once per
    // stride of the count.
    void check(std::int64_t count) {
        if ((count % kDeadlineStride == 0 && deadlinePassed()) || interrupted)
            throw NativeLimitReached("interrupted");
    }

    // The error a native helper leaves in the script when the evaluation was stopped.
    JSValue throwStopped() {
        if (stop == Stop::memory) return JS_ThrowOutOfMemory(ctx);
        return JS_ThrowInternalError(ctx, "interrupted");
    }

    // Whether the thrown value is the engine's out-of-memory error.
    bool isOutOfMemory(JSValueConst value) {
        return JS_IsError(ctx, value) && stringProperty(value, "name") == QLatin1String("InternalError") &&
               stringProperty(value, "message") == QLatin1String("out of memory");
    }

    // Whether the thrown value is what the engine throws when memory ran out while it made an
    // error: null for want of an error object, or an error with no message.
    bool lostToMemory(JSValueConst value) {
        if (!refusedMemory) return false;
        return JS_IsNull(value) || (JS_IsError(ctx, value) && stringProperty(value, "message") == QLatin1String("null"));
    }

    // Sets a global to the value, which it takes over; raises when the engine fails.
    void setGlobal(const QString& name, JSValue value) {
        if (JS_IsException(value)) {
            clearException();
            throw std::runtime_error("The script engine could not hold the value of " + name.toStdString());
        }
        auto atom = globalAtoms.constFind(name);
        if (atom == globalAtoms.constEnd()) {
            const QByteArray utf8 = name.toUtf8();
            const JSAtom made = JS_NewAtomLen(ctx, utf8.constData(), size_t(utf8.size()));
            if (made == JS_ATOM_NULL) {
                JS_FreeValue(ctx, value);
                clearException();
                throw std::runtime_error("The script engine could not set " + name.toStdString());
            }
            atom = globalAtoms.insert(name, made);
        }
        JSValue global = JS_GetGlobalObject(ctx);
        const int set = JS_SetProperty(ctx, global, *atom, value);
        JS_FreeValue(ctx, global);
        if (set < 0) {
            clearException();
            throw std::runtime_error("The script engine could not set " + name.toStdString());
        }
    }

    // The start and the end of an evaluation or a batch of them: the outermost sets the bounds.
    void enter() {
        if (depth++ > 0) return;
        JS_UpdateStackTop(rt);
        interrupted = false;
        stop = Stop::none;
        nativeBytes = 0;
        refusedMemory = false;
        began = std::chrono::steady_clock::now();
        deadline = now() + limits.timeLimit.count();
    }
    void leave() {
        if (--depth > 0) return;
        deadline = -1;
        nativeBytes = 0;
    }

    // Drops the pending exception, if any.
    void clearException() { JS_FreeValue(ctx, JS_GetException(ctx)); }

    // String(value); "null" for null and undefined.
    QString textOf(JSValueConst value) {
        if (JS_IsNull(value) || JS_IsUndefined(value)) return QStringLiteral("null");
        size_t len = 0;
        const char* s = JS_ToCStringLen(ctx, &len, value);
        if (!s) {
            clearException();
            return JS_IsSymbol(value) ? QStringLiteral("Symbol()") : QString();
        }
        QString text = QString::fromUtf8(s, qsizetype(len));
        JS_FreeCString(ctx, s);
        return text;
    }

    QString stringProperty(JSValueConst object, const char* name) {
        JSValue v = JS_GetPropertyStr(ctx, object, name);
        if (JS_IsException(v)) {
            clearException();
            return {};
        }
        QString text = JS_IsUndefined(v) ? QString() : textOf(v);
        JS_FreeValue(ctx, v);
        return text;
    }

    // The value as JSON through the engine's own serialiser; null where JSON has no form.
    Json toJson(JSValueConst value) {
        JSValue s = JS_JSONStringify(ctx, value, JS_UNDEFINED, JS_UNDEFINED);
        if (JS_IsException(s)) {
            clearException();
            return nullptr;
        }
        Json out;
        if (JS_IsString(s)) {
            size_t len = 0;
            const char* text = JS_ToCStringLen(ctx, &len, s);
            if (text) {
                out = Json::parse(text, text + len, nullptr, false);
                if (out.is_discarded()) out = nullptr;
                JS_FreeCString(ctx, text);
            }
        }
        JS_FreeValue(ctx, s);
        return out;
    }

    // The value as JSON.stringify and JSON.parse would carry it (undefined and functions
    // dropped from objects and null in lists, non-finite numbers null, whole numbers
    // integers), read directly without a text in between. Raises std::runtime_error for a
    // value nested too deeply (a cycle).
    //
    // Time and memory count against the evaluation's limits: the payload's size is reserved as
    // it is read (`taken` adds up what was reserved), and NativeLimitReached is raised when
    // either runs out.
    Json toJsonDirect(JSValueConst value, std::size_t& taken, int depth = 0) {
        if (depth > 64) throw std::runtime_error("the payload is nested too deeply");
        take(sizeof(Json), taken);
        const int64_t tag = JS_VALUE_GET_TAG(value);
        if (tag == JS_TAG_INT) return JS_VALUE_GET_INT(value);
        if (JS_TAG_IS_FLOAT64(tag)) {
            const double d = JS_VALUE_GET_FLOAT64(value);
            if (!std::isfinite(d)) return nullptr;
            if (d == std::trunc(d) && std::abs(d) < 9.0e18) return static_cast<std::int64_t>(d);
            return d;
        }
        if (tag == JS_TAG_BOOL) return bool(JS_VALUE_GET_BOOL(value));
        if (tag == JS_TAG_STRING) {
            std::string text = textOf(value).toStdString();
            take(text.size(), taken);
            return text;
        }
        if (tag != JS_TAG_OBJECT || JS_IsFunction(ctx, value)) return nullptr;
        if (auto numbers = float64Values(value, &taken)) return std::move(*numbers);
        if (JS_IsArray(ctx, value) > 0) {
            int64_t length = 0;
            JSValue lengthValue = JS_GetPropertyStr(ctx, value, "length");
            JS_ToInt64(ctx, &length, lengthValue);
            JS_FreeValue(ctx, lengthValue);
            if (packNumbers)
                if (auto packed = packedNumbers(value, length, taken)) return std::move(*packed);
            Json out = Json::array();
            auto& items = out.get_ref<Json::array_t&>();
            // A script can set any length on a sparse array: reserve only what is plausible.
            items.reserve(size_t(std::clamp<int64_t>(length, 0, int64_t(1) << 16)));
            for (int64_t i = 0; i < length; ++i) {
                check(i + 1);
                JSValue element = JS_GetPropertyUint32(ctx, value, uint32_t(i));
                if (JS_IsException(element)) {
                    clearException();
                    throw std::runtime_error("an element of the payload cannot be read");
                }
                std::optional<Json> item;
                try {
                    item = toJsonDirect(element, taken, depth + 1);
                } catch (...) {
                    JS_FreeValue(ctx, element);
                    throw;
                }
                JS_FreeValue(ctx, element);
                items.push_back(std::move(*item));
            }
            return out;
        }
        JSPropertyEnum* names = nullptr;
        uint32_t count = 0;
        if (JS_GetOwnPropertyNames(ctx, &names, &count, value, JS_GPN_STRING_MASK | JS_GPN_ENUM_ONLY) < 0) {
            clearException();
            throw std::runtime_error("the payload's keys cannot be read");
        }
        Json out = Json::object();
        // Room for every member up front: a member moved when the object grows is copied
        // whole, since its key is constant.
        out.get_ref<Json::object_t&>().reserve(count);
        std::exception_ptr failure;
        for (uint32_t i = 0; i < count; ++i) {
            if (!failure) {
                try {
                    check(int64_t(i) + 1);
                    take(kMemberBytes, taken);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            if (!failure) {
                JSValue member = JS_GetProperty(ctx, value, names[i].atom);
                const int64_t memberTag = JS_VALUE_GET_TAG(member);
                if (memberTag != JS_TAG_UNDEFINED && !JS_IsFunction(ctx, member)) {
                    const char* key = JS_AtomToCString(ctx, names[i].atom);
                    try {
                        out[key ? key : ""] = toJsonDirect(member, taken, depth + 1);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    if (key) JS_FreeCString(ctx, key);
                }
                JS_FreeValue(ctx, member);
            }
            JS_FreeAtom(ctx, names[i].atom);
        }
        js_free(ctx, names);
        if (failure) std::rethrow_exception(failure);
        return out;
    }

    // A list whose elements are all numbers, null or undefined as a packed list (NaN where
    // JSON has null); none for a list holding anything else.
    std::optional<Json> packedNumbers(JSValueConst list, int64_t length, std::size_t& taken) {
        std::vector<double> values;
        values.reserve(size_t(std::clamp<int64_t>(length, 0, int64_t(1) << 16)));
        for (int64_t i = 0; i < length; ++i) {
            check(i + 1);
            take(sizeof(double), taken);
            JSValue element = JS_GetPropertyUint32(ctx, list, uint32_t(i));
            if (JS_IsException(element)) {
                clearException();
                throw std::runtime_error("an element of the payload cannot be read");
            }
            const int64_t tag = JS_VALUE_GET_TAG(element);
            if (tag == JS_TAG_INT) {
                values.push_back(JS_VALUE_GET_INT(element));
            } else if (JS_TAG_IS_FLOAT64(tag)) {
                const double d = JS_VALUE_GET_FLOAT64(element);
                values.push_back(std::isfinite(d) ? d : std::nan(""));
            } else if (tag == JS_TAG_NULL || tag == JS_TAG_UNDEFINED) {
                values.push_back(std::nan(""));
            } else {
                JS_FreeValue(ctx, element);
                return std::nullopt;
            }
        }
        return packJsNumbers(values, numberBuffer(values.size() * sizeof(double)));
    }

    // A buffer for a packed list of so many bytes: the host's, when it gives them.
    std::vector<std::uint8_t> numberBuffer(std::size_t bytes) {
        return numberBuffers ? numberBuffers(bytes) : std::vector<std::uint8_t>();
    }

    // What a member of an object costs besides its value: its key and its node.
    static constexpr std::size_t kMemberBytes = 64;

    // Reserves bytes for what is being read; NativeLimitReached at the limit.
    void take(std::size_t bytes, std::size_t& taken) {
        if (!reserve(bytes)) throw NativeLimitReached("out of memory");
        taken += bytes;
    }

    // A Float64Array of the engine's own constructor as the list of its numbers, with the rule
    // of other numbers (whole ones integers, non-finite ones null); none for any other value.
    // With `taken`, the list's size is reserved first.
    std::optional<Json> float64Values(JSValueConst value, std::size_t* taken = nullptr) {
        // The prototype first: asking any other object for its buffer would raise an error.
        JSValue proto = JS_GetPrototype(ctx, value);
        if (JS_IsException(proto)) {  // a proxy's trap threw
            clearException();
            return std::nullopt;
        }
        const bool isFloat64 = JS_VALUE_GET_PTR(proto) == JS_VALUE_GET_PTR(float64Prototype);
        JS_FreeValue(ctx, proto);
        if (!isFloat64) return std::nullopt;
        size_t offset = 0, bytes = 0, perElement = 0;
        JSValue buffer = JS_GetTypedArrayBuffer(ctx, value, &offset, &bytes, &perElement);
        if (JS_IsException(buffer)) {
            clearException();
            return std::nullopt;
        }
        size_t size = 0;
        const uint8_t* data = JS_GetArrayBuffer(ctx, &size, buffer);
        JS_FreeValue(ctx, buffer);  // the array keeps it
        if (!data) clearException();
        if (!data || perElement != sizeof(double) || offset + bytes > size) return std::nullopt;
        if (lendNumbers)
            return lendJsNumbers(std::span<const double>(reinterpret_cast<const double*>(data + offset),
                                                         bytes / sizeof(double)));
        if (packNumbers) {
            if (taken) take(bytes, *taken);
            // The engine's buffers are allocated for doubles: aligned.
            return packJsNumbers(std::span<const double>(reinterpret_cast<const double*>(data + offset),
                                                         bytes / sizeof(double)),
                                 numberBuffer(bytes));
        }
        if (taken) take(bytes / sizeof(double) * sizeof(Json), *taken);
        Json out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(bytes / sizeof(double));
        for (size_t at = offset; at + sizeof(double) <= offset + bytes; at += sizeof(double)) {
            double d;
            std::memcpy(&d, data + at, sizeof d);
            if (!std::isfinite(d))
                items.emplace_back(nullptr);
            else if (d == std::trunc(d) && std::abs(d) < 9.0e18)
                items.emplace_back(static_cast<std::int64_t>(d));
            else
                items.emplace_back(d);
        }
        return out;
    }

    // The value as JSON.parse makes it from the value's text (non-finite numbers null, members
    // in order), made directly; an exception when the engine cannot hold it.
    JSValue jsValueOf(const Json& value, int depth = 0) {
        constexpr int kMaxDepth = 256;
        if (depth > kMaxDepth) return JS_ThrowRangeError(ctx, "the value is nested too deeply");
        switch (value.type()) {
        case Json::value_t::boolean: return JS_NewBool(ctx, value.get<bool>());
        case Json::value_t::number_integer: return JS_NewInt64(ctx, value.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            const std::uint64_t n = value.get<std::uint64_t>();
            return n <= std::uint64_t(INT32_MAX) ? JS_NewInt32(ctx, std::int32_t(n)) : JS_NewFloat64(ctx, double(n));
        }
        case Json::value_t::number_float: {
            const double d = value.get<double>();
            return std::isfinite(d) ? JS_NewFloat64(ctx, d) : JS_NULL;
        }
        case Json::value_t::string: {
            const std::string& text = value.get_ref<const std::string&>();
            return JS_NewStringLen(ctx, text.data(), text.size());
        }
        case Json::value_t::array: {
            JSValue list = JS_NewArray(ctx);
            std::uint32_t at = 0;
            for (const Json& item : value) {
                if (JS_IsException(list)) break;
                JSValue element = jsValueOf(item, depth + 1);
                if (JS_IsException(element) || JS_DefinePropertyValueUint32(ctx, list, at++, element, JS_PROP_C_W_E) < 0) {
                    JS_FreeValue(ctx, list);
                    return JS_EXCEPTION;
                }
            }
            return list;
        }
        case Json::value_t::object: {
            JSValue object = JS_NewObject(ctx);
            for (auto it = value.begin(); it != value.end() && !JS_IsException(object); ++it) {
                const std::string& key = it.key();
                const JSAtom atom = JS_NewAtomLen(ctx, key.data(), key.size());
                JSValue member = atom == JS_ATOM_NULL ? JS_EXCEPTION : jsValueOf(it.value(), depth + 1);
                const bool failed =
                    JS_IsException(member) || JS_DefinePropertyValue(ctx, object, atom, member, JS_PROP_C_W_E) < 0;
                if (atom != JS_ATOM_NULL) JS_FreeAtom(ctx, atom);
                if (failed) {
                    JS_FreeValue(ctx, object);
                    return JS_EXCEPTION;
                }
            }
            return object;
        }
        case Json::value_t::binary: {
            const std::string text = value.dump();
            return JS_ParseJSON(ctx, text.c_str(), text.size(), "<value>");
        }
        default: return JS_NULL;
        }
    }

    JSValue fromJson(const Json& value) {
        if (value.is_null()) return JS_NULL;
        const std::string text = value.dump();
        return JS_ParseJSON(ctx, text.c_str(), text.size(), "<message>");
    }

    // Throws a plain Error (with its stack) carrying the message inside the script.
    JSValue throwError(const QString& message) {
        const QByteArray utf8 = message.toUtf8();
        JSValue global = JS_GetGlobalObject(ctx);
        JSValue ctor = JS_GetPropertyStr(ctx, global, "Error");
        JSValue arg = JS_NewStringLen(ctx, utf8.constData(), size_t(utf8.size()));
        JSValue error = JS_CallConstructor(ctx, ctor, 1, &arg);
        JS_FreeValue(ctx, arg);
        JS_FreeValue(ctx, ctor);
        JS_FreeValue(ctx, global);
        if (JS_IsException(error)) return error;
        return JS_Throw(ctx, error);
    }

    // Evaluates the source as a global script, compiled once while it is among the last ones
    // evaluated.
    JSValue evalCached(const QByteArray& source) {
        auto found = compiled.constFind(source);
        if (found == compiled.constEnd()) {
            JSValue function = JS_Eval(ctx, source.constData(), size_t(source.size()), "<input>",
                                       JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
            if (JS_IsException(function)) return function;
            if (compiled.size() >= kCompiledKept) {
                for (JSValue old : std::as_const(compiled)) JS_FreeValue(ctx, old);
                compiled.clear();
            }
            found = compiled.insert(source, function);
        }
        return JS_EvalFunction(ctx, JS_DupValue(ctx, *found));
    }
    static constexpr qsizetype kCompiledKept = 32;

    void runPendingJobs() {
        JSContext* jobContext = nullptr;
        while (!deadlinePassed()) {
            const int ran = JS_ExecutePendingJob(rt, &jobContext);
            if (ran == 0) break;
            if (ran < 0) {
                JSValue error = JS_GetException(jobContext);
                qWarning().noquote() << "Script job failed:" << textOf(error);
                JS_FreeValue(jobContext, error);
            }
        }
    }
};

struct JsNativeValue::Impl {
    std::shared_ptr<JSRuntimeSync::Engine> engine;
    JSValue value;
};

JsNativeValue::JsNativeValue(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

JsNativeValue::~JsNativeValue() { JS_FreeValue(impl_->engine->ctx, impl_->value); }

Json JsNativeValue::toJson() const { return impl_->engine->toJson(impl_->value); }

namespace {

using Engine = JSRuntimeSync::Engine;

Engine& engineOf(JSContext* ctx) { return *static_cast<Engine*>(JS_GetContextOpaque(ctx)); }

// The engine's allocator: the library's own, with the engine's bytes kept where the host can
// read them and the host's reservations counted against the same limit.
std::size_t usableSize(const void* ptr) {
#if defined(__APPLE__)
    return malloc_size(ptr);
#else
    return malloc_usable_size(const_cast<void*>(ptr));
#endif
}

constexpr std::size_t kMallocOverhead = 8;

Engine& engineOf(JSMallocState* s) { return *static_cast<Engine*>(s->opaque); }

void* engineMalloc(JSMallocState* s, std::size_t size) {
    Engine& e = engineOf(s);
    if (s->malloc_size + e.nativeBytes + size > s->malloc_limit) {
        e.refusedMemory = true;
        return nullptr;
    }
    void* ptr = std::malloc(size);
    if (!ptr) return nullptr;
    s->malloc_count++;
    s->malloc_size += usableSize(ptr) + kMallocOverhead;
    e.heapBytes = s->malloc_size;
    return ptr;
}

void engineFree(JSMallocState* s, void* ptr) {
    if (!ptr) return;
    s->malloc_count--;
    s->malloc_size -= usableSize(ptr) + kMallocOverhead;
    engineOf(s).heapBytes = s->malloc_size;
    std::free(ptr);
}

void* engineRealloc(JSMallocState* s, void* ptr, std::size_t size) {
    if (!ptr) return size == 0 ? nullptr : engineMalloc(s, size);
    Engine& e = engineOf(s);
    const std::size_t oldSize = usableSize(ptr);
    if (size == 0) {
        engineFree(s, ptr);
        return nullptr;
    }
    if (s->malloc_size + e.nativeBytes + size - oldSize > s->malloc_limit) {
        e.refusedMemory = true;
        return nullptr;
    }
    ptr = std::realloc(ptr, size);
    if (!ptr) return nullptr;
    s->malloc_size += usableSize(ptr) - oldSize;
    e.heapBytes = s->malloc_size;
    return ptr;
}

const JSMallocFunctions kEngineAllocator = {engineMalloc, engineFree, engineRealloc, usableSize};

int interruptHandler(JSRuntime*, void* opaque) {
    return static_cast<Engine*>(opaque)->deadlinePassed() ? 1 : 0;
}

// Empties every list and object within the value, innermost first, down to a depth that the
// stack bears; deeper levels are left to the library, which frees them without recursing.
void releaseLists(Json& value, int depth = 0) {
    if (depth > 64) return;
    if (value.is_array()) {
        for (Json& item : value.get_ref<Json::array_t&>())
            if (item.is_structured()) releaseLists(item, depth + 1);
        value.get_ref<Json::array_t&>().clear();
    } else if (value.is_object()) {
        for (auto& member : value.get_ref<Json::object_t&>())
            if (member.second.is_structured()) releaseLists(member.second, depth + 1);
        value.get_ref<Json::object_t&>().clear();
    }
}

// What a payload read from JSON text may take, per byte of the text.
constexpr std::size_t kTextPayloadFactor = 8;

// sendMessage(channel, jsonText): the handler's return value goes back to the script. The
// payload counts against the evaluation's time and memory while it is read and handled.
JSValue jsSendMessage(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    Engine& engine = engineOf(ctx);
    if (engine.interrupted) return engine.throwStopped();
    const QString channel = argc > 0 ? engine.textOf(argv[0]) : QString();
    const auto found = engine.handlers.find(channel);
    if (found == engine.handlers.end()) {
        qDebug().noquote() << "No channel " + channel + " registered";
        return JS_NULL;
    }
    if (argc < 2) return JS_ThrowTypeError(ctx, "sendMessage: the payload must be JSON text");
    // What the payload took is given back when it has been handled.
    struct Taken {
        Engine& engine;
        std::size_t bytes = 0;
        ~Taken() { engine.release(bytes); }
    } taken{engine};
    Json payload;
    if (JS_IsString(argv[1])) {
        const QByteArray text = engine.textOf(argv[1]).toUtf8();
        if (!engine.reserve(std::size_t(text.size()) * kTextPayloadFactor)) return engine.throwStopped();
        taken.bytes = std::size_t(text.size()) * kTextPayloadFactor;
        payload = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        if (payload.is_discarded()) return JS_ThrowTypeError(ctx, "sendMessage: the payload is not valid JSON");
    } else {
        // A value is taken as the JSON it stands for, without writing it as text first.
        struct Packing {
            bool& flag;
            bool previous;
            ~Packing() { flag = previous; }
        } packing{engine.packNumbers, engine.packNumbers}, lending{engine.lendNumbers, engine.lendNumbers};
        const auto lists = engine.packedChannels.find(channel);
        engine.packNumbers = lists != engine.packedChannels.end();
        engine.lendNumbers = engine.packNumbers && lists->second == JSRuntimeSync::JsNumberLists::borrowed;
        try {
            payload = engine.toJsonDirect(argv[1], taken.bytes);
        } catch (const std::exception& e) {
            if (engine.interrupted) return engine.throwStopped();
            return JS_ThrowTypeError(ctx, "sendMessage: %s", e.what());
        }
    }
    // Handlers are never replaced nor removed: the one found stays while it runs.
    const JSRuntimeSync::JsTakingMessageHandler& handler = found->second;
    // The payload's lists are emptied before it goes, leaves first: the library's own way of
    // freeing a list first moves each of its elements aside.
    struct Release {
        Json& payload;
        ~Release() { releaseLists(payload); }
    } release{payload};
    try {
        Json answer = handler(payload);
        // A handler may have stopped the evaluation (what it keeps passed the memory limit).
        if (engine.interrupted) return engine.throwStopped();
        return engine.fromJson(answer);
    } catch (const std::exception& e) {
        return engine.throwError(QString::fromUtf8(e.what()));
    } catch (...) {
        return engine.throwError(QStringLiteral("sendMessage: the handler failed"));
    }
}

JSValue jsConsoleLog(JSContext* ctx, JSValueConst, int argc, JSValueConst* argv) {
    Engine& engine = engineOf(ctx);
    QStringList parts;
    for (int i = 0; i < argc; ++i) parts << engine.textOf(argv[i]);
    qDebug().noquote() << parts.join(QLatin1Char(' '));
    return JS_UNDEFINED;
}

void installGlobals(JSContext* ctx) {
    JSValue global = JS_GetGlobalObject(ctx);
    JS_SetPropertyStr(ctx, global, "sendMessage",
                      JS_NewCFunction(ctx, jsSendMessage, "sendMessage", 2));
    JSValue console = JS_NewObject(ctx);
    for (const char* name : {"log", "info", "warn", "error", "debug"})
        JS_SetPropertyStr(ctx, console, name, JS_NewCFunction(ctx, jsConsoleLog, name, 1));
    JS_SetPropertyStr(ctx, global, "console", console);
    JS_FreeValue(ctx, global);
}

// Sets the deadline for the outermost evaluation or batch and clears it again at the end.
class EvaluationScope {
public:
    explicit EvaluationScope(Engine& engine) : engine_(engine) { engine_.enter(); }
    ~EvaluationScope() { engine_.leave(); }
    EvaluationScope(const EvaluationScope&) = delete;
    EvaluationScope& operator=(const EvaluationScope&) = delete;

private:
    Engine& engine_;
};

// Raises the engine's memory limit by a margin while the host reads an error thrown.
class ErrorReadingHeadroom {
public:
    ErrorReadingHeadroom(Engine& engine, bool threw) : engine_(threw ? &engine : nullptr) {
        if (engine_) JS_SetMemoryLimit(engine_->rt, engine_->limits.memoryLimit + kMargin);
    }
    ~ErrorReadingHeadroom() {
        if (engine_) JS_SetMemoryLimit(engine_->rt, engine_->limits.memoryLimit);
    }
    ErrorReadingHeadroom(const ErrorReadingHeadroom&) = delete;
    ErrorReadingHeadroom& operator=(const ErrorReadingHeadroom&) = delete;

private:
    static constexpr std::size_t kMargin = 1024u * 1024u;
    Engine* engine_;
};

}  // namespace

JSRuntimeSync::JSRuntimeSync(JsSyncLimits limits) : engine_(std::make_shared<Engine>()) {
    Engine& e = *engine_;
    e.limits = std::move(limits);
    e.rt = JS_NewRuntime2(&kEngineAllocator, &e);
    if (!e.rt) throw std::runtime_error("Could not create the script engine");
    JS_SetMemoryLimit(e.rt, e.limits.memoryLimit);
    JS_SetMaxStackSize(e.rt, e.limits.maxStackSize);
    JS_SetCanBlock(e.rt, 0);
    JS_SetInterruptHandler(e.rt, interruptHandler, &e);
    e.ctx = JS_NewContext(e.rt);
    if (!e.ctx) throw std::runtime_error("Could not create the script context");
    JS_SetContextOpaque(e.ctx, &e);
    installGlobals(e.ctx);
    JSValue global = JS_GetGlobalObject(e.ctx);
    e.float64Constructor = JS_GetPropertyStr(e.ctx, global, "Float64Array");
    e.float64Prototype = JS_GetPropertyStr(e.ctx, e.float64Constructor, "prototype");
    JS_FreeValue(e.ctx, global);
}

JSRuntimeSync::~JSRuntimeSync() = default;

JsEvaluationResultNative JSRuntimeSync::evaluate(const QString& code, bool isSharedCode) {
    return evaluate(code, isSharedCode, true);
}

JsEvaluationResult JSRuntimeSync::execute(const QString& code, bool isSharedCode) {
    return evaluate(code, isSharedCode, false);
}

JsEvaluationResultNative JSRuntimeSync::evaluate(const QString& code, bool isSharedCode, bool readValue) {
    Engine& e = *engine_;
    // The wrapper's opening adds no line break, so line numbers of the code stay as they are;
    // its closing stands on a line of its own, out of reach of a last line's comment.
    const QByteArray source =
        (isSharedCode ? code : QStringLiteral("(() => {") + code + QStringLiteral("\n})();"))
            .toUtf8();
    EvaluationScope scope(e);

    JSValue value = e.evalCached(source);
    const bool threw = JS_IsException(value);
    if (threw)
        value = JS_GetException(e.ctx);
    else
        e.runPendingJobs();
    if (!readValue && !threw && !e.interrupted && e.stop == Stop::none) {
        JS_FreeValue(e.ctx, value);
        return {};
    }
    // A script that filled the memory still gets its error read: the host's own reading may
    // go a little past the limit.
    const ErrorReadingHeadroom headroom(e, threw);

    JsEvaluationResultNative result;
    // A script that caught the host's stop and ended anyway was still stopped.
    const bool outOfMemory = e.stop == Stop::memory || (threw && (e.isOutOfMemory(value) || e.lostToMemory(value)));
    result.limitExceeded = e.interrupted || outOfMemory;
    result.isError = threw || result.limitExceeded;
    result.text = e.textOf(value);
    const QString stopped =
        !result.limitExceeded ? QString()
        : outOfMemory ? QStringLiteral("The script used more than %1 MB and was stopped")
                            .arg(e.limits.memoryLimit / (1024 * 1024))
                      : QStringLiteral("The script ran longer than %1 ms and was stopped").arg(e.limits.timeLimit.count());
    if (threw && JS_IsError(e.ctx, value)) {
        const QString message = e.stringProperty(value, "message");
        const QString stack = e.stringProperty(value, "stack");
        result.value = Json{{"name", e.stringProperty(value, "name").toStdString()},
                            {"message", message.toStdString()},
                            {"stack", stack.toStdString()}};
        // The wrapper of unshared code calls it from a frame of its own; the line is the
        // one of the code's own outermost frame, as for shared code.
        const qsizetype wrapperFrame = isSharedCode ? -1 : stack.lastIndexOf(QStringLiteral("    at <eval> "));
        result.line = errorLineFromStack(wrapperFrame > 0 ? stack.left(wrapperFrame) : stack);
        result.message = (stopped.isEmpty() ? message : stopped) + QLatin1Char('\n') + stack;
    } else if (threw) {
        // A thrown value that is not an Error still reports what was thrown.
        result.value = e.toJson(value);
        result.message = stopped.isEmpty() ? result.text : stopped;
    } else if (result.limitExceeded) {
        result.value = nullptr;
        result.message = stopped;
    } else {
        result.value = e.toJson(value);
    }
    auto impl = std::make_unique<JsNativeValue::Impl>();
    impl->engine = engine_;
    impl->value = value;
    result.nativeValue = std::make_shared<const JsNativeValue>(std::move(impl));
    return result;
}

JsEvaluationResult JSRuntimeSync::loadLibrary(const QString& code) {
    if (libraryLoaded_) return {};
    libraryLoaded_ = true;  // a library that failed is not evaluated again
    return evaluate(code, true);
}

void JSRuntimeSync::setGlobal(const QString& name, const Json& value) {
    Engine& e = engine_->onThisThread();
    e.setGlobal(name, e.jsValueOf(value));
}

void JSRuntimeSync::setGlobalFloat64Array(const QString& name, std::span<const double> values) {
    Engine& e = engine_->onThisThread();
    JSValue buffer = JS_NewArrayBufferCopy(e.ctx, reinterpret_cast<const uint8_t*>(values.data()),
                                           values.size_bytes());
    if (JS_IsException(buffer)) {
        e.setGlobal(name, buffer);  // raises
        return;
    }
    // The engine's own constructor, whatever a script did to the global of that name.
    JSValue array = JS_CallConstructor(e.ctx, e.float64Constructor, 1, &buffer);
    JS_FreeValue(e.ctx, buffer);
    e.setGlobal(name, array);
}

namespace {

const NativeLimitChecks kSeriesLimitChecks = {
    [](JSContext* ctx) { return engineOf(ctx).deadlinePassed(); },
    [](JSContext* ctx, std::size_t bytes) { return engineOf(ctx).reserve(bytes); },
    [](JSContext* ctx, std::size_t bytes) { engineOf(ctx).release(bytes); },
};

}  // namespace

JSRuntimeSync::Batch::Batch(JSRuntimeSync& runtime) : engine_(runtime.engine_) { engine_->onThisThread().enter(); }

JSRuntimeSync::Batch::~Batch() { engine_->leave(); }

void JSRuntimeSync::setNumberListBuffers(JsNumberBuffers buffers) { engine_->numberBuffers = std::move(buffers); }

void JSRuntimeSync::setCancelFlag(std::shared_ptr<const std::atomic<bool>> flag) { engine_->cancel = std::move(flag); }

void JSRuntimeSync::installSeriesFunctions() {
    Engine& e = *engine_;
    if (e.seriesCandles) return;
    e.seriesCandles = ::zt::installSeriesFunctions(e.ctx, &kSeriesLimitChecks);
    JSValue global = JS_GetGlobalObject(e.ctx);
    JSValue functions = JS_GetPropertyStr(e.ctx, global, kSeriesFunctionsGlobal);
    e.seriesKeep = JS_GetPropertyStr(e.ctx, functions, "keep");
    JS_FreeValue(e.ctx, functions);
    JS_FreeValue(e.ctx, global);
}

void JSRuntimeSync::keepSeriesCandles(std::span<const double> bars, std::size_t from) {
    Engine& e = engine_->onThisThread();
    if (!JS_IsFunction(e.ctx, e.seriesKeep)) throw std::runtime_error("The series functions are not installed");
    EvaluationScope scope(e);
    JSValue buffer = JS_NewArrayBufferCopy(e.ctx, reinterpret_cast<const uint8_t*>(bars.data()), bars.size_bytes());
    JSValue array = JS_IsException(buffer) ? JS_EXCEPTION : JS_CallConstructor(e.ctx, e.float64Constructor, 1, &buffer);
    JS_FreeValue(e.ctx, buffer);
    JSValue global = JS_GetGlobalObject(e.ctx);
    JSValue candle = JS_IsException(array) ? JS_EXCEPTION : JS_GetPropertyStr(e.ctx, global, "Candle");
    JSValue proto = JS_IsException(candle) ? JS_EXCEPTION : JS_GetPropertyStr(e.ctx, candle, "prototype");
    JSValue kept = JS_EXCEPTION;
    if (!JS_IsException(proto)) {
        JSValue args[3] = {array, JS_NewInt64(e.ctx, std::int64_t(from)), proto};
        kept = JS_Call(e.ctx, e.seriesKeep, JS_UNDEFINED, 3, args);
    }
    for (JSValue v : {proto, candle, global, array}) JS_FreeValue(e.ctx, v);
    if (!JS_IsException(kept)) {
        JS_FreeValue(e.ctx, kept);
        return;
    }
    JSValue error = JS_GetException(e.ctx);
    const ErrorReadingHeadroom headroom(e, true);
    // A limit that stopped it is told as an evaluation's is.
    const bool outOfMemory = e.stop == Stop::memory || e.isOutOfMemory(error) || e.lostToMemory(error);
    const QString text =
        outOfMemory    ? QStringLiteral("The script used more than %1 MB and was stopped").arg(e.limits.memoryLimit / (1024 * 1024))
        : e.interrupted ? QStringLiteral("The script ran longer than %1 ms and was stopped").arg(e.limits.timeLimit.count())
        : JS_IsError(e.ctx, error) ? e.stringProperty(error, "message")
                                   : e.textOf(error);
    JS_FreeValue(e.ctx, error);
    throw std::runtime_error(text.toStdString());
}

bool JSRuntimeSync::holdMemory(std::size_t bytes) {
    Engine& e = *engine_;
    if (e.deadline < 0) return true;  // outside an evaluation nothing is counted
    return e.reserve(bytes);
}

void JSRuntimeSync::onMessage(const QString& channel, JsMessageHandler handler) {
    onMessage(channel, std::move(handler), JsNumberLists::json);
}

void JSRuntimeSync::onMessage(const QString& channel, JsMessageHandler handler, JsNumberLists lists) {
    onMessageTaking(
        channel, [handler = std::move(handler)](Json& payload) { return handler(payload); }, lists);
}

void JSRuntimeSync::onMessageTaking(const QString& channel, JsTakingMessageHandler handler, JsNumberLists lists) {
    if (!engine_->handlers.emplace(channel, std::move(handler)).second) return;  // keeps the first handler
    if (lists != JsNumberLists::json) engine_->packedChannels.emplace(channel, lists);
}

}  // namespace zt
