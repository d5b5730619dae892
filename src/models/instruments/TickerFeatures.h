#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/json/Json.h"
#include "models/instruments/InstrumentFeaturesRule.h"

namespace zt {

using RulePtr = std::shared_ptr<const InstrumentFeaturesRule>;

// The trading rules of one instrument: its own rule over the broker-wide rule. Sizes come from
// the instrument rule when it has them, else from the broker rule; lists are merged, the
// instrument rule's entries first.
class TickerFeatures {
public:
    TickerFeatures() = default;
    TickerFeatures(RulePtr brokerRules, RulePtr instrumentRule)
        : brokerRules_(std::move(brokerRules)), instrumentRule_(std::move(instrumentRule)) {}
    virtual ~TickerFeatures() = default;

    const RulePtr& brokerRules() const { return brokerRules_; }
    const RulePtr& instrumentRule() const { return instrumentRule_; }

    std::optional<double> tickSize() const;
    std::optional<double> quoteMinSize() const;
    std::optional<double> quoteMaxSize() const;
    std::optional<double> quoteStepSize() const;
    std::optional<double> baseMinSize() const;
    std::optional<double> baseMaxSize() const;
    std::optional<double> baseStepSize() const;

    std::vector<OrderType> allowedOrderTypes() const;
    virtual std::vector<OrderClass> allowedOrderClasses(const FeaturesContext& context = std::nullopt) const;
    virtual std::vector<OrderTimeInForce> allowedTimeInForces(const FeaturesContext& context = std::nullopt) const;
    virtual std::vector<InstrumentFeaturesAction> allowedActions(const FeaturesContext& context = std::nullopt) const;

    bool allows(InstrumentFeaturesAction action, const FeaturesContext& context = std::nullopt) const;

    Json toJson() const;

protected:
    // First the instrument rule's values in order, then the broker rule's values not yet present.
    template <typename T, typename Get>
    std::vector<T> merged(Get get) const {
        std::vector<T> out;
        if (instrumentRule_) out = get(*instrumentRule_);
        if (brokerRules_)
            for (const T& v : get(*brokerRules_))
                if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
        return out;
    }

private:
    std::optional<double> size(std::optional<double> InstrumentFeaturesRule::*field) const;

    RulePtr brokerRules_;
    RulePtr instrumentRule_;
};

// Coinbase decides time in force itself and adds its one-cancels-other sell orders.
class CoinbaseInstrumentFeatures : public TickerFeatures {
public:
    using TickerFeatures::TickerFeatures;

    std::vector<OrderClass> allowedOrderClasses(const FeaturesContext& context = std::nullopt) const override;
    std::vector<OrderTimeInForce> allowedTimeInForces(const FeaturesContext& context = std::nullopt) const override;
    std::vector<InstrumentFeaturesAction> allowedActions(const FeaturesContext& context = std::nullopt) const override;
};

using FeaturesPtr = std::shared_ptr<const TickerFeatures>;

namespace TickerFeaturesFactory {
// "Coinbase" gives Coinbase features; any other broker the plain ones.
FeaturesPtr create(const QString& brokerId, RulePtr brokerRules, RulePtr instrumentRule);
// Reads {"brokerRules": rule or null, "instrumentRule": rule or null}; raises JsonFieldError
// when the map or a rule is malformed.
FeaturesPtr fromJson(const QString& brokerId, const Json& map);
}  // namespace TickerFeaturesFactory

}  // namespace zt
