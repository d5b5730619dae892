/*
 * Checks how a TargetPrice on an OrderCalculator converts between a target price, ticks of the
 * tick size, a profit or loss amount, and a share of the quote-asset balance. TargetFixture gives
 * every test the same calculator: a portfolio, an instrument with tick 0.5, a limit order at 100
 * and a quantity of 2. Profit units are worked out from the calculator's entry price and quantity.
 * The tests change these and check which targets follow and which stay.
 */
#include <gtest/gtest.h>

#include "core/result/ServerException.h"
#include "models/ModelFixtures.h"
#include "models/order_requests/OrderCalculator.h"

using namespace zt;
using zt::test::dec;
using zt::test::InstrumentSpec;
using U = TargetPricetUnit;

namespace {
// A limit order of the given side at entry 100 for 2 units, quoted in USD.
struct TargetFixture {
    OrderCalculator calc;
    explicit TargetFixture(OrderSide side, std::vector<Balance> balances = {{.asset = "USD", .free = 1000}},
                           std::optional<double> tick = 0.5) {
        calc.setup(zt::test::portfolio(std::move(balances)),
                   zt::test::instrument(InstrumentSpec{.tickSize = tick, .ask = 100, .bid = 99}));
        calc.setOrderType(OrderType::limit);
        calc.setSide(side);
        calc.setLimitPrice(dec("100"));
        calc.quantity().setValue(dec("2"));
    }
    // Holds the target as a quote-asset price, so later reads convert from that price.
    void at(TargetPrice& t, const char* price) {
        t.setUnit(U::targetQuoteAsset);
        t.setValue(dec(price));
    }
};
}  // namespace

TEST(TargetPriceTest, ProfitSignsPerKindAndSide) {
    struct Case {
        OrderSide side;
        const char* price;
        bool takeProfit;
        const char* profit;
    };
    // Profit is the distance from entry 100 times quantity 2, signed by the target's kind. A buy
    // take-profit at 110 gives 20, and a buy stop-loss at 95 reports its loss as 10. A take-profit
    // on the wrong side, buy at 90, gives −20. A sell stop-loss at 96, below entry, gives 4 × 2 as
    // −8.
    const Case cases[] = {
        {OrderSide::buy, "110", true, "20"},  {OrderSide::buy, "95", false, "10"},
        {OrderSide::sell, "90", true, "20"},  {OrderSide::sell, "104", false, "8"},
        {OrderSide::buy, "90", true, "-20"},  {OrderSide::sell, "96", false, "-8"},
    };
    for (const Case& c : cases) {
        TargetFixture f(c.side);
        // Both target kinds are used through the TargetPrice base, so one loop covers them.
        TargetPrice& t = c.takeProfit ? static_cast<TargetPrice&>(f.calc.takeProfit()) : f.calc.stopLoss();
        f.at(t, c.price);
        EXPECT_EQ(t.get(U::profitQuoteAsset), dec(c.profit)) << c.price;
        // And back: a target held as a profit prices where it was.
        t.setUnit(U::profitQuoteAsset);
        EXPECT_EQ(t.value(), dec(c.profit));
        EXPECT_EQ(t.get(U::targetQuoteAsset), dec(c.price));
    }
    TargetFixture f(OrderSide::buy);
    f.at(f.calc.stopLossLimit(), "90");
    EXPECT_EQ(f.calc.stopLossLimit().get(U::profitQuoteAsset), dec("20"));
}

TEST(TargetPriceTest, ShareOfTheQuoteBalance) {
    TargetFixture rich(OrderSide::buy);
    rich.at(rich.calc.takeProfit(), "110");
    // Profit 20 over a free USD balance of 1000 gives 0.02.
    EXPECT_EQ(rich.calc.takeProfit().get(U::profitPercentOfBalance), dec("0.02"));
    rich.calc.takeProfit().setUnit(U::profitPercentOfBalance);
    EXPECT_EQ(rich.calc.takeProfit().get(U::targetQuoteAsset), dec("110"));

    // The balance named "usd " is still taken as the quote asset. Its free 0 yields infinity,
    // where an absent balance gives NaN as below.
    TargetFixture empty(OrderSide::buy, {{.asset = "usd ", .free = 0}});
    empty.at(empty.calc.takeProfit(), "110");
    EXPECT_TRUE(empty.calc.takeProfit().get(U::profitPercentOfBalance).isInfinity());

    // Without a balance of the quote asset the target has no value either way.
    TargetFixture none(OrderSide::buy, {{.asset = "EUR", .free = 500}});
    none.at(none.calc.takeProfit(), "110");
    EXPECT_TRUE(none.calc.takeProfit().get(U::profitPercentOfBalance).isNaN());
    none.calc.takeProfit().setUnit(U::profitPercentOfBalance);
    EXPECT_TRUE(none.calc.takeProfit().get(U::targetQuoteAsset).isNaN());
    EXPECT_TRUE(none.calc.takeProfit().lacksQuoteBalance());
}

TEST(TargetPriceTest, TicksAndMissingValues) {
    TargetFixture f(OrderSide::buy);
    f.at(f.calc.takeProfit(), "110");
    // 110 in ticks of 0.5 is 220.
    EXPECT_EQ(f.calc.takeProfit().get(U::targetQuoteTick), dec("220"));
    f.calc.takeProfit().setUnit(U::targetQuoteTick);
    EXPECT_EQ(f.calc.takeProfit().get(U::targetQuoteAsset), dec("110"));

    TargetFixture noTick(OrderSide::buy, {{.asset = "USD", .free = 1000}}, std::nullopt);
    noTick.at(noTick.calc.takeProfit(), "110");
    // Without a tick size, tick reads are NaN, and a target held in ticks has no profit either.
    EXPECT_TRUE(noTick.calc.takeProfit().get(U::targetQuoteTick).isNaN());
    noTick.calc.takeProfit().setUnit(U::targetQuoteTick);
    EXPECT_TRUE(noTick.calc.takeProfit().get(U::profitQuoteAsset).isNaN());

    // A quantity of 0 makes a profit target an infinite price instead of raising.
    TargetFixture zero(OrderSide::buy);
    zero.calc.takeProfit().setUnit(U::profitQuoteAsset);
    zero.calc.takeProfit().setValue(dec("20"));
    zero.calc.quantity().setValue(BigFloat::zero());
    EXPECT_TRUE(zero.calc.takeProfit().get(U::targetQuoteAsset).isInfinity());
}

TEST(TargetPriceTest, ProfitUnitsNeedAnEntryPrice) {
    TargetFixture f(OrderSide::buy);
    // A trailing stop has no entry price, yet price and tick units still convert: 110 / 0.5 = 220.
    f.calc.setOrderType(OrderType::trailing_stop);
    f.at(f.calc.takeProfit(), "110");
    EXPECT_EQ(f.calc.takeProfit().get(U::targetQuoteTick), dec("220"));
    // Only the two profit units need the entry, so only they raise the ServerException.
    for (U unit : {U::profitQuoteAsset, U::profitPercentOfBalance}) {
        try {
            f.calc.takeProfit().get(unit);
            FAIL() << "expected an error";
        } catch (const ServerException& e) {
            EXPECT_EQ(e.toString(), "No entry price concept in the context of this order.");
        }
    }
}

TEST(TargetPriceTest, NewEntryMovesPriceTargetsAndKeepsProfitTargets) {
    TargetFixture f(OrderSide::buy);
    TargetPrice& tp = f.calc.takeProfit();
    TargetPrice& sl = f.calc.stopLoss();
    f.at(tp, "110");
    f.at(sl, "90");
    sl.setUnit(U::profitQuoteAsset);  // a loss of 20
    // Moving entry from 100 to 104 shifts the price-held take-profit by the same 4, to 114. The
    // stop-loss keeps its loss of 20, which now sits at 104 − 20 / 2 = 94.
    f.calc.setLimitPrice(dec("104"));
    EXPECT_EQ(tp.value(), dec("114"));
    EXPECT_EQ(sl.value(), dec("20"));
    EXPECT_EQ(sl.get(U::targetQuoteAsset), dec("94"));

    tp.setUnit(U::targetQuoteTick);  // 228 ticks of 0.5
    f.calc.setLimitPrice(dec("103"));
    // 228 ticks is 114 / 0.5. With entry down 1 to 103, the target drops 2 ticks to 226, which is
    // 113.
    EXPECT_EQ(tp.value(), dec("226"));
    EXPECT_EQ(tp.get(U::targetQuoteAsset), dec("113"));

    // A stop price is not the entry of a limit order; a market order's targets stay put.
    f.calc.setStopPrice(dec("50"));
    EXPECT_EQ(tp.get(U::targetQuoteAsset), dec("113"));
    f.calc.setOrderType(OrderType::market);
    tp.setEntryPrice(dec("200"));
    EXPECT_EQ(tp.get(U::targetQuoteAsset), dec("113"));
}
