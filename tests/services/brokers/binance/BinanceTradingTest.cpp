#include "BinanceTestSupport.h"
#include "services/brokers/binance/BinanceSpotDecoder.h"

namespace zt {
namespace {

using test::BinanceStandIn;
using test::orderRecord;
using test::param;
using test::paramNames;
using test::ScriptedReply;

class BinanceTrading : public test::BinanceFixture {
protected:
    std::unique_ptr<BinanceBrokerConnector> connector;
    InstrumentPtr btc;

    // The symbol is listed before connecting and initializing, so findBySymbol can find BTCUSDT
    // afterwards.
    void SetUp() override {
        exchange.exchangeInfo["symbols"] = Json::array({test::symbolEntry("BTCUSDT", "BTC", "USDT")});
        connector = connectedConnector();
        run(connector->initialize());
        btc = connector->spotApi().findBySymbol(QStringLiteral("BTCUSDT"));
    }
    // The default ticket has no time in force; the refusal test relies on that for its limit
    // order.
    OrderRequestFields fields(OrderSide side = OrderSide::buy) {
        OrderRequestFields f;
        f.instrument = btc;
        f.side = side;
        f.baseQuantity = BigFloat::parse("0.001");
        return f;
    }
    // The parameters of the last order call, signing parameters left out.
    QStringList sent(const QString& path, QList<std::pair<QString, QString>>* values = nullptr) {
        // No call to the path gives an empty list.
        const auto calls = exchange.callsTo(path);
        if (calls.empty()) return {};
        QStringList names;
        // Parameters stay in the order received, so each comparison checks the order as well as
        // the values; timestamps, signatures and client ids are skipped because they differ from
        // call to call.
        for (const auto& [name, value] : calls.back().params) {
            if (name == QLatin1String("timestamp") || name == QLatin1String("recvWindow") || name == QLatin1String("signature") ||
                name == QLatin1String("newClientOrderId") || name == QLatin1String("listClientOrderId"))
                continue;
            names.append(name + QLatin1Char('=') + value);
            if (values) values->append({name, value});
        }
        return names;
    }
};

TEST_F(BinanceTrading, SingleOrdersSendTheDocumentedParameters) {
    // The quantity 0.001 is sent with eight decimals: "0.00100000".
    run(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields())));
    EXPECT_EQ(sent("/api/v3/order"), (QStringList{"symbol=BTCUSDT", "side=BUY", "type=MARKET", "newOrderRespType=FULL",
                                                  "quantity=0.00100000"}));
    // Signing parameters frame the query: timestamp and recvWindow first, signature last, after
    // everything it signs.
    EXPECT_EQ(paramNames(exchange.callsTo("/api/v3/order").back()).mid(0, 2), (QStringList{"timestamp", "recvWindow"}));
    EXPECT_EQ(paramNames(exchange.callsTo("/api/v3/order").back()).last(), QStringLiteral("signature"));

    OrderRequestFields quote = fields(OrderSide::sell);
    // With the base quantity reset, only quoteOrderQty is sent, and 25 becomes "25.00000000".
    quote.baseQuantity.reset();
    quote.quoteQuantity = BigFloat::parse("25");
    run(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(quote)));
    EXPECT_EQ(sent("/api/v3/order"), (QStringList{"symbol=BTCUSDT", "side=SELL", "type=MARKET", "newOrderRespType=FULL",
                                                  "quoteOrderQty=25.00000000"}));

    OrderRequestFields gtc = fields();
    gtc.timeInForce = OrderTimeInForce::GTC;
    run(connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(gtc, BigFloat::parse("100"))));
    EXPECT_EQ(sent("/api/v3/order"), (QStringList{"symbol=BTCUSDT", "side=BUY", "type=LIMIT", "price=100.00000000",
                                                  "timeInForce=GTC", "newOrderRespType=FULL", "quantity=0.00100000"}));

    // A stop order takes no time in force, even when the ticket gives one (the exchange refuses it: -1106).
    run(connector->executeOrderRequest(std::make_shared<OrderRequestStop>(gtc, BigFloat::parse("95"))));
    EXPECT_EQ(sent("/api/v3/order"),
              (QStringList{"symbol=BTCUSDT", "side=BUY", "type=STOP_LOSS", "stopPrice=95.00000000", "quantity=0.00100000"}));

    run(connector->executeOrderRequest(
        std::make_shared<OrderRequestStopLimit>(gtc, BigFloat::parse("95"), BigFloat::parse("94"))));
    EXPECT_EQ(sent("/api/v3/order"), (QStringList{"symbol=BTCUSDT", "side=BUY", "type=STOP_LOSS_LIMIT", "stopPrice=95.00000000",
                                                  "price=94.00000000", "timeInForce=GTC", "quantity=0.00100000"}));

    run(connector->executeOrderRequest(
        std::make_shared<OrderRequestTrailingStop>(fields(OrderSide::sell), BigFloat::parse("1.5"), OrderTrailingStopType::Percent)));
    // A 1.5 percent trail is sent as trailingDelta=150, the percentage times 100.
    EXPECT_EQ(sent("/api/v3/order"), (QStringList{"symbol=BTCUSDT", "side=SELL", "type=STOP_LOSS", "quantity=0.00100000",
                                                  "trailingDelta=150", "newOrderRespType=FULL"}));
}

TEST_F(BinanceTrading, RequestsTheExchangeCannotTakeAreRefusedBeforeSending) {
    const size_t before = exchange.calls().size();
    // A trailing stop given as a price distance is refused locally.
    EXPECT_EQ(failureOf(connector->executeOrderRequest(std::make_shared<OrderRequestTrailingStop>(
                  fields(), BigFloat::parse("10"), OrderTrailingStopType::Price))),
              QStringLiteral("Binance takes trailing stops in percent only"));
    // The default ticket has no time in force, which a limit order needs.
    EXPECT_EQ(failureOf(connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(fields(), BigFloat::parse("100")))),
              QStringLiteral("A time in force is required for this order"));
    // An oversized quantity is refused too; only the presence of a message is checked, not its
    // wording.
    EXPECT_FALSE(failureOf(connector->executeOrderRequest(
                               std::make_shared<OrderRequestMarket>([&] {
                                   auto f = fields();
                                   f.baseQuantity = BigFloat::parse("123456789012345");
                                   return f;
                               }())))
                     .isEmpty());
    EXPECT_EQ(exchange.calls().size(), before);
}

TEST_F(BinanceTrading, LimitOrdersWithExitsAreOrderLists) {
    OrderRequestFields f = fields();
    f.timeInForce = OrderTimeInForce::GTC;
    f.takeProfitPrice = BigFloat::parse("110");
    f.stopLossPrice = BigFloat::parse("90");
    f.stopLossLimitPrice = BigFloat::parse("89");
    f.stopLossType = StopLossOrderType::stop_limit;
    run(connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(f, BigFloat::parse("100"))));
    // The nine common entries: the working order on the ticket's side, and the pending exits on
    // the opposite side with the same quantity.
    const QStringList head{"symbol=BTCUSDT",       "pendingSide=SELL",        "pendingQuantity=0.00100000",
                           "workingSide=BUY",      "workingQuantity=0.00100000", "workingType=LIMIT",
                           "workingPrice=100.00000000", "workingTimeInForce=GTC", "newOrderRespType=FULL"};
    // For a buy, the take profit sits above and the stop below, so both exits make an OTOCO list.
    const QStringList otoco = head + QStringList{"pendingAboveType=TAKE_PROFIT", "pendingAboveStopPrice=110.00000000",
                                                 "pendingBelowType=STOP_LOSS_LIMIT", "pendingBelowStopPrice=90.00000000",
                                                 "pendingBelowPrice=89.00000000", "pendingBelowTimeInForce=GTC"};
    EXPECT_EQ(sent("/api/v3/orderList/otoco"), otoco);

    OrderRequestFields sell = f;
    sell.side = OrderSide::sell;
    sell.takeProfitPrice = BigFloat::parse("90");
    sell.stopLossPrice = BigFloat::parse("110");
    sell.stopLossLimitPrice.reset();
    run(connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(sell, BigFloat::parse("100"))));
    const QStringList sellList = sent("/api/v3/orderList/otoco");
    // mid(9) skips the nine common entries; for a sell the take profit goes below and the stop
    // above, and with no stop-limit price the stop is a plain STOP_LOSS with no price or time in
    // force.
    EXPECT_EQ(sellList.mid(9), (QStringList{"pendingBelowType=TAKE_PROFIT", "pendingBelowStopPrice=90.00000000",
                                            "pendingAboveType=STOP_LOSS", "pendingAboveStopPrice=110.00000000"}));

    OrderRequestFields tpOnly = fields();
    tpOnly.timeInForce = OrderTimeInForce::GTC;
    tpOnly.takeProfitPrice = BigFloat::parse("110");
    run(connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(tpOnly, BigFloat::parse("100"))));
    // A single exit makes an OTO list, whose fields carry no Above or Below in their names.
    const QStringList tpList = head + QStringList{"pendingType=TAKE_PROFIT", "pendingStopPrice=110.00000000"};
    EXPECT_EQ(sent("/api/v3/orderList/oto"), tpList);

    OrderRequestFields slOnly = fields();
    slOnly.timeInForce = OrderTimeInForce::GTC;
    slOnly.stopLossPrice = BigFloat::parse("90");
    slOnly.stopLossLimitPrice = BigFloat::parse("89");
    slOnly.stopLossType = StopLossOrderType::stop_limit;
    run(connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(slOnly, BigFloat::parse("100"))));
    const QStringList slList = head + QStringList{"pendingType=STOP_LOSS_LIMIT", "pendingStopPrice=90.00000000",
                                                  "pendingPrice=89.00000000", "pendingTimeInForce=GTC"};
    EXPECT_EQ(sent("/api/v3/orderList/oto"), slList);
    EXPECT_EQ(exchange.callsTo("/api/v3/order").size(), 0u);  // never a lone order at an exit price
}

// The calls of one method to a path.
std::vector<BinanceStandIn::Call> callsOf(const BinanceStandIn& exchange, const char* method, const QString& path) {
    // Keeps only the calls made with the given method, in the order they were received.
    std::vector<BinanceStandIn::Call> out;
    for (const auto& call : exchange.callsTo(path))
        if (call.method == method) out.push_back(call);
    return out;
}

TEST_F(BinanceTrading, AnOrderWhoseAnswerIsLostIsLookedUpByItsClientIdAndNeverSentAgain) {
    ScriptedReply cut;
    cut.kind = ScriptedReply::Kind::drop;
    // Two kinds of lost answer: a cut connection and a 503 reply.
    const std::vector<std::pair<const char*, ScriptedReply>> losses{
        {"cut connection", cut},
        {"5xx", BinanceStandIn::json(503, Json{{"code", -1000}, {"msg", "An unknown error occurred while processing the request."}})}};
    for (const auto& [name, loss] : losses) {
        // Counting first lets each round check for exactly one new POST.
        const size_t posted = callsOf(exchange, "POST", "/api/v3/order").size();
        exchange.afterNewOrder.push_back(loss);
        // An empty failure means the request succeeded: the look-up found the order.
        EXPECT_EQ(failureOf(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields()))), QString())
            << name << ": the exchange has the order, so it was placed";
        const auto posts = callsOf(exchange, "POST", "/api/v3/order");
        ASSERT_EQ(posts.size(), posted + 1) << name;
        const QString clientId = param(posts.back(), "newClientOrderId");
        EXPECT_EQ(clientId.size(), 32) << name;
        EXPECT_TRUE(exchange.orders.count(clientId)) << name;
        const auto lookup = callsOf(exchange, "GET", "/api/v3/order").back();
        EXPECT_EQ(param(lookup, "origClientOrderId"), clientId) << name;
        EXPECT_EQ(param(lookup, "symbol"), QStringLiteral("BTCUSDT")) << name;
    }
    // Two losses, two orders: neither order was sent a second time.
    EXPECT_EQ(exchange.orders.size(), 2u) << "one order per request";

    // An order list is looked up as a list.
    OrderRequestFields exits = fields();
    exits.timeInForce = OrderTimeInForce::GTC;
    exits.takeProfitPrice = BigFloat::parse("110");
    exchange.afterNewOrder.push_back(cut);
    EXPECT_EQ(failureOf(connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(exits, BigFloat::parse("100")))),
              QString());
    // A list is identified by listClientOrderId and looked up on /api/v3/orderList with
    // origClientOrderId.
    const QString listId = param(exchange.callsTo("/api/v3/orderList/oto").back(), "listClientOrderId");
    ASSERT_FALSE(listId.isEmpty());
    EXPECT_EQ(param(exchange.callsTo("/api/v3/orderList").back(), "origClientOrderId"), listId);
    EXPECT_EQ(exchange.orders.size(), 3u);
}

TEST_F(BinanceTrading, AnOrderTheExchangeDoesNotShowIsOfUnknownStatusAfterTenSeconds) {
    // The injected 503 replaces the whole answer, so no order is stored and every look-up finds
    // nothing.
    exchange.inject("POST /api/v3/order", BinanceStandIn::json(503, Json{{"code", -1000}, {"msg", "Internal error"}}));
    const qint64 start = clock->nowMs();
    EXPECT_EQ(failureOf(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields()))),
              QStringLiteral("Order status unknown — check your open orders"));
    EXPECT_EQ(callsOf(exchange, "POST", "/api/v3/order").size(), 1u);
    // One POST and four look-ups; the fake clock shows exactly 10,000 ms spent, the pauses between
    // look-ups being jumped over by runWithClock.
    EXPECT_EQ(callsOf(exchange, "GET", "/api/v3/order").size(), 4u);
    EXPECT_EQ(clock->nowMs() - start, 10'000);

    // A refusal is the exchange's answer: shown as it is, with no look-up.
    exchange.inject("POST /api/v3/order",
                    BinanceStandIn::json(400, Json{{"code", -2010}, {"msg", "Account has insufficient balance for requested action."}}));
    EXPECT_EQ(failureOf(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields()))),
              QStringLiteral("Account has insufficient balance for requested action."));
    // The count stays at four: no look-up followed the 400 refusal.
    EXPECT_EQ(callsOf(exchange, "GET", "/api/v3/order").size(), 4u);
}

TEST_F(BinanceTrading, OpenOrdersAreDecodedAndMergedIntoTheHistory) {
    // XRPUSDT is not in exchangeInfo, so that record is dropped and three orders remain.
    Json unknown = orderRecord("XRPUSDT", 7, "LIMIT");
    Json standAlone = orderRecord("BTCUSDT", 8, "STOP_LOSS");
    Json listed = orderRecord("BTCUSDT", 9, "STOP_LOSS", 5);
    Json unfilled = orderRecord("BTCUSDT", 10, "LIMIT");
    unfilled["executedQty"] = "0.00000000";
    exchange.openOrders = Json::array({unknown, standAlone, listed, unfilled});
    const auto orders = run(connector->fetchOrdersHistoric());
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0]->orderId(), QStringLiteral("8"));
    EXPECT_EQ(orders[0]->orderType(), OrderType::stop);
    // The same STOP_LOSS type decodes as a stop when alone and as a stop loss when it belongs to
    // list 5.
    EXPECT_EQ(orders[1]->orderType(), OrderType::stop_loss);
    EXPECT_EQ(orders[0]->filledAvgPrice(), BigFloat::parse("25"));
    // An order with nothing executed reports an average price of zero.
    EXPECT_EQ(orders[2]->filledAvgPrice(), BigFloat::zero());
    EXPECT_EQ(orders[0]->status(), OrderStatus::working);
    EXPECT_EQ(orders[0]->side(), OrderSide::buy);

    Json broken = orderRecord("BTCUSDT", 11, "LIMIT");
    // The record lacks updateTime, and its client id holds text the failure message must not
    // quote.
    broken.erase("updateTime");
    broken["clientOrderId"] = "private-note-31";
    exchange.openOrders = Json::array({broken});
    // The failure names the order and the field, and quotes nothing else of the record.
    EXPECT_EQ(failureOf(connector->fetchOrdersHistoric()), QStringLiteral(R"(Binance order 11: "updateTime" is missing)"));
    exchange.openOrders = Json::array();
    // Neither the failed fetch nor the empty open list removes the three stored orders.
    EXPECT_EQ(run(connector->fetchOrdersHistoric()).size(), 3u);  // what was stored stays
}

TEST(BinanceDecoding, AnUnreadableBalanceNamesItsAssetAndFieldOnly) {
    // "12,5" uses a comma, so ETH's free amount cannot be read and decoding throws.
    const Json account = test::accountRecord(Json::array({{{"asset", "BTC"}, {"free", "1.5"}, {"locked", "0"}},
                                                          {{"asset", "ETH"}, {"free", "12,5"}, {"locked", "0"}}}));
    try {
        BinanceSpotDecoder::decodeBalances(account);
        ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), R"(Binance balance ETH: "free" is not a decimal text)");
    }
}

TEST_F(BinanceTrading, BalancesAreReadAgainAfterAnOrderAndACancellation) {
    auto portfolio = run(connector->getPortfolio());
    ASSERT_TRUE(portfolio);
    EXPECT_EQ(portfolio->name, QStringLiteral("Default account"));
    ASSERT_EQ(portfolio->balances.size(), 1u);  // the zero USDT balance is left out
    // The account is changed before the order, so the later portfolio shows the locked 0.1 only if
    // balances are read again.
    exchange.account = test::accountRecord(Json::array({{{"asset", "BTC"}, {"free", "1.40000000"}, {"locked", "0.10000000"}}}));
    run(connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields())));
    EXPECT_EQ(run(connector->getPortfolio())->balances.at(0).locked, 0.1);

    // A zero BTC balance is left out, so an empty portfolio after the cancel shows the balances
    // were read again.
    exchange.account = test::accountRecord(Json::array({{{"asset", "BTC"}, {"free", "0.00000000"}, {"locked", "0.00000000"}}}));
    auto order = std::make_shared<const Order>(BinanceSpotDecoder::decodeOrder(orderRecord("BTCUSDT", 12, "LIMIT"), *btc));
    run(connector->cancelOrder(order));
    const auto cancel = exchange.callsTo("/api/v3/order").back();
    // The cancel uses the same path as placing an order, with DELETE.
    EXPECT_EQ(cancel.method, QByteArray("DELETE"));
    EXPECT_EQ(param(cancel, "orderId"), QStringLiteral("12"));
    EXPECT_TRUE(run(connector->getPortfolio())->balances.empty());
}

TEST_F(BinanceTrading, ABalanceReadEndingAfterTheConnectorIsGoneTouchesNothing) {
    ASSERT_TRUE(run(connector->getPortfolio()));
    const size_t reads = exchange.callsTo("/api/v3/account").size();
    // Started but not awaited, so the read is still pending when the connector is destroyed.
    auto refresh = test::startTask(connector->spotApi().refreshBalances());
    ASSERT_TRUE(test::pumpUntil([&] { return exchange.callsTo("/api/v3/account").size() > reads; }));
    connector.reset();
    // The reply, or the closed request's error, comes after the connector went (the sanitizer
    // build catches a write into its freed portfolio).
    EXPECT_TRUE(test::pumpUntil([&] { return refresh->done; }));
}
}  // namespace
}  // namespace zt
