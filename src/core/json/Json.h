#pragma once

// Headers name the type only; sources that read or write documents include the reader
// (core/json/JSonSupport.h) or <nlohmann/json.hpp>.
#include <nlohmann/json_fwd.hpp>

namespace zt {

// Documents keep their key order and the real/integer distinction.
using Json = nlohmann::ordered_json;

}  // namespace zt
