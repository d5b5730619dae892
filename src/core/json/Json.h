#pragma once

// Headers name the type only; sources that read or write documents include the reader
// (core/json/JsonRead.h) or <nlohmann/json.hpp>.
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>

namespace zt {

// Documents keep their key order and the real/integer distinction.
using Json = nlohmann::ordered_json;

// A field of a document that does not have the expected form.
class JsonFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zt
