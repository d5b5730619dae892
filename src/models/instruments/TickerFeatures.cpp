/*
 * Resolves one instrument's trading rules from an instrument rule and a broker rule, either of
 * which may be absent. Sizes take the first rule that has a value, and lists are merged with the
 * instrument rule first. A subclass chosen by broker id in the factory replaces the time-in-force
 * logic and adds order classes and actions that depend on the context. The factory also reads the
 * pair of rules from JSON.
 */
#include "models/instruments/TickerFeatures.h"

#include <algorithm>

#include "core/json/JsonRead.h"

namespace zt {

// Presence is tested, not value: an instrument tick size of 0 still wins over the broker's. With
// no instrument value and a broker value of 0.01, the result is 0.01.
std::optional<double> TickerFeatures::size(std::optional<double> InstrumentFeaturesRule::*field) const {
    if (instrumentRule_ && ((*instrumentRule_).*field)) return (*instrumentRule_).*field;
    if (brokerRules_ && ((*brokerRules_).*field)) return (*brokerRules_).*field;
    return std::nullopt;
}

// Each size getter passes a member pointer, so all seven share one lookup order.
std::optional<double> TickerFeatures::tickSize() const { return size(&InstrumentFeaturesRule::tickSize); }
std::optional<double> TickerFeatures::quoteMinSize() const { return size(&InstrumentFeaturesRule::quoteMinSize); }
std::optional<double> TickerFeatures::quoteMaxSize() const { return size(&InstrumentFeaturesRule::quoteMaxSize); }
std::optional<double> TickerFeatures::quoteStepSize() const { return size(&InstrumentFeaturesRule::quoteStepSize); }
std::optional<double> TickerFeatures::baseMinSize() const { return size(&InstrumentFeaturesRule::baseMinSize); }
std::optional<double> TickerFeatures::baseMaxSize() const { return size(&InstrumentFeaturesRule::baseMaxSize); }
std::optional<double> TickerFeatures::baseStepSize() const { return size(&InstrumentFeaturesRule::baseStepSize); }

// Takes no context: the allowed order types do not depend on side or class.
std::vector<OrderType> TickerFeatures::allowedOrderTypes() const {
    return merged<OrderType>([](const InstrumentFeaturesRule& r) { return r.allowedOrderTypes; });
}

// The base ignores the context; only the subclass looks at it.
std::vector<OrderClass> TickerFeatures::allowedOrderClasses(const FeaturesContext&) const {
    return merged<OrderClass>([](const InstrumentFeaturesRule& r) { return r.allowedOrderClasses; });
}

std::vector<OrderTimeInForce> TickerFeatures::allowedTimeInForces(const FeaturesContext& context) const {
    // Each rule gets the same context, and the merged result keeps the instrument rule's order.
    // For example, instrument [GTC] and broker [IOC, GTC] give [GTC, IOC].
    return merged<OrderTimeInForce>(
        [&](const InstrumentFeaturesRule& r) { return r.allowedTimeInForces(context); });
}

std::vector<InstrumentFeaturesAction> TickerFeatures::allowedActions(const FeaturesContext& context) const {
    return merged<InstrumentFeaturesAction>(
        [&](const InstrumentFeaturesRule& r) { return r.allowedActions(context); });
}

bool TickerFeatures::allows(InstrumentFeaturesAction action, const FeaturesContext& context) const {
    // Calls the virtual allowedActions, so the actions a subclass adds are counted too.
    const auto actions = allowedActions(context);
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

Json TickerFeatures::toJson() const {
    Json j = Json::object();
    // An absent rule is written as null, which TickerFeaturesFactory::fromJson reads back as
    // absent.
    j["brokerRules"] = brokerRules_ ? brokerRules_->toJson() : Json(nullptr);
    j["instrumentRule"] = instrumentRule_ ? instrumentRule_->toJson() : Json(nullptr);
    return j;
}

std::vector<OrderClass> CoinbaseInstrumentFeatures::allowedOrderClasses(const FeaturesContext& context) const {
    auto classes = TickerFeatures::allowedOrderClasses(context);
    // One-cancels-other is offered only for a sell context; with no context only the rules'
    // classes are returned.
    if (context && context->side == OrderSide::sell) classes.push_back(OrderClass::oco);
    return classes;
}

// Ignores both rules: the result depends only on the context.
std::vector<OrderTimeInForce> CoinbaseInstrumentFeatures::allowedTimeInForces(const FeaturesContext& context) const {
    using T = OrderTimeInForce;
    // With no context no time in force is allowed.
    if (!context) return {};
    // The class is checked before the type, so an oco limit order gets only GTC, not the three
    // limit choices.
    if (context->orderClass == OrderClass::oco) return {T::GTC};
    switch (context->orderType) {
    case OrderType::market: return {T::IOC};
    case OrderType::limit: return {T::GTC, T::IOC, T::FOK};
    case OrderType::stop_limit: return {T::GTC};
    // Stop, trailing stop and any other type get an empty list.
    default: return {};
    }
}

std::vector<InstrumentFeaturesAction> CoinbaseInstrumentFeatures::allowedActions(
    const FeaturesContext& context) const {
    auto actions = TickerFeatures::allowedActions(context);
    // TP and SL support needs both an oco class and the sell side.
    if (context && context->orderClass == OrderClass::oco && context->side == OrderSide::sell) {
        actions.push_back(InstrumentFeaturesAction::supportTP);
        actions.push_back(InstrumentFeaturesAction::supportSL);
    }
    // Only market orders may give their quantity in the quote asset.
    if (context && context->orderType == OrderType::market)
        actions.push_back(InstrumentFeaturesAction::useQuoteQuantity);
    return actions;
}

namespace TickerFeaturesFactory {

FeaturesPtr create(const QString& brokerId, RulePtr brokerRules, RulePtr instrumentRule) {
    // The broker id must match exactly, case included; any other id, even the same name in another
    // case, gets the plain features.
    if (brokerId == QStringLiteral("Coinbase"))
        return std::make_shared<CoinbaseInstrumentFeatures>(std::move(brokerRules), std::move(instrumentRule));
    return std::make_shared<TickerFeatures>(std::move(brokerRules), std::move(instrumentRule));
}

FeaturesPtr fromJson(const QString& brokerId, const Json& map) {
    // A map that is not an object is refused before any key is read.
    if (!map.is_object()) json_detail::fail("features", "Map", map);
    auto rule = [&](const char* key) -> RulePtr {
        auto it = map.find(key);
        // A missing key and an explicit null both read as no rule.
        if (it == map.end() || it->is_null()) return nullptr;
        if (!it->is_object()) json_detail::fail(key, "Map", *it);
        return InstrumentFeaturesRule::fromJson(*it);
    };
    // Both rules are read before create, so a malformed rule raises before any features are built.
    RulePtr brokerRules = rule("brokerRules");
    RulePtr instrumentRule = rule("instrumentRule");
    return create(brokerId, std::move(brokerRules), std::move(instrumentRule));
}

}  // namespace TickerFeaturesFactory

}  // namespace zt
