/*
 * Carries lists of doubles as JSON binary values told apart by subtype: a packed list owns a copy
 * of the doubles' bytes, a borrowed one only the address and count of doubles held elsewhere.
 * Every reader goes through jsNumberListView, which checks the subtype and returns the bytes with
 * a count. A packed list's bytes can be taken back out and passed to packJsNumbers as its buffer,
 * so storage is reused.
 */
#include "core/js_engine/JsNumberList.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace zt {

namespace {

bool hasNumberSubtype(const Json& value, std::uint64_t subtype) {
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == subtype;
}

// Where a borrowed list's numbers lie, and how many.
struct LentNumbers {
    const double* values;
    size_t count;
};

}  // namespace

bool isJsNumberList(const Json& value) {
    return hasNumberSubtype(value, kJsNumberListSubtype) || hasNumberSubtype(value, kJsNumberViewSubtype);
}

std::vector<double> jsNumberListValues(const Json& value) {
    const JsNumberListView view = jsNumberListView(value);
    std::vector<double> values(view.size);
    // Borrowed lists keep non-finite numbers as the script held them, so both kinds come out with
    // NaN for those.
    for (size_t i = 0; i < view.size; ++i) values[i] = std::isfinite(view[i]) ? view[i] : std::nan("");
    return values;
}

Json lendJsNumbers(std::span<const double> values) {
    // Only the pointer and count are stored, as the struct's raw bytes; the numbers stay where
    // they are.
    const LentNumbers lent{values.data(), values.size()};
    std::vector<std::uint8_t> bytes(sizeof lent);
    std::memcpy(bytes.data(), &lent, sizeof lent);
    return Json::binary(std::move(bytes), kJsNumberViewSubtype);
}

Json makeJsNumberList(std::span<const double> values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(double));
    // Guarded because an empty span's data may be null.
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return Json::binary(std::move(bytes), kJsNumberListSubtype);
}

}  // namespace zt

namespace zt {

Json packJsNumbers(std::span<const double> values, std::vector<std::uint8_t> buffer) {
    // Copied as they are (no zeroing first), then the rare number that is not finite mended.
    const auto* first = reinterpret_cast<const std::uint8_t*>(values.data());
    buffer.assign(first, first + values.size_bytes());
    // v - v is 0 for a finite number only: one pass that compilers vectorise finds whether any is not.
    bool finite = true;
    for (const double v : values) finite &= v - v == 0;
    if (finite) return Json::binary(std::move(buffer), kJsNumberListSubtype);
    const double notANumber = std::nan("");
    // For example, {1, inf, 3} packs as the bytes of 1, NaN and 3.
    for (size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i])) std::memcpy(buffer.data() + i * sizeof(double), &notANumber, sizeof notANumber);
    return Json::binary(std::move(buffer), kJsNumberListSubtype);
}

std::vector<std::uint8_t> takeJsNumberListBytes(Json& value) {
    if (!hasNumberSubtype(value, kJsNumberListSubtype)) return {};
    // The binary value is a byte vector, so its storage moves out; the value is left empty.
    return std::move(static_cast<std::vector<std::uint8_t>&>(value.get_binary()));
}

JsNumberListView jsNumberListView(const Json& value) {
    // The size check keeps a value of this subtype that is not a lent struct from being read as
    // one; it then yields an empty view.
    if (hasNumberSubtype(value, kJsNumberViewSubtype) && value.get_binary().size() == sizeof(LentNumbers)) {
        LentNumbers lent;
        std::memcpy(&lent, value.get_binary().data(), sizeof lent);
        return {reinterpret_cast<const std::uint8_t*>(lent.values), lent.count};
    }
    if (!hasNumberSubtype(value, kJsNumberListSubtype)) return {};
    const auto& bytes = value.get_binary();
    // A trailing partial double is left out of the count.
    return {bytes.data(), bytes.size() / sizeof(double)};
}

}  // namespace zt
