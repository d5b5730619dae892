#include "core/js_engine/JsNumberList.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace zt {

bool isJsNumberList(const Json& value) {
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kJsNumberListSubtype;
}

std::vector<double> jsNumberListValues(const Json& value) {
    if (!isJsNumberList(value)) return {};
    const auto& bytes = value.get_binary();
    std::vector<double> values(bytes.size() / sizeof(double));
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

Json makeJsNumberList(std::span<const double> values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(double));
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return Json::binary(std::move(bytes), kJsNumberListSubtype);
}

}  // namespace zt

namespace zt {

Json packJsNumbers(std::span<const double> values) {
    // Copied as they are (no zeroing first), then the rare number that is not finite mended.
    const auto* first = reinterpret_cast<const std::uint8_t*>(values.data());
    std::vector<std::uint8_t> bytes(first, first + values.size_bytes());
    // v - v is 0 for a finite number only: one pass that compilers vectorise finds whether any is not.
    bool finite = true;
    for (const double v : values) finite &= v - v == 0;
    if (finite) return Json::binary(std::move(bytes), kJsNumberListSubtype);
    const double notANumber = std::nan("");
    for (size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i])) std::memcpy(bytes.data() + i * sizeof(double), &notANumber, sizeof notANumber);
    return Json::binary(std::move(bytes), kJsNumberListSubtype);
}

JsNumberListView jsNumberListView(const Json& value) {
    if (!isJsNumberList(value)) return {};
    const auto& bytes = value.get_binary();
    return {bytes.data(), bytes.size() / sizeof(double)};
}

}  // namespace zt
