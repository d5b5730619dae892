/*
 * Checks the order calculator behind an order ticket: its defaults, and the initial targets and
 * time in force it takes at setup. It also covers the last and entry prices it reads from the ask
 * and bid, quantity conversion, validation messages, replacing a working order, and the request
 * built for each order kind. Most tests go through Ticket, which fixes type and side and then
 * calls setup with a USD portfolio and an instrument quoting ask 100, bid 99 and tick 0.01. Legs
 * are set as quote prices and then switched between units.
 */
#include <gtest/gtest.h>

#include "core/result/ServerException.h"
#include "models/ModelFixtures.h"
#include "models/order_requests/OrderCalculator.h"
#include "models/order_requests/OrderRequest.h"

using namespace zt;
using zt::test::dec;
using zt::test::InstrumentSpec;
using U = TargetPricetUnit;
namespace M = OrderCalculatorMessages;

namespace {
// A portfolio with a single USD balance, 10000 free unless given.
Portfolio usd(double free = 10000) { return zt::test::portfolio({{.asset = "USD", .free = free}}); }

// A ticket for a new order: ask 100, bid 99, tick 0.01.
struct Ticket {
    // The calculator under test; the helpers below edit it in place.
    OrderCalculator calc;
    // Type and side are set before setup, so setup already works with them.
    explicit Ticket(OrderType type = OrderType::market, OrderSide side = OrderSide::buy, Portfolio p = usd()) {
        calc.setOrderType(type);
        calc.setSide(side);
        calc.setup(p, zt::test::instrument(InstrumentSpec{.tickSize = 0.01, .ask = 100, .bid = 99}));
    }
    // Turns the take-profit leg on and sets its unit before its value, so the value is read as an
    // absolute quote price.
    void takeProfitAt(const char* price) {
        calc.setTakeProfitEnabled(true);
        calc.takeProfit().setUnit(U::targetQuoteAsset);
        calc.takeProfit().setValue(dec(price));
    }
    // The same for the stop-loss leg: unit first, then the price in quote.
    void stopLossAt(const char* price) {
        calc.setStopLossEnabled(true);
        calc.stopLoss().setUnit(U::targetQuoteAsset);
        calc.stopLoss().setValue(dec(price));
    }
};

// A working sell order with FOK and fixed times, standing for the order being replaced. Its
// quantities and prices vary per case.
OrderPtr workingOrder(OrderType type, const char* base, const char* quote, std::optional<BigFloat> limit,
                      std::optional<BigFloat> stop) {
    OrderData d;
    d.ticker = zt::test::ticker("Binance", "BTCUSD");
    d.orderId = "w-1";
    d.origBaseQty = dec(base);
    d.origQuoteQty = dec(quote);
    d.status = OrderStatus::working;
    d.orderType = type;
    d.side = OrderSide::sell;
    d.timeInForce = OrderTimeInForce::FOK;
    d.limitPrice = limit;
    d.stopPrice = stop;
    d.createdTime = d.updatedTime = QDateTime::fromString("2024-01-05T10:00:00.000Z", Qt::ISODateWithMs);
    return std::make_shared<Order>(d);
}
}  // namespace

TEST(OrderCalculatorTest, ANewCalculator) {
    // Before setup there is no instrument. The calculator reports that it is not set up and holds
    // its defaults: one base unit, zero prices, GTC and no legs.
    const OrderCalculator c;
    EXPECT_FALSE(c.isSetup());
    EXPECT_EQ(c.side(), OrderSide::buy);
    EXPECT_EQ(c.orderType(), OrderType::market);
    EXPECT_EQ(c.orderClass(), OrderClass::simple);
    EXPECT_EQ(c.stopLossType(), StopLossOrderType::stop);
    EXPECT_FALSE(c.takeProfitEnabled() || c.stopLossEnabled());
    EXPECT_EQ(c.quantity().value(), BigFloat::one());
    EXPECT_EQ(c.quantity().unit(), QuantityUnit::baseCurrency);
    EXPECT_EQ(c.stopPrice(), BigFloat::zero());
    EXPECT_EQ(c.limitPrice(), BigFloat::zero());
    EXPECT_EQ(c.trailingAmount(), BigFloat::zero());
    EXPECT_EQ(c.trailingStopType(), OrderTrailingStopType::Percent);
    EXPECT_EQ(c.timeInForce(), OrderTimeInForce::GTC);
    EXPECT_EQ(c.message(), "");
    EXPECT_EQ(c.replacedOrder(), nullptr);
}

// At setup the take-profit starts 10 % above the ask, the stop-loss 10 % below, and the stop-loss
// limit 15 % below. These are computed exactly and then cut down to a multiple of the quote step,
// if any.
TEST(OrderCalculatorTest, SetupComputesExactInitialTargets) {
    struct Case {
        double ask;
        std::optional<double> step;
        const char *tp, *sl, *sll;
    };
    // For example, ask 101.3 with step 1 gives 111.43, 91.17 and 86.105, cut to 111, 91 and 86.
    // Ask 0.3 with step 0.01 cuts 0.255 to 0.25, and a step of 0 counts as no step.
    const Case cases[] = {
        {100, 0.5, "110", "90", "85"},
        {101.3, 1, "111", "91", "86"},
        {100, std::nullopt, "110", "90", "85"},  // exact, never 110.00000000000001
        {100, 0, "110", "90", "85"},
        {0.3, std::nullopt, "0.33", "0.27", "0.255"},
        {0.3, 0.01, "0.33", "0.27", "0.25"},
    };
    for (const Case& c : cases) {
        OrderCalculator calc;
        calc.setup(usd(), zt::test::instrument(InstrumentSpec{.quoteStepSize = c.step, .ask = c.ask, .bid = c.ask}));
        EXPECT_EQ(calc.takeProfit().get(U::targetQuoteAsset).toString(), c.tp) << c.ask;
        EXPECT_EQ(calc.stopLoss().get(U::targetQuoteAsset).toString(), c.sl) << c.ask;
        EXPECT_EQ(calc.stopLossLimit().get(U::targetQuoteAsset).toString(), c.sll) << c.ask;
        // The limit and stop prices both start at the ask.
        EXPECT_EQ(calc.limitPrice().toString(), QString::number(c.ask).toStdString());
        EXPECT_EQ(calc.stopPrice(), calc.limitPrice());
        EXPECT_TRUE(calc.isSetup());
    }
}

// Setup takes the first time in force the features allow for the order type. Coinbase answers per
// context: IOC for market, GTC for limit, none for stop. Binance takes the head of its list, or
// none if the list is empty.
TEST(OrderCalculatorTest, SetupTakesTheFirstAllowedTimeInForce) {
    struct Case {
        QString broker;
        OrderType type;
        std::vector<OrderTimeInForce> tifs;
        std::optional<OrderTimeInForce> expected;
    };
    const Case cases[] = {
        {"Coinbase", OrderType::market, {}, OrderTimeInForce::IOC},
        {"Coinbase", OrderType::limit, {}, OrderTimeInForce::GTC},
        {"Coinbase", OrderType::stop, {}, std::nullopt},
        {"Binance", OrderType::limit, {OrderTimeInForce::FOK, OrderTimeInForce::GTC}, OrderTimeInForce::FOK},
        {"Binance", OrderType::limit, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        OrderCalculator calc;
        calc.setOrderType(c.type);
        calc.setup(usd(), zt::test::instrument(InstrumentSpec{.broker = c.broker, .ask = 100, .tifs = c.tifs}));
        EXPECT_EQ(calc.timeInForce(), c.expected) << c.broker.toStdString() << " " << enumName(c.type);
    }
}

TEST(OrderCalculatorTest, LastAndEntryPrices) {
    Ticket buy;
    // The last price is the ask for a buy and the bid for a sell.
    EXPECT_EQ(buy.calc.getLastPrice(), dec("100"));
    buy.calc.setSide(OrderSide::sell);
    EXPECT_EQ(buy.calc.getLastPrice(), dec("99"));
    buy.calc.setLimitPrice(dec("98"));
    buy.calc.setStopPrice(dec("97"));
    // The entry is the last price for market, the limit for limit, and the stop for stop,
    // stop-limit and take-profit. A trailing stop has no entry.
    const std::pair<OrderType, std::optional<BigFloat>> entries[] = {
        {OrderType::market, dec("99")},     {OrderType::limit, dec("98")},
        {OrderType::stop, dec("97")},       {OrderType::stop_limit, dec("97")},
        {OrderType::trailing_stop, std::nullopt}, {OrderType::take_profit, dec("97")},
    };
    for (const auto& [type, entry] : entries) {
        buy.calc.setOrderType(type);
        EXPECT_EQ(buy.calc.getEntryPrice(), entry) << enumName(type);
    }
}

// The stop-loss limit is priced for the order's side like the stop loss, whether the side is
// chosen before the set-up or after it (ask 100, bid 99).
TEST(OrderCalculatorTest, TheStopLossLimitFollowsTheSide) {
    for (const bool beforeSetup : {true, false}) {
        SCOPED_TRACE(beforeSetup ? "side before setup" : "side after setup");
        // In one pass the side reaches setup through the constructor, and in the other it is
        // switched afterwards. Both must leave the limit leg on the sell side.
        Ticket ticket(OrderType::market, beforeSetup ? OrderSide::sell : OrderSide::buy);
        if (!beforeSetup) ticket.calc.setSide(OrderSide::sell);
        ticket.stopLossAt("110");
        StopLossLimit& limit = ticket.calc.stopLossLimit();
        limit.setUnit(U::targetQuoteAsset);
        limit.setValue(dec("110"));
        EXPECT_EQ(limit.side(), OrderSide::sell);
        // 11 above the bid a sell enters at, both legs lose 11.
        EXPECT_EQ(ticket.calc.stopLoss().get(U::profitQuoteAsset).toString(), "11");
        EXPECT_EQ(limit.get(U::profitQuoteAsset).toString(), "11");
        // 10 above the ask a buy enters at is no loss for either leg.
        ticket.calc.setSide(OrderSide::buy);
        EXPECT_EQ(ticket.calc.stopLoss().get(U::profitQuoteAsset).toString(), "-10");
        EXPECT_EQ(limit.get(U::profitQuoteAsset).toString(), "-10");
    }
}

TEST(OrderCalculatorTest, QuantityConvertsThroughTheLastPrice) {
    // One base unit at ask 100 is worth 100 quote.
    Ticket t;
    Quantity& q = t.calc.quantity();
    EXPECT_EQ(q.get(QuantityUnit::quoteCurrency), dec("100"));
    // Switching to quote converts the value, and setting the same unit a second time leaves it at
    // 100.
    q.setUnit(QuantityUnit::quoteCurrency);
    EXPECT_EQ(q.value(), dec("100"));
    q.setUnit(QuantityUnit::quoteCurrency);
    EXPECT_EQ(q.value(), dec("100"));
    t.calc.setSide(OrderSide::sell);  // the bid now
    // 100 quote over bid 99 is 1.0101..., carried to 20 decimals.
    EXPECT_EQ(q.get(QuantityUnit::baseCurrency).toString(), "1.01010101010101010101");
    // 198 quote over bid 99 is exactly 2 base.
    q.setValue(dec("198"));
    q.setUnit(QuantityUnit::baseCurrency);
    EXPECT_EQ(q.value(), dec("2"));

    // No market data yet: an amount has no finite quantity, and nothing raises.
    t.calc.instrument()->stats.bid = 0;
    q.setUnit(QuantityUnit::quoteCurrency);
    // Two base units at a bid of 0 convert to 0 quote, and 50 quote over 0 is infinite.
    EXPECT_EQ(q.value(), BigFloat::zero());
    q.setValue(dec("50"));
    EXPECT_TRUE(q.get(QuantityUnit::baseCurrency).isInfinity());
}

// Each case builds a ticket and applies its edit. It then expects either placement with an empty
// message, or refusal with exactly the given message.
TEST(OrderCalculatorTest, ValidationScenarios) {
    struct Case {
        const char* name;
        OrderType type;
        OrderSide side;
        std::function<void(Ticket&)> edit;
        QString message;  // "" when the order can be placed
    };
    const Case cases[] = {
        {"market buy, no legs", OrderType::market, OrderSide::buy, [](Ticket&) {}, ""},
        {"market buy, valid legs", OrderType::market, OrderSide::buy,
         [](Ticket& t) { t.takeProfitAt("110"), t.stopLossAt("90"); }, ""},
        {"take-profit at 0", OrderType::market, OrderSide::buy, [](Ticket& t) { t.takeProfitAt("0"); },
         M::takeProfitPrice},
        {"take-profit below the ask", OrderType::market, OrderSide::buy, [](Ticket& t) { t.takeProfitAt("99.5"); },
         M::profit},
        {"stop-loss at 0", OrderType::market, OrderSide::buy, [](Ticket& t) { t.stopLossAt("0"); }, M::stopLossPrice},
        {"stop-loss above the ask", OrderType::market, OrderSide::buy, [](Ticket& t) { t.stopLossAt("101"); },
         M::loss},
        {"sell take-profit above the bid", OrderType::market, OrderSide::sell,
         [](Ticket& t) { t.takeProfitAt("100"); }, M::profit},
        {"limit with take-profit at 0", OrderType::limit, OrderSide::buy, [](Ticket& t) { t.takeProfitAt("0"); },
         M::takeProfitPrice},
        {"limit with take-profit below the limit", OrderType::limit, OrderSide::buy,
         [](Ticket& t) {
             // Profit is judged against the limit price, not the ask: 94 is below the entry of 95.
             t.calc.setLimitPrice(dec("95"));
             t.takeProfitAt("94");
         },
         M::profit},
        {"stop-limit stop-loss limit at 0", OrderType::market, OrderSide::buy,
         [](Ticket& t) {
             // The stop-loss of 90 itself is valid; the refusal comes from the limit leg set to 0
             // after switching to stop-limit.
             t.stopLossAt("90");
             t.calc.setStopLossType(StopLossOrderType::stop_limit);
             t.calc.stopLossLimit().setValue(BigFloat::zero());
         },
         M::stopLossLimitPrice},
        {"stop buy at the ask", OrderType::stop, OrderSide::buy, [](Ticket& t) { t.calc.setStopPrice(dec("100")); },
         M::stopAboveMarket},
        {"stop buy above the ask", OrderType::stop, OrderSide::buy,
         [](Ticket& t) { t.calc.setStopPrice(dec("100.01")); }, ""},
        {"stop sell at the bid", OrderType::stop, OrderSide::sell, [](Ticket& t) { t.calc.setStopPrice(dec("99")); },
         M::stopBelowMarket},
        {"stop-limit sell below the bid", OrderType::stop_limit, OrderSide::sell,
         [](Ticket& t) { t.calc.setStopPrice(dec("98")); }, ""},
        {"trailing stop with take-profit as a profit", OrderType::trailing_stop, OrderSide::buy,
         [](Ticket& t) {
             // Held as a profit while the order was a market order; a trailing stop has no entry.
             t.calc.setOrderType(OrderType::market);
             t.takeProfitAt("110");
             t.calc.takeProfit().setUnit(U::profitQuoteAsset);
             // The type changes after the unit is chosen, so the unit is kept and the failure
             // appears at validation rather than at setUnit.
             t.calc.setOrderType(OrderType::trailing_stop);
         },
         "No entry price concept in the context of this order."},
        {"trailing stop with take-profit price", OrderType::trailing_stop, OrderSide::buy,
         [](Ticket& t) { t.takeProfitAt("120"); }, ""},
        {"quantity 0", OrderType::market, OrderSide::buy, [](Ticket& t) { t.calc.quantity().setValue(dec("0")); },
         M::quantity},
        // No market data yet: an amount has no finite quantity in the base currency.
        {"an amount at a last price of 0", OrderType::market, OrderSide::buy,
         [](Ticket& t) {
             t.calc.quantity().setUnit(QuantityUnit::quoteCurrency);
             t.calc.quantity().setValue(dec("500"));
             // An ask of 0 leaves 500 quote with no base quantity. It is refused with its own
             // message, not as a bad quantity.
             t.calc.instrument()->stats.ask = 0;
         },
         M::unpricedQuantity},
        {"a stop sell amount at a bid of 0", OrderType::stop, OrderSide::sell,
         [](Ticket& t) {
             // A stop of -1 stays below the zero bid, so the stop-side check does not refuse and
             // the unpriced amount does.
             t.calc.setStopPrice(dec("-1"));
             t.calc.quantity().setUnit(QuantityUnit::quoteCurrency);
             t.calc.instrument()->stats.bid = 0;
         },
         M::unpricedQuantity},
    };
    for (const Case& c : cases) {
        Ticket t(c.type, c.side);
        c.edit(t);
        // Placement and an empty message must agree in every case.
        EXPECT_EQ(t.calc.canPlaceOrder(), c.message.isEmpty()) << c.name;
        EXPECT_EQ(t.calc.message(), c.message) << c.name;
    }
}

TEST(OrderCalculatorTest, RefusalsWithoutAQuoteBalance) {
    // A leg held as a share of the balance is never priced at 0 when there is no USD balance.
    Ticket t(OrderType::limit, OrderSide::buy, zt::test::portfolio({{.asset = "EUR", .free = 100}}));
    t.calc.setTakeProfitEnabled(true);
    t.calc.takeProfit().setUnit(U::profitPercentOfBalance);
    t.calc.takeProfit().setValue(dec("0.01"));
    // Without a USD balance the target is NaN rather than 0. Validation refuses it, and building a
    // request raises.
    EXPECT_TRUE(t.calc.takeProfit().get(U::targetQuoteAsset).isNaN());
    EXPECT_FALSE(t.calc.canPlaceOrder());
    EXPECT_EQ(t.calc.message(), "There is no USD balance to compute your take-profit.");
    EXPECT_THROW(OrderRequest::fromCalculator(t.calc), ServerException);

    // The same leg with a balance: 1 % of 10000 over 1 unit is a take-profit 100 above the entry.
    Ticket rich(OrderType::limit, OrderSide::buy);
    rich.calc.setTakeProfitEnabled(true);
    rich.calc.takeProfit().setUnit(U::profitPercentOfBalance);
    rich.calc.takeProfit().setValue(dec("0.01"));
    EXPECT_TRUE(rich.calc.canPlaceOrder());
    // The entry is the limit price, which setup put at the ask of 100, so 100 + 100 = 200.
    EXPECT_EQ(OrderRequest::fromCalculator(rich.calc)->takeProfitPrice(), dec("200"));

    // A leg in ticks of an instrument without a tick size cannot be priced either.
    OrderCalculator noTick;
    noTick.setup(usd(), zt::test::instrument(InstrumentSpec{.ask = 100, .bid = 99}));
    noTick.setStopLossEnabled(true);
    noTick.stopLoss().setUnit(U::targetQuoteTick);
    // Ticks cannot be turned into a price here because the spec gives no tick size.
    EXPECT_FALSE(noTick.canPlaceOrder());
    EXPECT_EQ(noTick.message(), "Your stop-loss price cannot be computed.");
}

TEST(OrderCalculatorTest, TheMessageAlwaysNamesTheCurrentReason) {
    Ticket t(OrderType::stop, OrderSide::buy);
    t.calc.setStopPrice(dec("100"));
    // A stop buy exactly at the ask of 100 is refused.
    EXPECT_FALSE(t.calc.canPlaceOrder());
    EXPECT_EQ(t.calc.message(), M::stopAboveMarket);
    // A negative quantity now takes over the message.
    t.calc.quantity().setValue(dec("-1"));
    EXPECT_FALSE(t.calc.canPlaceOrder());
    EXPECT_EQ(t.calc.message(), M::quantity);
    t.calc.quantity().setValue(dec("1"));
    // Fixing both the quantity and the stop clears the message.
    t.calc.setStopPrice(dec("101"));
    EXPECT_TRUE(t.calc.canPlaceOrder());
    EXPECT_EQ(t.calc.message(), "");
}

// Switching to Percent clamps the amount: 5 becomes 1, and -0.2 becomes 0. Price keeps the amount
// as set.
TEST(OrderCalculatorTest, TrailingPercentIsClamped) {
    OrderCalculator c;
    c.setTrailingAmount(dec("5"));
    c.setTrailingStopType(OrderTrailingStopType::Price);
    EXPECT_EQ(c.trailingAmount(), dec("5"));
    c.setTrailingStopType(OrderTrailingStopType::Percent);
    EXPECT_EQ(c.trailingAmount(), dec("1"));
    c.setTrailingAmount(dec("-0.2"));
    c.setTrailingStopType(OrderTrailingStopType::Percent);
    EXPECT_EQ(c.trailingAmount(), dec("0"));
}

// setupFromOrder copies side, type, time in force and quantity from the working order, and leaves
// both legs off. The new price, when given, replaces the price of the order's own type.
TEST(OrderCalculatorTest, ReplacementTakesQuantityAndPricesOnly) {
    struct Case {
        const char* name;
        OrderType type;
        const char *base, *quote;
        std::optional<BigFloat> limit, stop, newPrice;
        QuantityUnit unit;
        const char *quantity, *expectedLimit, *expectedStop;
    };
    // A nonzero quote amount wins over base. The new price goes to the limit for limit orders and
    // to the stop for stop and stop-limit, where the limit of 89 stays. A market order with no
    // amounts keeps the default of one base unit.
    const Case cases[] = {
        {"limit given in quote", OrderType::limit, "0", "500", dec("100"), {}, dec("105"), QuantityUnit::quoteCurrency,
         "500", "105", "0"},
        {"quote wins over base", OrderType::limit, "3", "500", dec("100"), {}, {}, QuantityUnit::quoteCurrency, "500",
         "100", "0"},
        {"stop given in base", OrderType::stop, "3", "0", {}, dec("90"), dec("92"), QuantityUnit::baseCurrency, "3", "0",
         "92"},
        {"stop limit", OrderType::stop_limit, "3", "0", dec("89"), dec("90"), dec("91"), QuantityUnit::baseCurrency, "3",
         "89", "91"},
        {"market ignores the new price", OrderType::market, "0", "0", {}, {}, dec("1"), QuantityUnit::baseCurrency, "1",
         "0", "0"},
    };
    for (const Case& c : cases) {
        OrderCalculator calc;
        const auto inst = zt::test::instrument(InstrumentSpec{.ask = 100, .bid = 99});
        calc.setupFromOrder(usd(), inst, workingOrder(c.type, c.base, c.quote, c.limit, c.stop), c.newPrice);
        EXPECT_TRUE(calc.isSetup()) << c.name;
        EXPECT_EQ(calc.quantity().unit(), c.unit) << c.name;
        EXPECT_EQ(calc.quantity().value(), dec(c.quantity)) << c.name;
        EXPECT_EQ(calc.limitPrice(), dec(c.expectedLimit)) << c.name;
        EXPECT_EQ(calc.stopPrice(), dec(c.expectedStop)) << c.name;
        EXPECT_EQ(calc.side(), OrderSide::sell) << c.name;
        EXPECT_EQ(calc.orderType(), c.type) << c.name;
        EXPECT_EQ(calc.timeInForce(), OrderTimeInForce::FOK) << c.name;
        EXPECT_FALSE(calc.takeProfitEnabled() || calc.stopLossEnabled()) << c.name;
        EXPECT_NE(calc.replacedOrder(), nullptr) << c.name;
    }
}

// Each block checks that fromCalculator builds the request subclass for its kind with the prices
// and quantities the calculator holds.
TEST(OrderCalculatorTest, RequestsForEachKind) {
    {
        // A market buy of one base unit with both legs. The stop-loss limit of 85 is setup's
        // default, 15 % below the ask, and it is sent once the type is stop-limit.
        Ticket t(OrderType::market);
        t.takeProfitAt("110");
        t.stopLossAt("90");
        t.calc.setStopLossType(StopLossOrderType::stop_limit);
        const auto r = OrderRequest::fromCalculator(t.calc);
        ASSERT_NE(dynamic_cast<OrderRequestMarket*>(r.get()), nullptr);
        EXPECT_EQ(r->type(), OrderType::market);
        EXPECT_EQ(r->orderClass(), OrderClass::simple);
        EXPECT_EQ(r->side(), OrderSide::buy);
        EXPECT_EQ(r->timeInForce(), OrderTimeInForce::GTC);
        EXPECT_EQ(r->baseQuantity(), dec("1"));
        EXPECT_EQ(r->quoteQuantity(), std::nullopt);
        EXPECT_EQ(r->takeProfitPrice(), dec("110"));
        EXPECT_EQ(r->stopLossType(), StopLossOrderType::stop_limit);
        EXPECT_EQ(r->stopLossPrice(), dec("90"));
        EXPECT_EQ(r->stopLossLimitPrice(), dec("85"));
        EXPECT_EQ(r->instrument(), t.calc.instrument());
    }
    {
        Ticket t(OrderType::limit, OrderSide::sell);
        t.calc.setLimitPrice(dec("101"));
        // Switching to quote at the sell side's bid of 99 turns one base unit into 99 quote, so
        // only quoteQuantity is sent.
        t.calc.quantity().setUnit(QuantityUnit::quoteCurrency);
        t.stopLossAt("110");
        const auto r = OrderRequest::fromCalculator(t.calc);
        auto* limit = dynamic_cast<OrderRequestLimit*>(r.get());
        ASSERT_NE(limit, nullptr);
        EXPECT_EQ(limit->limitPrice(), dec("101"));
        EXPECT_EQ(r->baseQuantity(), std::nullopt);
        EXPECT_EQ(r->quoteQuantity(), dec("99"));
        // The take-profit leg was never enabled, and the stop-loss stays a plain stop, so neither
        // price is sent.
        EXPECT_EQ(r->takeProfitPrice(), std::nullopt);
        EXPECT_EQ(r->stopLossType(), StopLossOrderType::stop);
        EXPECT_EQ(r->stopLossLimitPrice(), std::nullopt);
    }
    {
        Ticket t(OrderType::stop);
        t.calc.setStopPrice(dec("102"));
        const auto request = OrderRequest::fromCalculator(t.calc);
        auto* stop = dynamic_cast<OrderRequestStop*>(request.get());
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->stopPrice(), dec("102"));
    }
    {
        Ticket t(OrderType::stop_limit);
        t.calc.setStopPrice(dec("102"));
        t.calc.setLimitPrice(dec("103"));
        const auto r = OrderRequest::fromCalculator(t.calc);
        auto* stopLimit = dynamic_cast<OrderRequestStopLimit*>(r.get());
        ASSERT_NE(stopLimit, nullptr);
        EXPECT_EQ(stopLimit->stopPrice(), dec("102"));
        EXPECT_EQ(stopLimit->limitPrice(), dec("103"));
    }
    {
        Ticket t(OrderType::trailing_stop, OrderSide::sell);
        t.calc.setTrailingAmount(dec("0.05"));
        const auto r = OrderRequest::fromCalculator(t.calc);
        auto* trailing = dynamic_cast<OrderRequestTrailingStop*>(r.get());
        ASSERT_NE(trailing, nullptr);
        EXPECT_EQ(trailing->trailingAmount(), dec("0.05"));
        EXPECT_EQ(trailing->trailingStopType(), OrderTrailingStopType::Percent);
    }
    // stop_loss and take_profit_limit have no request type here, so fromCalculator returns null.
    for (OrderType other : {OrderType::stop_loss, OrderType::take_profit_limit}) {
        Ticket t(other);
        EXPECT_EQ(OrderRequest::fromCalculator(t.calc), nullptr);
    }
}

// A ticket per order kind: last price 100/99, tick 0.01, 10000 USD free; 2 units, a take-profit
// 1500 ticks away from the ask and a stop-loss risking 1 % of the balance.
TEST(OrderCalculatorTest, ScenariosPerOrderKind) {
    struct Case {
        OrderType type;
        const char *stop, *limit;
        QString message;
        const char *takeProfit, *stopLoss;  // request prices when the order can be placed
    };
    // The take-profit of 115 is 11500 in ticks for every kind. The stop-loss risks 1 % of 10000,
    // which is 100 over 2 units, or 50 below the entry. The entries are 100 for market, 95 for
    // limit, and the stop of 105 for stop and stop-limit, giving 50, 45 and 55.
    const Case cases[] = {
        {OrderType::market, "0", "0", "", "115", "50"},
        {OrderType::limit, "0", "95", "", "115", "45"},
        {OrderType::stop, "105", "0", "", "115", "55"},
        {OrderType::stop_limit, "105", "106", "", "115", "55"},
        {OrderType::stop, "99", "0", M::stopAboveMarket, "", ""},
        {OrderType::trailing_stop, "0", "0", "No entry price concept in the context of this order.", "", ""},
    };
    for (const Case& c : cases) {
        Ticket t(c.type);
        t.calc.setStopPrice(dec(c.stop));
        t.calc.setLimitPrice(dec(c.limit));
        t.calc.quantity().setValue(dec("2"));
        EXPECT_EQ(t.calc.quantity().get(QuantityUnit::quoteCurrency), dec("200"));
        t.calc.setTakeProfitEnabled(true);
        t.calc.takeProfit().setUnit(U::targetQuoteAsset);
        t.calc.takeProfit().setValue(dec("115"));
        t.calc.takeProfit().setUnit(U::targetQuoteTick);
        // In ticks the target is the price counted in ticks: 115 / 0.01 = 11500.
        EXPECT_EQ(t.calc.takeProfit().value(), dec("11500")) << enumName(c.type);
        t.calc.setStopLossEnabled(true);
        if (c.type == OrderType::trailing_stop) {
            // Units that need an entry cannot be chosen once the order has none.
            EXPECT_THROW(t.calc.stopLoss().setUnit(U::profitPercentOfBalance), ServerException);
            // The unit is chosen while the order still has an entry, then the type goes back to
            // trailing stop. Validation then reports the missing entry.
            t.calc.setOrderType(OrderType::market);
            t.calc.stopLoss().setUnit(U::profitPercentOfBalance);
            t.calc.setOrderType(OrderType::trailing_stop);
        } else {
            t.calc.stopLoss().setUnit(U::profitPercentOfBalance);
        }
        t.calc.stopLoss().setValue(dec("0.01"));

        EXPECT_EQ(t.calc.canPlaceOrder(), c.message.isEmpty()) << enumName(c.type);
        EXPECT_EQ(t.calc.message(), c.message) << enumName(c.type);
        if (!c.message.isEmpty()) continue;
        const auto r = OrderRequest::fromCalculator(t.calc);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->type(), c.type);
        EXPECT_EQ(r->baseQuantity(), dec("2"));
        EXPECT_EQ(r->takeProfitPrice(), dec(c.takeProfit)) << enumName(c.type);
        EXPECT_EQ(r->stopLossPrice(), dec(c.stopLoss)) << enumName(c.type);
        EXPECT_EQ(r->stopLossType(), StopLossOrderType::stop);
    }
}
