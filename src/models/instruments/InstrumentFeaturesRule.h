#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/json/Json.h"
#include "models/instruments/InstrumentFeaturesContext.h"
#include "models/orders/OrderEnums.h"

namespace zt {

using FeaturesContext = std::optional<InstrumentFeaturesContext>;

// One set of trading rules, broker-wide or for one instrument. Sizes are absent unless given;
// an empty list allows nothing.
class InstrumentFeaturesRule {
public:
    virtual ~InstrumentFeaturesRule() = default;

    std::optional<double> quoteMinSize;
    std::optional<double> quoteMaxSize;
    std::optional<double> baseMinSize;
    std::optional<double> baseMaxSize;
    std::optional<double> baseStepSize;
    std::optional<double> quoteStepSize;
    std::optional<double> tickSize;
    std::vector<OrderType> allowedOrderTypes;
    std::vector<OrderClass> allowedOrderClasses;
    std::vector<InstrumentFeaturesAction> allowedActionsList;  // "allowedActions"
    std::vector<OrderTimeInForce> allowedTIFs;

    // The plain rule answers its lists whatever the context; broker rules answer per context.
    virtual std::vector<InstrumentFeaturesAction> allowedActions(const FeaturesContext& context) const;
    virtual std::vector<OrderTimeInForce> allowedTimeInForces(const FeaturesContext& context) const;

    // Sizes must be numbers or null; the four lists must be present and hold declared names.
    // Raises JsonFieldError otherwise.
    static std::shared_ptr<const InstrumentFeaturesRule> fromJson(const Json& map);
    static void readInto(InstrumentFeaturesRule& rule, const Json& map);
    Json toJson() const;
};

}  // namespace zt
