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
// A Float64Array's numbers lent to a handler registered for borrowed lists, where they lie: a JSON
// binary value of this subtype holding their address and count, good only while the handler runs.
// They are as the script holds them: a number that is not finite stands for null.
inline constexpr std::uint64_t kJsNumberViewSubtype = 0x65;

// Whether the value is a packed list or a borrowed one: both read with jsNumberListView.
bool isJsNumberList(const Json& value);
// The list's numbers; none for a value that is not a packed list.
std::vector<double> jsNumberListValues(const Json& value);
// The numbers as a packed list.
Json makeJsNumberList(std::span<const double> values);
// The numbers lent as a borrowed list: they must outlive it.
Json lendJsNumbers(std::span<const double> values);
// The numbers as a packed list, each that is not finite NaN (as JSON would give null), in one pass.
// With a buffer, the list's bytes take its place (what it held is dropped, its room is used).
Json packJsNumbers(std::span<const double> values, std::vector<std::uint8_t> buffer = {});
// The bytes of a packed list, taken out of it (the list is then empty); none for a borrowed list
// or another value.
std::vector<std::uint8_t> takeJsNumberListBytes(Json& value);
// A packed or borrowed list's numbers where they lie (empty for another value); the doubles may
// sit unaligned, so they are read with operator[].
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
