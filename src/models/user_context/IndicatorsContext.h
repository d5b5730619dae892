#pragma once

#include <vector>

#include "core/json/Json.h"
#include "models/user_context/IndicatorContext.h"

namespace zt {

// The indicators of one chart, in the order they were placed, which is the order they run in.
// JSON: {"contexts": [indicator context, ...]}.
class IndicatorsContext {
public:
    std::vector<IndicatorContextPtr> contexts;

    // Raises JsonFieldError when the value is not an object or has no "contexts" list; an
    // indicator that does not read is logged and skipped.
    static IndicatorsContext fromJson(const Json& map);
    Json toJson() const;
};

}  // namespace zt
