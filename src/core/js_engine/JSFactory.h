#pragma once

#include <memory>

#include "core/js_engine/JSRuntimeAsyncNative.h"
#include "core/js_engine/JSRuntimeSyncNative.h"

namespace zt {

// Makes the script runtimes.
class JSFactory {
public:
    // A new in-process engine with its own global scope.
    static std::unique_ptr<JSRuntimeSync> createSync(JsSyncLimits limits = {});
    // A new child-process runtime, not yet started.
    static std::unique_ptr<JSRuntimeAsync> createAsync(JsAsyncOptions options = {});
};

}  // namespace zt
