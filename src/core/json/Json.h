#pragma once

#include <nlohmann/json.hpp>

namespace zt {

// Documents keep their key order and the real/integer distinction.
using Json = nlohmann::ordered_json;

}  // namespace zt
