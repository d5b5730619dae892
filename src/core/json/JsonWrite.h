#pragma once

#include <string>

#include "core/json/Json.h"
#include "core/math/BigFloat.h"

// Writing a peer's request body with numbers of exact digits.
namespace zt::JsonWrite {

// A JSON value that dump writes as a bare number with exactly the decimal's digits.
Json rawNumber(const BigFloat& value);
// The value's text, compact, with the raw numbers written as numbers.
std::string dump(const Json& value);

}  // namespace zt::JsonWrite
