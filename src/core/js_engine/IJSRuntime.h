#pragma once

#include <QString>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/js_engine/JsEvaluationResult.h"
#include "core/json/Json.h"

namespace zt {

class JsNativeValue;

// A result of the in-process runtime that also keeps the engine's own value.
struct JsEvaluationResultNative : JsEvaluationResult {
    std::shared_ptr<const JsNativeValue> nativeValue;
};

// Handler of a named message channel: receives the decoded JSON payload, and what it returns
// goes back to the script. An exception it raises is raised inside the script at the call.
using JsMessageHandler = std::function<Json(const Json& payload)>;

// A script runtime evaluated synchronously on the calling thread.
class IJSRuntimeSync {
public:
    virtual ~IJSRuntimeSync() = default;

    // Shared code keeps its top-level declarations as globals; other code runs as the body
    // of a function, so its declarations stay local to that run.
    virtual JsEvaluationResultNative evaluate(const QString& code, bool isSharedCode = true) = 0;
    // Evaluates library code once per instance; later calls evaluate nothing.
    virtual JsEvaluationResult loadLibrary(const QString& code) = 0;
    // Registers the handler of a channel; a channel keeps its first handler.
    virtual void onMessage(const QString& channel, JsMessageHandler handler) = 0;
    // Closes a batch of evaluations.
    virtual JsEvaluationResult complete() = 0;
};

// A script runtime in another process; one command at a time, answered asynchronously.
class IJSRuntimeAsync {
public:
    virtual ~IJSRuntimeAsync() = default;

    // Starts the runtime; throws when it cannot. Must complete before any other call.
    virtual QCoro::Task<> start() = 0;
    // Evaluates code. With isAsync the code is the body of an async function whose awaited
    // return value is the result. args (any JSON value) is visible to the code as `args`,
    // so callers never splice values into code text. Never throws.
    virtual QCoro::Task<JsEvaluationResult> evaluate(QString code, bool isAsync = false,
                                                     Json args = nullptr) = 0;
    // Evaluates library code in the global scope, so the globals it defines stay defined.
    virtual QCoro::Task<JsEvaluationResult> loadLibrary(QString code) = 0;
};

}  // namespace zt
