/*
 * Checks how ticker features combine an instrument rule with a broker rule. A single size comes
 * from the instrument rule when that rule has it, otherwise from the broker rule. Lists merge the
 * instrument's entries first and drop repeats. A Coinbase variant answers time in force, actions
 * and order classes per order context instead of from the rules. The rule JSON round-trips in a
 * fixed key order and rejects malformed values, and instrument stats guard a zero reference price.
 */
#include <gtest/gtest.h>

#include "core/json/JSonSupport.h"
#include "models/instruments/InstrumentStats.h"
#include "models/instruments/TickerFeatures.h"
#include "support/TestSupport.h"

using namespace zt;
using A = InstrumentFeaturesAction;
using T = OrderTimeInForce;

namespace {
// A fresh rule with every field empty, held in a shared pointer so it can be passed as either
// rule.
std::shared_ptr<InstrumentFeaturesRule> rule() { return std::make_shared<InstrumentFeaturesRule>(); }
}  // namespace

TEST(TickerFeaturesTest, SizesPreferTheInstrumentRuleWithoutArithmetic) {
    struct Case {
        // Per case: each rule's tick size, the expected result, and whether each rule is passed at
        // all or given as null.
        std::optional<double> instrumentTick, brokerTick, expected;
        bool withInstrumentRule = true, withBrokerRule = true;
    };
    const Case cases[] = {
        {0.01, 0.5, 0.01},
        {std::nullopt, 0.5, 0.5},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, 0.5, 0.5, false, true},
        {0.01, std::nullopt, 0.01, true, false},
        {std::nullopt, std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        auto i = rule(), b = rule();
        i->tickSize = c.instrumentTick;
        b->tickSize = c.brokerTick;
        // The broker rule goes first and the instrument rule second.
        TickerFeatures f(c.withBrokerRule ? b : nullptr, c.withInstrumentRule ? i : nullptr);
        EXPECT_EQ(f.tickSize(), c.expected);
    }
    auto i = rule(), b = rule();
    // Sizes are chosen field by field. baseMinSize is the instrument's 1, not the broker's 2.
    // quoteMaxSize is the broker's 9 because the instrument has none, and baseStepSize is empty in
    // both.
    i->baseMinSize = 1;
    b->baseMinSize = 2;
    b->quoteMaxSize = 9;
    TickerFeatures f(b, i);
    EXPECT_EQ(f.baseMinSize(), 1.0);
    EXPECT_EQ(f.quoteMaxSize(), 9.0);
    EXPECT_EQ(f.baseStepSize(), std::nullopt);
}

TEST(TickerFeaturesTest, ListsMergeInstrumentFirstWithoutDuplicates) {
    auto i = rule(), b = rule();
    i->allowedOrderTypes = {OrderType::limit, OrderType::market};
    b->allowedOrderTypes = {OrderType::market, OrderType::stop};
    i->allowedTIFs = {T::IOC};
    b->allowedTIFs = {T::GTC, T::IOC};
    b->allowedActionsList = {A::supportTP};
    TickerFeatures f(b, i);
    // market is in both lists but appears once, at its place in the instrument list: limit,
    // market, then the broker's stop.
    EXPECT_EQ(f.allowedOrderTypes(), (std::vector{OrderType::limit, OrderType::market, OrderType::stop}));
    // IOC keeps its instrument position first, and the broker's GTC follows.
    EXPECT_EQ(f.allowedTimeInForces(), (std::vector{T::IOC, T::GTC}));
    EXPECT_EQ(f.allowedActions(), (std::vector{A::supportTP}));
    EXPECT_TRUE(f.allows(A::supportTP));

    // Default features have no rules, so every list is empty and there is no tick size.
    const TickerFeatures none;
    EXPECT_TRUE(none.allowedOrderTypes().empty());
    EXPECT_TRUE(none.allowedActions().empty());
    EXPECT_EQ(none.tickSize(), std::nullopt);
}

TEST(TickerFeaturesTest, CoinbaseAnswersPerContext) {
    auto b = rule();
    b->allowedActionsList = {A::useBaseQuantity};
    b->allowedOrderClasses = {OrderClass::simple};
    b->allowedTIFs = {T::DAY};  // not consulted by Coinbase
    // The factory chooses the Coinbase class by broker id; under Binance the same rule gives
    // another class.
    const auto f = TickerFeaturesFactory::create("Coinbase", b, nullptr);
    ASSERT_NE(dynamic_cast<const CoinbaseInstrumentFeatures*>(f.get()), nullptr);

    const InstrumentFeaturesContext marketBuy{OrderType::market, OrderClass::simple, OrderSide::buy};
    const InstrumentFeaturesContext limitOcoSell{OrderType::limit, OrderClass::oco, OrderSide::sell};
    // A market buy allows only IOC and adds quote quantity to the broker's base-quantity action.
    EXPECT_EQ(f->allowedTimeInForces(marketBuy), (std::vector{T::IOC}));
    EXPECT_EQ(f->allowedActions(marketBuy), (std::vector{A::useBaseQuantity, A::useQuoteQuantity}));
    EXPECT_EQ(f->allowedTimeInForces(limitOcoSell), (std::vector{T::GTC}));
    // A limit OCO sell adds take-profit and stop-loss actions and allows OCO next to simple, while
    // a market buy keeps simple only.
    EXPECT_EQ(f->allowedActions(limitOcoSell), (std::vector{A::useBaseQuantity, A::supportTP, A::supportSL}));
    EXPECT_EQ(f->allowedOrderClasses(limitOcoSell), (std::vector{OrderClass::simple, OrderClass::oco}));
    EXPECT_EQ(f->allowedOrderClasses(marketBuy), (std::vector{OrderClass::simple}));

    struct Case {
        OrderType type;
        std::vector<T> tifs;
    };
    // Limit allows GTC, IOC and FOK, stop-limit only GTC, and stop none. The DAY in the broker
    // rule never appears.
    for (const Case& c : {Case{OrderType::limit, {T::GTC, T::IOC, T::FOK}}, Case{OrderType::stop_limit, {T::GTC}},
                          Case{OrderType::stop, {}}})
        EXPECT_EQ(f->allowedTimeInForces(InstrumentFeaturesContext{c.type, OrderClass::simple, OrderSide::buy}),
                  c.tifs);

    EXPECT_EQ(dynamic_cast<const CoinbaseInstrumentFeatures*>(TickerFeaturesFactory::create("Binance", b, nullptr).get()),
              nullptr);
}

TEST(TickerFeaturesTest, RuleJsonRoundTripsAndRejectsMalformedRules) {
    // The text is in the key order toJson writes, so comparing dumps checks both the values and
    // the order.
    const std::string text =
        R"({"quoteMinSize":10.0,"quoteMaxSize":null,"quoteStepSize":0.01,"baseMinSize":null,"baseMaxSize":null,)"
        R"("baseStepSize":1e-05,"tickSize":1.0,"allowedOrderTypes":["market","limit"],"allowedOrderClasses":["simple"],)"
        R"("allowedTIFs":["GTC"],"allowedActions":["supportTP","supportSL"]})";
    const auto read = InstrumentFeaturesRule::fromJson(Json::parse(text));
    EXPECT_EQ(read->toJson().dump(), text);

    // A size written as an integer is that real, and is written back as a real.
    Json integerTick = Json::parse(text);
    // A size written as an integer must still read as a real number and dump as 1.0.
    integerTick["tickSize"] = 1;
    EXPECT_EQ(InstrumentFeaturesRule::fromJson(integerTick)->tickSize, 1.0);
    EXPECT_EQ(InstrumentFeaturesRule::fromJson(integerTick)->toJson().dump(), text);

    // Sizes may be absent; lists may not.
    Json noSizes = Json::parse(text);
    noSizes.erase("tickSize");
    EXPECT_EQ(InstrumentFeaturesRule::fromJson(noSizes)->tickSize, std::nullopt);

    // Returns the rule text with the key set to the value, or with the key removed when the value
    // is discarded.
    const auto broken = [&](const char* key, Json value) {
        Json j = Json::parse(text);
        if (value.is_discarded()) j.erase(key);
        else j[key] = value;
        return j;
    };
    // A size given as text, an unknown time in force, and a missing list each raise
    // JsonFieldError.
    EXPECT_THROW(InstrumentFeaturesRule::fromJson(broken("tickSize", "0.5")), JsonFieldError);
    EXPECT_THROW(InstrumentFeaturesRule::fromJson(broken("allowedTIFs", Json::array({"GTC", "NEVER"}))), JsonFieldError);
    EXPECT_THROW(InstrumentFeaturesRule::fromJson(broken("allowedActions", Json(Json::value_t::discarded))),
                 JsonFieldError);

    // A null brokerRules reads as no broker rule, so the tick size must come from the instrument
    // rule.
    const auto features = TickerFeaturesFactory::fromJson("Coinbase", Json{{"brokerRules", nullptr},
                                                                           {"instrumentRule", Json::parse(text)}});
    EXPECT_EQ(features->brokerRules(), nullptr);
    EXPECT_EQ(features->tickSize(), 1.0);
    EXPECT_EQ(features->toJson().dump(), R"({"brokerRules":null,"instrumentRule":)" + text + "}");
    // A number where a rule object belongs raises.
    EXPECT_THROW(TickerFeaturesFactory::fromJson("Binance", Json{{"brokerRules", 3}}), JsonFieldError);
}

// 110 against 100 gives a change of 10 and a ratio of 0.1. With a reference of 0 the change is the
// full 110, and the ratio stays 0 instead of dividing by zero.
TEST(InstrumentStatsTest, PriceChangesGuardAZeroReference) {
    InstrumentStats s;
    s.current.close = 110;
    s.reference.close = 100;
    s.updatePriceChanges();
    EXPECT_DOUBLE_EQ(s.priceChange, 10);
    EXPECT_DOUBLE_EQ(s.priceChangeRatio, 0.1);
    s.reference.close = 0;
    s.updatePriceChanges();
    EXPECT_DOUBLE_EQ(s.priceChange, 110);
    EXPECT_EQ(s.priceChangeRatio, 0);
}
