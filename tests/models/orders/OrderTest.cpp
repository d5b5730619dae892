/*
 * Checks Order, which wraps an OrderData. For a parent with take-profit and stop-loss children,
 * the displayed fields come from those children. simple builds a single order with fixed ids,
 * times and a quantity of 3. bracket nests two such orders under a limit parent whose values
 * differ from both children, so each read shows which order it came from. The tests cover display
 * values, labels, text form and JSON round trips, and which bad fields raise JsonFieldError and
 * which fall back with a logged error.
 */
#include <gtest/gtest.h>

#include "models/ModelFixtures.h"
#include "models/orders/Order.h"
#include "support/TestSupport.h"

using namespace zt;
using zt::test::dec;
using zt::test::ticker;

namespace {
// Parses ISO text with milliseconds; the trailing Z makes the expected times UTC.
QDateTime utc(const char* iso) { return QDateTime::fromString(iso, Qt::ISODateWithMs); }

OrderData simple(OrderType type, OrderStatus status) {
    OrderData d;
    d.ticker = ticker("Alpaca", "AAPL", "AAPL", "USD");
    d.orderId = "o-1";
    d.clientOrderId = "c-1";
    d.origBaseQty = dec("3");
    d.status = status;
    d.orderType = type;
    d.createdTime = utc("2024-01-05T10:00:00.000Z");
    d.updatedTime = utc("2024-01-05T11:00:00.000Z");
    return d;
}

// A parent with a take-profit limit child and a stop-loss stop child.
Order bracket(bool withTakeProfit = true, bool withStopLoss = true) {
    // Each child differs from the parent in symbol, quantity, side or prices, so a parent read
    // points to its source.
    OrderData tp = simple(OrderType::limit, OrderStatus::working);
    tp.orderId = "tp";
    tp.ticker = ticker("Alpaca", "TSLA", "TSLA", "USD");
    tp.origBaseQty = dec("2");
    tp.side = OrderSide::sell;
    tp.limitPrice = dec("110.5");
    tp.createdTime = utc("2024-02-01T09:30:00.000Z");

    OrderData sl = simple(OrderType::stop, OrderStatus::partially_filled);
    sl.orderId = "sl";
    sl.ticker = ticker("Alpaca", "MSFT", "MSFT", "USD");
    sl.side = OrderSide::sell;
    sl.filledBaseQty = dec("0.5");
    sl.filledQuoteQty = dec("47.5");
    sl.filledAvgPrice = dec("95");
    sl.timeInForce = OrderTimeInForce::DAY;
    sl.stopPrice = dec("95");
    sl.updatedTime = utc("2024-02-02T15:00:00.000Z");

    OrderData parent = simple(OrderType::limit, OrderStatus::working);
    parent.orderId = "parent";
    parent.orderClass = OrderClass::bracket;
    parent.limitPrice = dec("100");
    // A child left out stays null, which the fallback tests rely on.
    if (withTakeProfit) parent.takeProfit = std::make_shared<Order>(Order(tp));
    if (withStopLoss) parent.stopLoss = std::make_shared<Order>(Order(sl));
    return Order(parent);
}
}  // namespace

TEST(OrderTest, ParentWithBothChildrenReadsFromEachChild) {
    // Ticker, quantity, order type, limit price and created time come from the take-profit child.
    // Status, side, time in force, fill price, stop price and updated time come from the stop-loss
    // child. The ids read "-1", and the class is the parent's own bracket.
    const Order o = bracket();
    EXPECT_TRUE(o.isParent());
    EXPECT_EQ(o.ticker().symbol, "TSLA");
    EXPECT_EQ(o.orderId(), "-1");
    EXPECT_EQ(o.clientOrderId(), "-1");
    EXPECT_EQ(o.origBaseQty(), dec("2"));
    EXPECT_EQ(o.orderType(), OrderType::limit);
    EXPECT_EQ(o.limitPrice(), dec("110.5"));
    EXPECT_EQ(o.createdTime(), utc("2024-02-01T09:30:00.000Z"));
    EXPECT_EQ(o.status(), OrderStatus::partially_filled);
    EXPECT_EQ(o.side(), OrderSide::sell);
    EXPECT_EQ(o.timeInForce(), OrderTimeInForce::DAY);
    EXPECT_EQ(o.filledAvgPrice(), dec("95"));
    EXPECT_EQ(o.stopPrice(), dec("95"));
    EXPECT_EQ(o.updatedTime(), utc("2024-02-02T15:00:00.000Z"));
    EXPECT_EQ(o.orderClass(), OrderClass::bracket);
}

TEST(OrderTest, ParentWithOneChildFallsBackForTheOtherSide) {
    // Taken before building so a fallback time can be checked to lie between this moment and now.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // With no take-profit, the ticker comes from the stop-loss child. The take-profit fields fall
    // back to zero quantity, a market type, no limit price and the current time, not to the
    // parent's limit of 100.
    const Order onlyStop = bracket(false, true);
    EXPECT_EQ(onlyStop.ticker().symbol, "MSFT");
    EXPECT_EQ(onlyStop.orderId(), "-1");
    EXPECT_EQ(onlyStop.origBaseQty(), BigFloat::zero());
    EXPECT_EQ(onlyStop.orderType(), OrderType::market);
    EXPECT_EQ(onlyStop.limitPrice(), std::nullopt);
    EXPECT_GE(onlyStop.createdTime(), before);
    EXPECT_LE(onlyStop.createdTime(), QDateTime::currentDateTimeUtc());

    const Order onlyProfit = bracket(true, false);
    // With no stop-loss, its fields fall back to undefined status, buy, GTC, zero fill, no stop
    // price and the current time.
    EXPECT_EQ(onlyProfit.status(), OrderStatus::undefined);
    EXPECT_EQ(onlyProfit.side(), OrderSide::buy);
    EXPECT_EQ(onlyProfit.timeInForce(), OrderTimeInForce::GTC);
    EXPECT_EQ(onlyProfit.filledBaseQty(), BigFloat::zero());
    EXPECT_EQ(onlyProfit.stopPrice(), std::nullopt);
    EXPECT_GE(onlyProfit.updatedTime(), before);
}

TEST(OrderTest, DisplayPriceAndQuantity) {
    struct Case {
        const char* name;
        OrderType type;
        OrderStatus status;
        const char* origQuote;
        const char* filledQuote;
        const char* avgPrice;
        std::optional<BigFloat> limit, stop;
        BigFloat price, quantity;
    };
    const BigFloat nan = BigFloat::nan();
    // A filled order with a quote quantity shows its average price and 500 / 250 = 2 units, and an
    // average of 0 shows 0 for both. A working order shows its limit, else its stop, with quantity
    // 3 from origBaseQty, or 450 / 90 = 5 when a quote quantity is set. A working market order
    // shows NaN.
    const Case cases[] = {
        {"filled notional", OrderType::market, OrderStatus::filled, "500", "500", "250", {}, {}, dec("250"), dec("2")},
        {"filled notional, no price", OrderType::market, OrderStatus::filled, "500", "500", "0", {}, {}, dec("0"), dec("0")},
        {"filled in base", OrderType::limit, OrderStatus::filled, "0", "0", "99", {}, {}, dec("99"), dec("0")},
        {"working limit", OrderType::limit, OrderStatus::working, "0", "0", "0", dec("101"), {}, dec("101"), dec("3")},
        {"working stop", OrderType::stop, OrderStatus::done_for_day, "0", "0", "0", {}, dec("90"), dec("90"), dec("3")},
        {"working stop limit", OrderType::stop_limit, OrderStatus::working, "450", "0", "0", dec("91"), dec("90"),
         dec("90"), dec("5")},
        {"working market", OrderType::market, OrderStatus::working, "0", "0", "0", {}, {}, nan, dec("3")},
        {"working trailing notional", OrderType::trailing_stop, OrderStatus::working, "100", "0", "0", {}, {},
         dec("0"), dec("0")},
    };
    for (const Case& c : cases) {
        OrderData d = simple(c.type, c.status);
        d.origQuoteQty = dec(c.origQuote);
        d.filledQuoteQty = dec(c.filledQuote);
        d.filledAvgPrice = dec(c.avgPrice);
        d.limitPrice = c.limit;
        d.stopPrice = c.stop;
        const Order o(d);
        EXPECT_EQ(o.displayPrice(), c.price) << c.name;
        // The NaN case is checked on its own, so the working market order must give NaN itself.
        EXPECT_EQ(o.displayPrice().isNaN(), c.price.isNaN()) << c.name;
        EXPECT_EQ(o.displayQuantity(), c.quantity) << c.name;
    }
    // partially_filled counts as working, pending_cancel does not.
    EXPECT_TRUE(Order(simple(OrderType::market, OrderStatus::partially_filled)).isWorking());
    EXPECT_FALSE(Order(simple(OrderType::market, OrderStatus::pending_cancel)).isWorking());
}

TEST(OrderTest, TypeAndTimeInForceLabels) {
    const std::pair<OrderType, const char*> types[] = {
        {OrderType::market, "Market"},
        {OrderType::limit, "Limit"},
        {OrderType::stop, "Stop"},
        {OrderType::stop_limit, "Stop limit"},
        {OrderType::trailing_stop, "Trailing stop"},
        {OrderType::take_profit, "Take profit"},
        {OrderType::take_profit_limit, "Take profit & limit"},
        {OrderType::stop_loss, "Stop loss"},
        {OrderType::stop_loss_limit, "Stop loss & limit"},
    };
    for (const auto& [type, label] : types)
        EXPECT_EQ(Order(simple(type, OrderStatus::working)).displayOrderType(), label);
    // The label follows the order's own type, not its take-profit child's.
    EXPECT_EQ(bracket().displayOrderType(), "Limit");

    const std::pair<OrderTimeInForce, const char*> tifs[] = {
        {OrderTimeInForce::GTC, "GTC (Good-Till-Cancel)"}, {OrderTimeInForce::IOC, "IOC (Immediate-Or-Cancel)"},
        {OrderTimeInForce::FOK, "FOK (Fill-Or-Kill)"},     {OrderTimeInForce::OPG, "OPG (Opening Price Guarantee)"},
        {OrderTimeInForce::CLS, "CLS (Closing)"},          {OrderTimeInForce::DAY, "Day (Day-Or-Cancel)"},
        {OrderTimeInForce::PO, "PO (Post-Only)"},          {OrderTimeInForce::GTD, ""},
    };
    // GTD has no label and maps to the empty string.
    for (const auto& [tif, label] : tifs) EXPECT_EQ(OrderTimeInForceExtension::toShortString(tif), label);
}

TEST(OrderTest, BracketOrderRoundTripsToIdenticalText) {
    const Order o = bracket();
    // The indented text is the reference: reading it back must give an equal order and the same
    // text again.
    const std::string text = o.toJson().dump(2);
    const Order read = Order::fromJson(Json::parse(text));
    EXPECT_TRUE(read == o);
    EXPECT_EQ(read.toJson().dump(2), text);

    // The parent keeps its own values; its display values come from the children.
    const Json j = Json::parse(text);
    EXPECT_EQ(j["orderId"], "parent");
    EXPECT_EQ(j["limitPrice"], "100");
    EXPECT_EQ(j["orderClass"], "bracket");
    EXPECT_EQ(j["takeProfit"]["orderId"], "tp");
    EXPECT_EQ(j["stopLoss"]["stopPrice"], "95");
    EXPECT_EQ(j["createdTime"], "2024-01-05T10:00:00.000Z");
    // Keys come in a fixed order, with the stopLoss and takeProfit children last.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ticker", "orderId", "clientOrderId", "origBaseQty", "origQuoteQty",
                                              "filledBaseQty", "filledQuoteQty", "filledAvgPrice", "status",
                                              "timeInForce", "orderType", "orderClass", "side", "stopPrice",
                                              "limitPrice", "createdTime", "updatedTime", "stopLoss",
                                              "takeProfit"}));
}

TEST(OrderTest, ReadingFailsOnRequiredValuesAndFallsBackOnNames) {
    // The temporary support folder collects logged errors, which logText reads back.
    zt::test::TempSupportFolder folder;
    const Json good = Order(simple(OrderType::limit, OrderStatus::working)).toJson();
    const auto without = [&](const char* key) {
        Json j = good;
        j.erase(key);
        return j;
    };
    const auto with = [&](const char* key, Json v) {
        Json j = good;
        j[key] = v;
        return j;
    };
    // Each of these raises JsonFieldError: a missing or wrongly typed required field, an
    // unparsable number or time, a child lacking its id, or an array in place of an object.
    for (const Json& bad : {without("clientOrderId"), with("orderId", 7), without("origQuoteQty"),
                            with("filledAvgPrice", "1,5"), with("createdTime", "yesterday"), without("updatedTime"),
                            with("stopLoss", without("orderId")), Json::array()})
        EXPECT_THROW(Order::fromJson(bad), JsonFieldError) << bad.dump();

    // Unreadable names fall back instead. Side goes to buy, status to undefined, type to market,
    // limitPrice to none and the ticker to the invalid ticker, with an error logged. Unlike
    // filledAvgPrice, a bad limitPrice does not raise.
    EXPECT_EQ(Order::fromJson(without("side")).side(), OrderSide::buy);
    Json odd = with("status", "lost");
    odd["orderType"] = "iceberg";
    odd["limitPrice"] = "abc";
    odd["ticker"] = "none";
    const Order oddNames = Order::fromJson(odd);
    EXPECT_EQ(oddNames.status(), OrderStatus::undefined);
    EXPECT_EQ(oddNames.orderType(), OrderType::market);
    EXPECT_EQ(oddNames.limitPrice(), std::nullopt);
    EXPECT_TRUE(oddNames.ticker() == Ticker::invalidTicker());
    EXPECT_TRUE(folder.logText().contains("Json serialization error"));
}

TEST(OrderTest, AListKeepsTheOrdersThatRead) {
    zt::test::TempSupportFolder folder;
    Json list = Json::array({Order(simple(OrderType::limit, OrderStatus::working)).toJson(), Json{{"orderId", "x"}},
                             bracket().toJson()});
    // The entry holding only an orderId fails and is dropped, with clientOrderId named in the log.
    // The other two keep their order, so the bracket parent is at index 1.
    const auto orders = Order::listFromJson(list);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[1]->data().orderId, "parent");
    EXPECT_TRUE(folder.logText().contains("clientOrderId"));
}

TEST(OrderTest, TextFormUsesTheDisplayValues) {
    OrderData d = simple(OrderType::limit, OrderStatus::working);
    d.limitPrice = dec("101.25");
    // The text names each enum with its type and writes absent values as null. Times are written
    // with a space instead of T.
    EXPECT_EQ(Order(d).toString(),
              "Order{ticker: Alpaca - AAPL, status: OrderStatus.working, origBaseQty: 3, origQuoteQty: 0, "
              "filledBaseQty: 0, filledQuoteQty: 0, filledAvgPrice: 0, timeInForce: OrderTimeInForce.GTC, "
              "orderType: OrderType.limit, orderClass: OrderClass.simple, side: OrderSide.buy, stopPrice: null, "
              "limitPrice: 101.25, createdTime: 2024-01-05 10:00:00.000Z, updatedTime: 2024-01-05 11:00:00.000Z, "
              "stopLoss: null, takeProfit: null}");
    // A bracket's text uses its display values, so it starts with the take-profit child's ticker
    // and the stop-loss child's status.
    EXPECT_TRUE(bracket().toString().startsWith("Order{ticker: Alpaca - TSLA, status: OrderStatus.partially_filled"));
}
