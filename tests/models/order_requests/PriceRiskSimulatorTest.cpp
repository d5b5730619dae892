/*
 * Checks three order-request helpers with small hand-worked numbers. Price converts between
 * quote-asset values and ticks of the instrument's tick size. Risk stores a currency risk as a
 * percentage of capital. PNLSimulator derives quantity, ratio and outcome amounts from its entry,
 * profit and stop prices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/ModelFixtures.h"
#include "models/order_requests/PNLSimulator.h"
#include "models/order_requests/Price.h"
#include "models/order_requests/Risk.h"

using namespace zt;
using zt::test::dec;
using zt::test::InstrumentSpec;

TEST(PriceTest, TicksNeedAUsableTickSize) {
    const auto ticked = zt::test::instrument(InstrumentSpec{.tickSize = 0.01});
    // Built from 250 ticks of 0.01, the price still reports the quote-asset unit, with a quote
    // value of 250 × 0.01 = 2.5.
    Price p(ticked, PriceUnit::tick, dec("250"));
    EXPECT_EQ(p.unit(), PriceUnit::quoteAsset);
    EXPECT_EQ(p.quoteValue(), dec("2.5"));
    EXPECT_EQ(p.get(PriceUnit::tick), dec("250"));
    p.setUnit(PriceUnit::tick);
    EXPECT_EQ(p.value(), dec("250"));
    p.set(PriceUnit::quoteAsset, dec("3"));
    // Held in ticks, a quote-asset 3 reads back as 3 / 0.01 = 300.
    EXPECT_EQ(p.value(), dec("300"));

    // An absent tick size and a zero one both make tick conversions NaN in each direction.
    for (std::optional<double> tick : {std::optional<double>(), std::optional<double>(0.0)}) {
        const auto plain = zt::test::instrument(InstrumentSpec{.tickSize = tick});
        Price q(plain, PriceUnit::quoteAsset, dec("2.5"));
        EXPECT_TRUE(q.get(PriceUnit::tick).isNaN());
        q.set(PriceUnit::tick, dec("10"));
        EXPECT_TRUE(q.quoteValue().isNaN());
    }
}

TEST(RiskTest, CurrencyIsKeptAsAPercentageOfTheCapital) {
    Risk currency{.unit = RiskUnit::currency};
    // 50 of capital 1000 is stored as 50 / 1000 × 100 = 5 and read back as 50; a default Risk
    // keeps the 5 as given.
    currency.setRisk(50, 1000);
    EXPECT_DOUBLE_EQ(currency.value, 5);
    EXPECT_DOUBLE_EQ(currency.getRisk(1000), 50);
    Risk percent;
    percent.setRisk(5, 1000);
    EXPECT_DOUBLE_EQ(percent.value, 5);
    EXPECT_DOUBLE_EQ(percent.getRisk(1000), 5);
}

TEST(PNLSimulatorTest, RiskRewardFigures) {
    PNLSimulator buy(zt::test::instrument({}), OrderSide::buy);
    EXPECT_DOUBLE_EQ(buy.capital, 1000);
    EXPECT_DOUBLE_EQ(buy.risk.value, 1);
    buy.entryPrice.set(PriceUnit::quoteAsset, dec("100"));
    buy.profitPrice.set(PriceUnit::quoteAsset, dec("110"));
    buy.stopPrice.set(PriceUnit::quoteAsset, dec("95"));
    // Risk is 1% of 1000 = 10 and the stop lies 5 below entry, so quantity is 10 / 5 = 2, the
    // ratio 10 / 5 = 2, the profit amount 1000 + 2 × 10 and the loss amount 1000 − 2 × 5.
    EXPECT_DOUBLE_EQ(buy.getRiskRewardRatio(), 2.0);
    EXPECT_DOUBLE_EQ(buy.getProfitAmount(), 1020);
    EXPECT_DOUBLE_EQ(buy.getLossAmount(), 990);
    EXPECT_DOUBLE_EQ(buy.getQuantity(), 2);
    EXPECT_DOUBLE_EQ(buy.getPNL(105), 5);

    // Two decimals, halves away from zero: 7 / 3 = 2.333.. -> 2.33; 10 / 8 = 1.25 stays.
    buy.profitPrice.set(PriceUnit::quoteAsset, dec("107"));
    buy.stopPrice.set(PriceUnit::quoteAsset, dec("97"));
    EXPECT_DOUBLE_EQ(buy.getRiskRewardRatio(), 2.33);

    PNLSimulator sell(zt::test::instrument({}), OrderSide::sell);
    sell.entryPrice.set(PriceUnit::quoteAsset, dec("100"));
    sell.profitPrice.set(PriceUnit::quoteAsset, dec("90"));
    sell.stopPrice.set(PriceUnit::quoteAsset, dec("105"));
    // For a sell the distances run the other way: stop 105 is 5 above entry, giving the same
    // quantity and ratio.
    EXPECT_DOUBLE_EQ(sell.getQuantity(), 2);
    EXPECT_DOUBLE_EQ(sell.getPNL(95), 5);
    EXPECT_DOUBLE_EQ(sell.getRiskRewardRatio(), 2.0);

    // Entry equal to stop: no finite ratio, nothing raises.
    sell.stopPrice.set(PriceUnit::quoteAsset, dec("100"));
    EXPECT_FALSE(std::isfinite(sell.getRiskRewardRatio()));
    EXPECT_FALSE(std::isfinite(sell.getQuantity()));
    EXPECT_FALSE(std::isfinite(sell.getProfitAmount()));
}
