/*
 * Reads and writes the indicator list of a chart under "contexts", keeping list order both ways;
 * each item goes through IndicatorContext::fromJson or toJson.
 */
#include "models/user_context/IndicatorsContext.h"

#include "core/json/JsonRead.h"

namespace zt {

IndicatorsContext IndicatorsContext::fromJson(const Json& map) {
    if (!map.is_object())
        throw JsonFieldError(std::string("Expected a map for the indicators, found ") + map.type_name());
    auto it = map.find("contexts");
    // The list is required: {"contexts": []} is a chart with no indicators, but {} raises.
    if (it == map.end()) throw JsonFieldError("Missing key \"contexts\"");
    if (!it->is_array()) json_detail::fail("contexts", "List", *it);
    IndicatorsContext context;
    context.contexts = JsonRead::readList<IndicatorContextPtr>(*it, &IndicatorContext::fromJson);
    return context;
}

Json IndicatorsContext::toJson() const {
    Json list = Json::array();
    for (const auto& context : contexts) list.push_back(context->toJson());
    Json j = Json::object();
    j["contexts"] = std::move(list);
    return j;
}

}  // namespace zt
