#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/js_engine/IJSRuntime.h"

namespace zt {

// Bounds of one in-process engine. A script that runs past the time limit is stopped with an
// error; one that allocates past the memory limit gets an out-of-memory error. The host's own
// work for a script (reading its messages, the native helpers) counts against both limits.
// Either way the engine stays usable for the next evaluation.
struct JsSyncLimits {
    std::chrono::milliseconds timeLimit{3000};
    std::size_t memoryLimit = 256u * 1024u * 1024u;
    std::size_t maxStackSize = 1024u * 1024u;
    // Monotonic milliseconds the time limit is measured with (a steady clock when empty);
    // called on the thread that evaluates.
    std::function<qint64()> clockMs;
    // Whether clockMs never runs ahead of the steady clock (a thread's processor time): it is then
    // read only once the steady time since the evaluation began nears the limit.
    bool clockTrailsSteadyTime = false;
};

// The engine's own value of an evaluation; keeps its engine alive while it is held.
class JsNativeValue {
public:
    struct Impl;
    explicit JsNativeValue(std::unique_ptr<Impl> impl);
    ~JsNativeValue();
    JsNativeValue(const JsNativeValue&) = delete;
    JsNativeValue& operator=(const JsNativeValue&) = delete;

    // The value as JSON (null for what JSON cannot hold).
    Json toJson() const;

private:
    std::unique_ptr<Impl> impl_;
};

// Runs scripts in an embedded QuickJS engine: one runtime and one context per instance, with
// a global `sendMessage(channel, jsonText)` that reaches the handlers registered with
// `onMessage` (a value other than a text is taken as the JSON it stands for, read without
// writing it as text: large lists of numbers cross quickly; a Float64Array is read as the list
// of its numbers), and a `console` that writes to the debug output. Scripts get no file,
// process or module access. An instance may move between threads from one call to the next,
// but is used by one thread at a time; its handlers run on the thread that evaluates.
class JSRuntimeSync : public IJSRuntimeSync {
public:
    explicit JSRuntimeSync(JsSyncLimits limits = {});
    ~JSRuntimeSync() override;
    JSRuntimeSync(const JSRuntimeSync&) = delete;
    JSRuntimeSync& operator=(const JSRuntimeSync&) = delete;

    JsEvaluationResultNative evaluate(const QString& code, bool isSharedCode = true) override;
    // As evaluate, for code run for what it does: the result tells only whether and how it failed
    // (nothing of a value it ends with is read).
    JsEvaluationResult execute(const QString& code, bool isSharedCode = true);
    JsEvaluationResult loadLibrary(const QString& code) override;
    void onMessage(const QString& channel, JsMessageHandler handler) override;
    // As above; with `packed` the handler receives each list of numbers in one piece (see
    // JsNumberList.h) instead of one JSON node per number; with `borrowed` likewise, but a
    // Float64Array's numbers are lent where they lie, good only while the handler runs.
    enum class JsNumberLists { json, packed, borrowed };
    void onMessage(const QString& channel, JsMessageHandler handler, JsNumberLists lists);
    // As above, for a handler that may keep the payload: it may move from it, which is then let go.
    using JsTakingMessageHandler = std::function<Json(Json& payload)>;
    void onMessageTaking(const QString& channel, JsTakingMessageHandler handler, JsNumberLists lists);
    JsEvaluationResult complete() override { return {}; }
    // Where packed lists take their bytes from: a buffer whose room is used for `bytes` (what it
    // holds is dropped), so that a host may hand back the lists it is done with and the next
    // messages fill memory already in use. None: each list is allocated anew.
    using JsNumberBuffers = std::function<std::vector<std::uint8_t>(std::size_t bytes)>;
    void setNumberListBuffers(JsNumberBuffers buffers);

    // Sets a global variable to a copy of the value (objects, lists, texts, numbers), so that
    // values reach scripts without being written into code. Raises std::runtime_error when
    // the engine cannot hold it.
    void setGlobal(const QString& name, const Json& value);
    // Sets a global variable to a new Float64Array holding a copy of the values. Raises
    // std::runtime_error when the engine cannot hold it.
    void setGlobalFloat64Array(const QString& name, std::span<const double> values);
    // Defines the global `__seriesNative`: the scripts' series helpers done natively (see
    // JsSeriesFunctions.h). They stop with the evaluation's time and memory limits as scripts do.
    void installSeriesFunctions();
    // Keeps the series functions' candles (see JsSeriesFunctions.h) as their `keep` does, called
    // directly: the first `from` stay, the others are made from `bars` (six numbers per candle)
    // with the prototype of the global `Candle`. Bounded as an evaluation is (within a batch, as
    // one of its steps). Raises std::runtime_error with the error's text when it fails.
    void keepSeriesCandles(std::span<const double> bars, std::size_t from);

    // Counts memory that a message handler keeps for the evaluation running (what it files)
    // against the memory limit, together with the engine's own. False when that passes the
    // limit: the evaluation is then stopped as out of memory. The count starts again with
    // every evaluation; outside one nothing is counted.
    bool holdMemory(std::size_t bytes);

    // A flag that another thread may set to stop the evaluations of this runtime as the time
    // limit does (none: only the limits stop them).
    void setCancelFlag(std::shared_ptr<const std::atomic<bool>> flag);

    struct Engine;

    // The evaluations made while a batch is alive are bounded together, as steps of one run: the
    // time limit counts from the batch's start, what handlers hold counts until its end, and once
    // a limit or the cancel flag stopped one, every later one stops at once. Batches nest.
    class Batch {
    public:
        explicit Batch(JSRuntimeSync& runtime);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::shared_ptr<Engine> engine_;
    };

private:
    JsEvaluationResultNative evaluate(const QString& code, bool isSharedCode, bool readValue);

    std::shared_ptr<Engine> engine_;
    bool libraryLoaded_ = false;
};

}  // namespace zt
