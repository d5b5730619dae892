/*
 * Reads and writes one set of trading rules as a JSON map: seven sizes that may be null or absent,
 * and four lists of enum names that must be present. readInto fills an existing rule, which may be
 * of a derived class. fromJson wraps readInto for a new plain rule. toJson writes every key back,
 * with absent sizes as null, in the form readInto accepts.
 */
#include "models/instruments/InstrumentFeaturesRule.h"

#include "core/json/JsonRead.h"

namespace zt {

namespace {
template <typename E>
std::vector<E> requireEnumList(const Json& map, const std::string& key) {
    auto it = map.find(key);
    if (it == map.end()) throw JsonFieldError("Missing key \"" + key + "\"");
    if (!it->is_array()) json_detail::fail(key, "List", *it);
    std::vector<E> out;
    for (const Json& element : *it) {
        if (!element.is_string()) json_detail::fail(key, enumInfoOf<E>().typeName(), element);
        auto value = enumInfoOf<E>().parse(element.get<std::string>());
        if (!value)
            throw JsonFieldError(element.get<std::string>() + " is not a value of " + enumInfoOf<E>().typeName());
        out.push_back(*value);
    }
    return out;
}

template <typename E>
Json enumList(const std::vector<E>& values) {
    Json list = Json::array();
    // Each value is written by its declared name, which requireEnumList parses back.
    for (E v : values) list.push_back(enumName(v));
    return list;
}

// Absent sizes are written as null so that every key is present; optionalReal reads null back as
// absent.
Json size(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
}  // namespace

// Ignores the context and returns a copy of the stored list.
std::vector<InstrumentFeaturesAction> InstrumentFeaturesRule::allowedActions(const FeaturesContext&) const {
    return allowedActionsList;
}

std::vector<OrderTimeInForce> InstrumentFeaturesRule::allowedTimeInForces(const FeaturesContext&) const {
    return allowedTIFs;
}

void InstrumentFeaturesRule::readInto(InstrumentFeaturesRule& rule, const Json& map) {
    if (!map.is_object()) json_detail::fail("rule", "Map", map);
    // Fields are assigned one by one, so a raise from a later key leaves the earlier fields of the
    // rule already replaced.
    rule.quoteMinSize = JsonRead::optionalReal(map, "quoteMinSize");
    rule.quoteMaxSize = JsonRead::optionalReal(map, "quoteMaxSize");
    rule.quoteStepSize = JsonRead::optionalReal(map, "quoteStepSize");
    rule.baseMinSize = JsonRead::optionalReal(map, "baseMinSize");
    rule.baseMaxSize = JsonRead::optionalReal(map, "baseMaxSize");
    rule.baseStepSize = JsonRead::optionalReal(map, "baseStepSize");
    rule.tickSize = JsonRead::optionalReal(map, "tickSize");
    rule.allowedOrderTypes = requireEnumList<OrderType>(map, "allowedOrderTypes");
    rule.allowedOrderClasses = requireEnumList<OrderClass>(map, "allowedOrderClasses");
    rule.allowedTIFs = requireEnumList<OrderTimeInForce>(map, "allowedTIFs");
    rule.allowedActionsList = requireEnumList<InstrumentFeaturesAction>(map, "allowedActions");
}

std::shared_ptr<const InstrumentFeaturesRule> InstrumentFeaturesRule::fromJson(const Json& map) {
    auto rule = std::make_shared<InstrumentFeaturesRule>();
    readInto(*rule, map);
    return rule;
}

Json InstrumentFeaturesRule::toJson() const {
    Json j = Json::object();
    j["quoteMinSize"] = size(quoteMinSize);
    j["quoteMaxSize"] = size(quoteMaxSize);
    j["quoteStepSize"] = size(quoteStepSize);
    j["baseMinSize"] = size(baseMinSize);
    j["baseMaxSize"] = size(baseMaxSize);
    j["baseStepSize"] = size(baseStepSize);
    j["tickSize"] = size(tickSize);
    j["allowedOrderTypes"] = enumList(allowedOrderTypes);
    j["allowedOrderClasses"] = enumList(allowedOrderClasses);
    j["allowedTIFs"] = enumList(allowedTIFs);
    j["allowedActions"] = enumList(allowedActionsList);
    return j;
}

}  // namespace zt
