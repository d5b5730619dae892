#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/json/Json.h"

namespace zt {

// A script's list of numbers handed to a message handler in one piece instead of one JSON node
// per number: a JSON binary value of this subtype holding the doubles in the machine's byte
// order. An element JSON would give as null (null, undefined, a hole, a non-finite number) is
// NaN. Handlers registered for packed lists receive every list (or Float64Array) whose elements
// are all numbers or null this way; other lists stay JSON lists.
inline constexpr std::uint64_t kJsNumberListSubtype = 0x64;

bool isJsNumberList(const Json& value);
// The list's numbers; none for a value that is not a packed list.
std::vector<double> jsNumberListValues(const Json& value);
// The numbers as a packed list.
Json makeJsNumberList(std::span<const double> values);
// The numbers as a packed list, each that is not finite NaN (as JSON would give null), in one pass.
Json packJsNumbers(std::span<const double> values);
// A packed list's numbers where they lie (empty for a value that is not a packed list); the doubles
// may sit unaligned, so they are read with jsNumberAt.
struct JsNumberListView {
    const std::uint8_t* bytes = nullptr;
    size_t size = 0;  // numbers
    double operator[](size_t i) const {
        double d;
        std::memcpy(&d, bytes + i * sizeof(double), sizeof d);
        return d;
    }
};
JsNumberListView jsNumberListView(const Json& value);

}  // namespace zt
