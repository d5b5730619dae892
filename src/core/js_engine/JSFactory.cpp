/*
 * Each call returns a new runtime the caller owns, built from the limits or options given.
 */
#include "core/js_engine/JSFactory.h"

namespace zt {

std::unique_ptr<JSRuntimeSync> JSFactory::createSync(JsSyncLimits limits) {
    return std::make_unique<JSRuntimeSync>(std::move(limits));
}

std::unique_ptr<JSRuntimeAsync> JSFactory::createAsync(JsAsyncOptions options) {
    return std::make_unique<JSRuntimeAsync>(std::move(options));
}

}  // namespace zt
