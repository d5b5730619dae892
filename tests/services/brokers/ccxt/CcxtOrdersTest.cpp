/*
 * Tests how order requests travel from the app's order types to the CCXT library. Each test builds
 * a wrapper over a stub bundle, scripts that bundle's answers with configureStub, and then drives
 * OrderManager, OrderRequestConverter or MarketManager. It then checks the calls the bundle
 * recorded, where slot 0 is the method name and the later slots are its arguments. clearCalls
 * empties that record, so tests call it after setup (engine start, connect) so that only the calls
 * made by the action under test are counted.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "CcxtTestSupport.h"
#include "core/math/BigFloat.h"
#include "core/result/ServerException.h"
#include "services/brokers/ccxt/wrapper/MarketManager.h"
#include "services/brokers/ccxt/wrapper/OrderManager.h"
#include "services/brokers/ccxt/wrapper/OrderRequestConverter.h"

using namespace zt;
using namespace zt::test;

namespace {

// Members are built in declaration order, so bundle exists before wrapper's initializer calls
// options(), which reads bundle.path(); swapping the two fields would hand the wrapper an unbuilt
// bundle.
struct StubOrders {
    explicit StubOrders(const QString& id = QStringLiteral("okx")) : wrapper(id, options()) {
        // The engine must be running before any order call; the calls it makes while starting are
        // then cleared so that they don't show up in later counts.
        awaitTask(wrapper.initializeJSEngine());
        clearCalls(wrapper);
    }
    CCXTBridgeOptions options() {
        CCXTBridgeOptions o;
        o.bundlePath = bundle.path();
        return o;
    }
    OrderManager& orders() { return wrapper.order(); }

    CcxtStubBundle bundle;
    CCXTWrapper wrapper;
};

// Builds a BTC/USDT buy of the given type with 1.5 base units; passing std::nullopt leaves the
// amount unset, for orders sized by quote cost.
CCXTOrderRequest request(const char* type, std::optional<double> amount = 1.5) {
    CCXTOrderRequest r;
    r.symbol = QStringLiteral("BTC/USDT");
    r.side = QStringLiteral("buy");
    r.type = QString::fromLatin1(type);
    r.amount = amount;
    return r;
}

// Returns the message of the first E thrown by executeOrder; any other exception type escapes and
// fails the test, and a successful order yields "no failure" so that EXPECT_EQ shows the mismatch.
template <typename E>
std::string orderFailureOf(StubOrders& stub, CCXTOrderRequest r) {
    try {
        awaitTask(stub.orders().executeOrder(std::move(r)));
    } catch (const E& e) {
        return e.what();
    }
    return "no failure";
}

TEST(CCXTOrderManager, RequestsThatCannotBeSentFailBeforeSending) {
    StubOrders stub;
    EXPECT_EQ(orderFailureOf<std::invalid_argument>(stub, request("limit")), "Limit orders require a limit price.");
    EXPECT_EQ(orderFailureOf<std::invalid_argument>(stub, request("stop")), "Stop orders require a stop price.");
    // Only the stop price is set, so the missing limit price alone triggers the stop-limit
    // message.
    CCXTOrderRequest stopLimit = request("stop_limit");
    stopLimit.stopPrice = 5;
    EXPECT_EQ(orderFailureOf<std::invalid_argument>(stub, stopLimit),
              "Stop-limit orders require both a stop price and a limit price.");
    EXPECT_EQ(orderFailureOf<std::invalid_argument>(stub, request("market", std::nullopt)),
              "Orders require either a quantity in base asset or a total cost in quote asset.");
    // An unknown type is reported as a ServerException, not as invalid_argument like the
    // missing-field cases above.
    EXPECT_EQ(orderFailureOf<ServerException>(stub, request("trailing_stop")), "Unsupported order type: trailing_stop");
    // A cost-sized order cannot carry a stop loss, because stop-loss and take-profit amounts are
    // only expressed in base units.
    CCXTOrderRequest quoteOnly = request("market", std::nullopt);
    quoteOnly.cost = 100;
    quoteOnly.stopLossPrice = 90;
    EXPECT_EQ(orderFailureOf<UnsupportedOperationError>(stub, quoteOnly),
              "Unsupported - SL & TP quantities can only be expressed in base asset");
    // Each rejection above happened before anything was sent to the library.
    EXPECT_TRUE(callsOf(stub.wrapper, "createOrder").empty());
}

TEST(CCXTOrderManager, OrderKindsReachTheLibraryInItsTerms) {
    StubOrders stub;
    CCXTOrderRequest stop = request("stop");
    stop.stopPrice = 90;
    stop.takeProfitPrice = 120;
    stop.stopLossPrice = 80;
    stop.stopLossType = QStringLiteral("stop");
    // A stop order is sent as a market order whose trigger goes in params.stopPrice; take profit
    // and stop loss become market legs triggered on the last price, each sized at the order's 1.5.
    awaitTask(stub.orders().executeOrder(stop));
    CCXTOrderRequest stopLimit = request("stop_limit");
    stopLimit.side = QStringLiteral("sell");
    stopLimit.stopPrice = 90;
    stopLimit.price = 89.5;
    stopLimit.stopLossPrice = 100;
    stopLimit.stopLossLimitPrice = 101;
    stopLimit.stopLossType = QStringLiteral("stop_limit");
    awaitTask(stub.orders().executeOrder(stopLimit));
    CCXTOrderRequest cost = request("market", std::nullopt);
    cost.cost = 250;
    awaitTask(stub.orders().executeOrder(cost));

    // Call layout: 1 symbol, 2 type, 3 side, 4 amount, 5 price, 6 params; slot 5 of the stop order
    // is "$undefined" because a market order carries no price.
    const Json calls = callsOf(stub.wrapper, "createOrder");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], Json({"createOrder", "BTC/USDT", "market", "buy", 1.5, "$undefined",
                              {{"takeProfit", {{"type", "market"}, {"priceType", "last"}, {"triggerPrice", 120.0}, {"amount", 1.5}}},
                               {"stopLoss", {{"type", "market"}, {"priceType", "last"}, {"triggerPrice", 80.0}, {"amount", 1.5}}},
                               {"stopPrice", 90.0}}}));
    // A stop-limit goes out as "limit" with its limit price 89.5 in slot 5, and its stop_limit
    // stop loss becomes a limit leg carrying price 101.
    EXPECT_EQ(calls[1][2], "limit");
    EXPECT_EQ(calls[1][5], 89.5);
    EXPECT_EQ(calls[1][6]["stopLoss"], Json({{"type", "limit"}, {"priceType", "last"}, {"triggerPrice", 100.0},
                                             {"amount", 1.5}, {"price", 101.0}}));
    // A cost-sized order sends amount 0 and puts the quote total, 250, in params.cost.
    EXPECT_EQ(calls[2][4], 0.0);
    EXPECT_EQ(calls[2][6], Json({{"cost", 250.0}}));
}

TEST(CCXTOrderManager, AMarketBuyThatNeedsAPriceTakesTheLastOneAndRefusalsCarryTheExchangesWords) {
    StubOrders stub;
    configureStub(stub.wrapper, {{"options", {{"createMarketBuyOrderRequiresPrice", true}}},
                                 {"responses", {{"fetchTicker", {{"last", 42.5}}}}}});
    // The connect's own calls are cleared next, so slot 0 below is the ticker fetch made by the
    // order itself.
    awaitTask(stub.wrapper.connect(QStringLiteral("k"), QStringLiteral("s"), QString(), false));
    clearCalls(stub.wrapper);
    awaitTask(stub.orders().executeOrder(request("market")));
    const Json calls = stubCalls(stub.wrapper);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], Json({"fetchTicker", "BTC/USDT"}));
    // With createMarketBuyOrderRequiresPrice set, the market buy fetches the ticker first and
    // passes its last price, 42.5, as the price.
    EXPECT_EQ(calls[1][5], 42.5);

    // The ticker still answers, so the failure comes from createOrder and its text follows the
    // fixed prefix.
    configureStub(stub.wrapper, {{"responses", {{"fetchTicker", {{"last", 42.5}}},
                                                {"createOrder", {{"$error", "Insufficient balance"}}}}}});
    EXPECT_EQ(orderFailureOf<ServerException>(stub, request("market")),
              "Failed to create the order: Insufficient balance");
}

TEST(CCXTOrderManager, OkxCancelsTryTheVariantsInOrder) {
    StubOrders okx;
    // The queue answers the first cancel with an error and the second with true, so the retries
    // stop at the trigger variant.
    configureStub(okx.wrapper, {{"queues", {{"cancelOrder", Json::array({{{"$error", "not found"}}, true})}}}});
    awaitTask(okx.orders().cancelOrder(QStringLiteral("o-1"), QStringLiteral("BTC/USDT")));
    Json calls = callsOf(okx.wrapper, "cancelOrder");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], Json({"cancelOrder", "o-1", "BTC/USDT"}));
    EXPECT_EQ(calls[1], Json({"cancelOrder", "o-1", "BTC/USDT", {{"trigger", true}}}));

    clearCalls(okx.wrapper);
    // Emptying the queues lets the fixed error answer every cancel, so all four variants run:
    // plain, trigger, trailing, marginMode. The error names the order id.
    configureStub(okx.wrapper, {{"queues", Json::object()}, {"responses", {{"cancelOrder", {{"$error", "no"}}}}}});
    try {
        awaitTask(okx.orders().cancelOrder(QStringLiteral("o-2"), QStringLiteral("BTC/USDT")));
        FAIL();
    } catch (const ServerException& e) {
        EXPECT_EQ(e.toString(), "Failed to cancel the order: o-2");
    }
    calls = callsOf(okx.wrapper, "cancelOrder");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2][3], Json({{"trailing", true}}));
    EXPECT_EQ(calls[3][3], Json({{"marginMode", true}}));

    // For a non-OKX exchange a failed cancel is not retried: one call, then the error.
    StubOrders kraken(QStringLiteral("kraken"));
    configureStub(kraken.wrapper, {{"responses", {{"cancelOrder", {{"$error", "no"}}}}}});
    EXPECT_THROW(awaitTask(kraken.orders().cancelOrder(QStringLiteral("o"), QStringLiteral("X/Y"))), ServerException);
    EXPECT_EQ(callsOf(kraken.wrapper, "cancelOrder").size(), 1u);
}

// Builds a minimal closed limit order; ids are strings and the timestamp drives paging.
Json order(int id, qint64 time) {
    return {{"id", std::to_string(id)}, {"symbol", "BTC/USDT"}, {"type", "limit"}, {"side", "buy"},
            {"status", "closed"}, {"price", 1}, {"timestamp", time}};
}

TEST(CCXTOrderManager, HistoryFollowsFullPagesAndListsEachOrderOnce) {
    StubOrders stub(QStringLiteral("kraken"));
    Json first = Json::array(), second = Json::array();
    // Page one is full (100 orders, timestamps 1000 to 1099), which tells the history call to ask
    // for more.
    for (int i = 0; i < 100; ++i) first.push_back(order(i, 1000 + i));
    second.push_back(order(99, 1099));  // the last order of page one again
    second.push_back(order(100, 1100));
    configureStub(stub.wrapper, {{"has", {{"fetchOrders", true}}},
                                 {"queues", {{"fetchOrders", Json::array({first, second})}}}});
    awaitTask(stub.wrapper.connect(QStringLiteral("k"), QStringLiteral("s"), QString(), false));
    clearCalls(stub.wrapper);

    const auto orders = awaitTask(stub.orders().getOrderHistory());
    const Json calls = callsOf(stub.wrapper, "fetchOrders");
    ASSERT_EQ(calls.size(), 2u);
    // The first fetch sets only the page limit, 100, and leaves symbol, since and params
    // undefined.
    EXPECT_EQ(calls[0], Json({"fetchOrders", "$undefined", "$undefined", 100, "$undefined"}));
    // The second fetch starts at 1099, the last timestamp of page one, so order 99 comes back
    // again and is dropped: 100 + 2 - 1 = 101 orders, ids 0 to 100.
    EXPECT_EQ(calls[1][2], 1099);
    ASSERT_EQ(orders.size(), 101u);
    EXPECT_EQ(orders.front().id, "0");
    EXPECT_EQ(orders.back().id, "100");
}

// Every order has timestamp 5000 and each fetch returns the same full page, so the next fetch,
// from 5000, cannot get further.
TEST(CCXTOrderManager, AFullPageThatDoesNotMoveOnEndsTheVariant) {
    StubOrders stub(QStringLiteral("kraken"));
    Json page = Json::array();
    for (int i = 0; i < 100; ++i) page.push_back(order(i, 5000));
    configureStub(stub.wrapper, {{"has", {{"fetchOrders", true}}}, {"responses", {{"fetchOrders", page}}}});
    awaitTask(stub.wrapper.connect(QStringLiteral("k"), QStringLiteral("s"), QString(), false));
    clearCalls(stub.wrapper);
    EXPECT_EQ(awaitTask(stub.orders().getOrderHistory()).size(), 100u);
    // Paging ends after the second fetch rather than looping, and the repeated page adds no
    // orders, leaving 100.
    EXPECT_EQ(callsOf(stub.wrapper, "fetchOrders").size(), 2u);
}

TEST(CCXTOrderRequestConverter, KindsAndPrices) {
    auto instrument = std::make_shared<Instrument>(tickerOf(QStringLiteral("OKX"), QStringLiteral("ETH/USDT")));
    OrderRequestFields fields{.instrument = instrument, .side = OrderSide::sell, .timeInForce = std::nullopt,
                              .baseQuantity = BigFloat::parse("0.25"), .quoteQuantity = std::nullopt,
                              .takeProfitPrice = BigFloat::parse("10"), .stopLossType = StopLossOrderType::stop_limit,
                              .stopLossPrice = BigFloat::parse("8"), .stopLossLimitPrice = BigFloat::parse("7.5")};
    // Arguments follow the fields: stop price 9, then limit price 8.75, which map to stopPrice and
    // price below.
    const OrderRequestStopLimit stopLimit(fields, BigFloat::parse("9"), BigFloat::parse("8.75"));
    const CCXTOrderRequest out = OrderRequestConverter::convertToCCXTOrderRequest(stopLimit);
    EXPECT_EQ(out.symbol, "ETH/USDT");
    EXPECT_EQ(out.side, "sell");
    EXPECT_EQ(out.type, "stop_limit");
    EXPECT_EQ(out.amount, 0.25);
    EXPECT_FALSE(out.cost);
    EXPECT_EQ(out.price, 8.75);
    EXPECT_EQ(out.stopPrice, 9);
    EXPECT_EQ(out.takeProfitPrice, 10);
    EXPECT_EQ(out.stopLossLimitPrice, 7.5);
    EXPECT_EQ(out.stopLossType, "stop_limit");
    // A trailing stop keeps its own type name and gets no price; executeOrder later rejects that
    // type as unsupported.
    const CCXTOrderRequest trailing = OrderRequestConverter::convertToCCXTOrderRequest(
        OrderRequestTrailingStop(fields, BigFloat::parse("1"), OrderTrailingStopType::Price));
    EXPECT_EQ(trailing.type, "trailing_stop");
    EXPECT_FALSE(trailing.price);
}

// Swaps and futures count contracts: linear ones of a base quantity, inverse ones of a quote
// value, which the order's price (else the last one) turns into the base asset.
TEST(CCXTOrderRequestConverter, ContractMarketsCountContracts) {
    // Linear swap: 0.01 BTC per contract. Inverse swap: 100 USD per contract. Spot: no contract
    // size, so it gets no contract data.
    const Json answer = {
        {"BTC/USDT:USDT", {{"id", "a"}, {"symbol", "BTC/USDT:USDT"}, {"type", "swap"}, {"base", "BTC"}, {"quote", "USDT"},
                           {"contract", true}, {"contractSize", 0.01}, {"inverse", false}}},
        {"BTC/USD:BTC", {{"id", "b"}, {"symbol", "BTC/USD:BTC"}, {"type", "swap"}, {"base", "BTC"}, {"quote", "USD"},
                         {"contract", true}, {"contractSize", 100}, {"inverse", true}}},
        {"BTC/USDT", {{"id", "c"}, {"symbol", "BTC/USDT"}, {"type", "spot"}, {"base", "BTC"}, {"quote", "USDT"},
                      {"contract", false}, {"contractSize", nullptr}}}};
    const auto markets = MarketManager::parseMarkets(answer);
    ASSERT_EQ(markets.size(), 3u);
    ASSERT_TRUE(markets[0].contract);
    ASSERT_TRUE(markets[1].contract);
    EXPECT_FALSE(markets[2].contract);
    const CCXTContract& linear = *markets[0].contract;
    const CCXTContract& inverse = *markets[1].contract;

    // All orders use this one instrument; the contract passed to amountOf alone decides how the
    // base quantity is sized.
    auto instrument = std::make_shared<Instrument>(tickerOf(QStringLiteral("OKX"), QStringLiteral("BTC/USD:BTC")));
    const auto fields = [&](const char* base) {
        OrderRequestFields f;
        f.instrument = instrument;
        f.side = OrderSide::buy;
        f.baseQuantity = BigFloat::parse(base);
        return f;
    };
    // Passing the contract makes the converter count contracts; without one, as in the test above,
    // amount is the base quantity unchanged.
    const auto amountOf = [](const OrderRequest& r, const CCXTContract& c) {
        return OrderRequestConverter::convertToCCXTOrderRequest(r, &c).amount;
    };
    // 0.29 / 0.01 in doubles is 28.999999999999996, which the library would cut to 28.
    EXPECT_EQ(amountOf(OrderRequestMarket(fields("0.29")), linear), 29.0);
    // Inverse sizing: 0.01 BTC × 50000 = 500 USD, / 100 = 5 contracts.
    EXPECT_EQ(amountOf(OrderRequestLimit(fields("0.01"), BigFloat::parse("50000")), inverse), 5.0);
    // A stop order is priced at its stop: 0.02 × 40000 = 800 USD, / 100 = 8 contracts.
    EXPECT_EQ(amountOf(OrderRequestStop(fields("0.02"), BigFloat::parse("40000")), inverse), 8.0);
    // A market order has no price of its own, and the instrument has no last close yet, so inverse
    // sizing must fail.
    try {
        amountOf(OrderRequestMarket(fields("0.01")), inverse);
        ADD_FAILURE() << "an inverse market order without any price was sized";
    } catch (const ServerException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), OrderRequestConverter::inversePriceMessage);
    }
    // Once the last close is known it serves as the price: 0.01 × 40000 / 100 = 4 contracts.
    instrument->stats.current.close = 40000;
    EXPECT_EQ(amountOf(OrderRequestMarket(fields("0.01")), inverse), 4.0);
    // Back from contracts to the base asset.
    EXPECT_EQ(linear.baseFor(BigFloat::num(7), std::nullopt), BigFloat::parse("0.07"));
    // 5 contracts × 100 USD = 500 USD, / 50000 = 0.01 BTC; with no price, an inverse contract
    // gives no base amount at all.
    EXPECT_EQ(inverse.baseFor(BigFloat::num(5), BigFloat::num(50000)), BigFloat::parse("0.01"));
    EXPECT_FALSE(inverse.baseFor(BigFloat::num(5), std::nullopt));
}

}  // namespace
