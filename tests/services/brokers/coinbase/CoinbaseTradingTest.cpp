#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "CoinbaseTestSupport.h"

namespace zt {
namespace {

using test::await;
using test::CoinbaseFixture;
using test::failureOf;
using test::product;
using test::pumpUntil;

const QString ordersPath = "POST /api/v3/brokerage/orders";
const QString cancelPath = "POST /api/v3/brokerage/orders/batch_cancel";
const QString historyPath = "GET /api/v3/brokerage/orders/historical/batch";

struct TradingFixture : CoinbaseFixture {
    TradingFixture() {
        connect();
        loadProducts(Json::array({product("BTC-EUR"), product("ETH-USD")}));
        // Drops the setup requests so targets() and requests() hold only the test's own calls.
        rest.clearReceived();
    }
    // An IOC limit sell on BTC-EUR, which the connector posts as sor_limit_ioc with base_size and
    // limit_price.
    OrderRequestPtr limitSell(const char* quantity, const char* price) {
        OrderRequestFields fields;
        fields.instrument = instrument("BTC-EUR");
        fields.side = OrderSide::sell;
        fields.timeInForce = OrderTimeInForce::IOC;
        fields.baseQuantity = BigFloat::parse(quantity);
        return std::make_shared<OrderRequestLimit>(fields, BigFloat::parse(price));
    }
};

// Only the order id is set.
OrderPtr orderWithId(const char* id) {
    OrderData data;
    data.orderId = id;
    return std::make_shared<const Order>(data);
}

// Each order gets client_order_id "c-<id>", a market IOC configuration with quote_size 100, and
// total_fees 1.5.
Json historyOrder(const char* id, const char* productId, const char* status) {
    return Json{{"order_id", id}, {"product_id", productId}, {"client_order_id", std::string("c-") + id},
                {"side", "BUY"}, {"status", status}, {"time_in_force", "GOOD_UNTIL_CANCELLED"},
                {"order_type", "MARKET"}, {"filled_size", "1"}, {"filled_value", "100"},
                {"average_filled_price", "100"}, {"created_time", "2024-05-10T14:00:00Z"},
                {"total_fees", "1.5"}, {"order_configuration", {{"market_market_ioc", {{"quote_size", "100"}}}}}};
}

TEST(CoinbaseTrading, AnOrderIsPostedAsJsonWithANewTimeBasedClientId) {
    TradingFixture f;
    f.rest.route(ordersPath, 200, Json{{"success", true}, {"success_response", {{"order_id", "o-9"}}}});
    await(f.connector->executeOrderRequest(f.limitSell("0.5", "30000")));
    ASSERT_EQ(f.rest.requests().size(), 1);
    const test::ReceivedRequest request = f.rest.requests()[0];
    EXPECT_EQ(findHttpHeader(request.headers, "Content-Type"), "application/json");
    EXPECT_EQ(findHttpHeader(request.headers, "Authorization"), "Bearer T");
    Json body = Json::parse(request.body.toStdString());
    const std::string clientId = body["client_order_id"].get<std::string>();
    // A UUID is 36 characters; index 14 is the first digit of the third group, the version digit.
    ASSERT_EQ(clientId.size(), 36u);
    EXPECT_EQ(clientId[14], '1') << "a version 1 UUID";
    // With the random id removed, the rest of the body can be compared as text. The price "30000"
    // is sent as "30000.0".
    body.erase("client_order_id");
    EXPECT_EQ(body.dump(), R"({"product_id":"BTC-EUR","side":"SELL",)"
                           R"("order_configuration":{"sor_limit_ioc":{"base_size":"0.5","limit_price":"30000.0"}}})");
    // Each request has its own client id.
    await(f.connector->executeOrderRequest(f.limitSell("0.5", "30000")));
    EXPECT_NE(Json::parse(f.rest.requests()[1].body.toStdString())["client_order_id"], clientId);
}

TEST(CoinbaseTrading, RefusedOrdersRaiseTheExchangesTextOrTheFixedOne) {
    struct Case {
        int status;
        QByteArray reply;
        QString expected;
    };
    // Text taken from the reply, by case: the first errs entry, error_response.message,
    // failure_reason, or error_details on a 400. A reply with none of these, or an empty 429,
    // gives the fixed text.
    const std::vector<Case> cases{
        {200, R"({"success":false,"errs":["INSUFFICIENT_FUND"]})", "INSUFFICIENT_FUND"},
        {200, R"({"success":false,"error_response":{"error":"INSUFFICIENT_FUND","message":"Insufficient balance in source account"}})",
         "Insufficient balance in source account"},
        {200, R"({"success":false,"failure_reason":"UNKNOWN_FAILURE_REASON"})", "UNKNOWN_FAILURE_REASON"},
        {200, R"({"success":false})", "Failed to create the order"},
        {400, R"({"error":"INVALID_ARGUMENT","error_details":"limit price too low","message":"x"})", "limit price too low"},
        {400, R"({"error":"INVALID_ARGUMENT","message":"x"})", "Failed to create the order"},
        {429, "", "Failed to create the order"},
    };
    TradingFixture f;
    for (const Case& c : cases) {
        f.rest.route(ordersPath, c.status, c.reply);
        EXPECT_EQ(failureOf(f.connector->executeOrderRequest(f.limitSell("1", "2"))), c.expected) << c.reply.toStdString();
    }
}

TEST(CoinbaseTrading, AnOrderWhoseAnswerIsLostIsLookedUpByItsClientIdAndNeverSentAgain) {
    TradingFixture f;
    test::ScriptedReply cut;
    cut.kind = test::ScriptedReply::Kind::drop;
    test::ScriptedReply unavailable;
    unavailable.status = 503;
    unavailable.body = "<html>Service Unavailable</html>";
    for (const test::ScriptedReply& loss : {cut, unavailable}) {
        f.rest.afterNewOrder.push_back(loss);
        f.rest.clearReceived();
        EXPECT_EQ(failureOnClock(f.connector->executeOrderRequest(f.limitSell("0.5", "30000")), *f.clock), QString())
            << "the exchange has the order, so it was placed";
        EXPECT_EQ(f.rest.targets().count(ordersPath), 1);
        EXPECT_TRUE(f.rest.targets().contains(historyPath + "?product_ids=BTC-EUR")) << f.rest.targets().join(", ").toStdString();
    }
    // Two requests in the loop, so exactly two kept orders shows that neither was resent.
    EXPECT_EQ(f.rest.orders.size(), 2u) << "one order per request";

    // The exchange never got it: after four looks over ten seconds its status is unknown.
    f.rest.route(ordersPath, 503, QByteArray("<html>Service Unavailable</html>"));
    f.rest.clearReceived();
    const qint64 start = f.clock->nowMs();
    EXPECT_EQ(failureOnClock(f.connector->executeOrderRequest(f.limitSell("1", "2")), *f.clock),
              "Order status unknown — check your open orders");
    EXPECT_EQ(f.rest.targets().count(ordersPath), 1);
    // One post, then four history lookups spread over at least 10 s of fake time before giving up.
    EXPECT_EQ(f.rest.targets().count(historyPath + "?product_ids=BTC-EUR"), 4);
    EXPECT_GE(f.clock->nowMs() - start, 10'000);
    EXPECT_EQ(f.rest.orders.size(), 2u);
}

// A replacement sends the cancel and only then the new order. The cancel result is read per order
// id, so success:false on o-1 fails the call even though the HTTP status is 200.
TEST(CoinbaseTrading, ACancelIsCheckedPerOrderAndAReplacementCancelsFirst) {
    TradingFixture f;
    f.rest.route(cancelPath, 200, Json{{"results", Json::array({Json{{"success", true}, {"order_id", "o-1"}}})}});
    f.rest.route(ordersPath, 200, Json{{"success", true}});
    await(f.connector->replaceOrderRequest(orderWithId("o-1"), f.limitSell("1", "2")));
    EXPECT_EQ(f.rest.targets(), (QStringList{cancelPath, ordersPath}));
    EXPECT_EQ(f.rest.requests()[0].body, R"({"order_ids":["o-1"]})");

    f.rest.clearReceived();
    f.rest.route(cancelPath, 200, Json{{"results", Json::array({Json{
        {"success", false}, {"failure_reason", "UNKNOWN_CANCEL_ORDER"}, {"order_id", "o-1"}}})}});
    EXPECT_EQ(failureOf(f.connector->replaceOrderRequest(orderWithId("o-1"), f.limitSell("1", "2"))),
              "UNKNOWN_CANCEL_ORDER");
    EXPECT_EQ(f.rest.targets(), QStringList{cancelPath}) << "nothing is placed after a refused cancel";
    f.rest.route(cancelPath, 500, QByteArray("{}"));
    // A 5xx on a plain cancel gives the fixed text.
    EXPECT_EQ(failureOf(f.connector->cancelOrder(orderWithId("o-1"))), "Failed to cancel the order");
}

// A replacement cancels, then places a new order whose lost answer is looked up by its own
// client_order_id. A cancel without a clear answer may have left the old order working: nothing
// more is sent, and the user is told to check.
TEST(CoinbaseTrading, AReplacementWhoseAnswerIsLostIsLookedUpAndALostCancelSendsNothing) {
    TradingFixture f;
    f.rest.route(cancelPath, 200, Json{{"results", Json::array({Json{{"success", true}, {"order_id", "o-0"}}})}});
    test::ScriptedReply unavailable;
    unavailable.status = 503;
    unavailable.body = "<html>Service Unavailable</html>";
    f.rest.afterNewOrder.push_back(unavailable);
    EXPECT_EQ(failureOnClock(f.connector->replaceOrderRequest(orderWithId("o-0"), f.limitSell("1", "2")), *f.clock),
              QString())
        << "the exchange has the new order, so the replacement was placed";
    EXPECT_EQ(f.rest.targets().mid(0, 2), (QStringList{cancelPath, ordersPath}));
    EXPECT_EQ(f.rest.targets().count(ordersPath), 1);
    // The kept order must carry the client id of the single post, so the lookup finds the order
    // placed by this request.
    const std::string clientId = Json::parse(f.rest.requests()[1].body.toStdString())["client_order_id"];
    ASSERT_EQ(f.rest.orders.size(), 1u);
    EXPECT_EQ(f.rest.orders[0]["client_order_id"], clientId);
    EXPECT_TRUE(f.rest.targets().contains(historyPath + "?product_ids=BTC-EUR"));

    f.rest.route(ordersPath, 503, QByteArray("<html>Service Unavailable</html>"));
    f.rest.clearReceived();
    EXPECT_EQ(failureOnClock(f.connector->replaceOrderRequest(orderWithId("o-1"), f.limitSell("1", "2")), *f.clock),
              "Order status unknown — check your open orders");
    EXPECT_EQ(f.rest.targets().count(ordersPath), 1);
    EXPECT_EQ(f.rest.targets().count(historyPath + "?product_ids=BTC-EUR"), 4);

    // A cancel with no clear answer stops the replacement before any post.
    for (const int status : {500, 503}) {
        f.rest.route(cancelPath, status, QByteArray("<html>Server Error</html>"));
        f.rest.clearReceived();
        EXPECT_EQ(failureOnClock(f.connector->replaceOrderRequest(orderWithId("o-1"), f.limitSell("1", "2")), *f.clock),
                  "Order status unknown — check your open orders");
        EXPECT_EQ(f.rest.targets(), QStringList{cancelPath}) << "no second order beside one that may still work";
    }
}

// A cached order with id 7 already sits in the trading context before the history is read.
TEST(CoinbaseTrading, TheOrderHistoryIsReadToTheEndAndKeptInTheTradingContext) {
    TradingFixture f;
    const Portfolio portfolio = *f.connector->portfolio();
    f.tradingContext.orders.upsert("Coinbase", portfolio, {test::order(f.instrument("BTC-EUR")->ticker(), OrderStatus::filled, 7)});
    // First page: o-1 on BTC-EUR and o-2 on DOGE-USD, which was not loaded. has_next true with
    // cursor k1 leads to the second request.
    f.rest.route(historyPath, 200, Json{{"orders", Json::array({historyOrder("o-1", "BTC-EUR", "OPEN"),
                                                                historyOrder("o-2", "DOGE-USD", "FILLED")})},
                                        {"has_next", true}, {"cursor", "k1"}});
    f.rest.route(historyPath + "?cursor=k1", 200,
                 Json{{"orders", Json::array({historyOrder("o-3", "ETH-USD", "FILLED")})}, {"has_next", false}});
    const std::vector<OrderPtr> orders = await(f.connector->fetchOrdersHistoric());
    EXPECT_EQ(f.rest.targets(), (QStringList{historyPath, historyPath + "?cursor=k1"}));
    QStringList ids;
    for (const OrderPtr& order : orders) ids << order->orderId();
    // Cached order first, then o-1 and o-3; o-2 is dropped because its product is not loaded.
    EXPECT_EQ(ids, (QStringList{"7", "o-1", "o-3"})) << "the cached order stays, the unknown product is left out";
    // origQuoteQty comes from market_market_ioc.quote_size.
    EXPECT_EQ(orders[1]->origQuoteQty(), BigFloat::num(100));

    // The fees of the history come first among the transactions, each in its quote currency.
    await(f.connector->setPortfolio(Portfolio{"Empty", "p-none", false, {}}));
    const std::vector<Transaction> transactions = await(f.connector->getTransactions());
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[0].amountCurrency, "EUR");
    EXPECT_EQ(transactions[1].amountCurrency, "USD");
    // total_fees 1.5 becomes an amount of -1.5.
    EXPECT_EQ(transactions[1].amount, BigFloat::parse("-1.5"));

    f.rest.route(historyPath, 503, QByteArray());
    EXPECT_EQ(test::failureOf(f.connector->fetchOrdersHistoric()), "Failed to list the orders");
}

// The withdrawal carries a BTC fee; the deposits have none, and one copy is pending.
TEST(CoinbaseTrading, TransfersFollowRelativePagesAndRefuseAnotherHost) {
    TradingFixture f;
    test::LocalHttpServer elsewhere;
    const Json withdrawal{{"status", "completed"}, {"created_at", "2024-05-01T08:00:00Z"},
                          {"amount", {{"amount", "0.2"}, {"currency", "BTC"}}},
                          {"fee", {{"amount", "0.001"}, {"currency", "BTC"}}}};
    Json deposit = withdrawal;
    deposit["amount"] = Json{{"amount", "0.5"}, {"currency", "BTC"}};
    deposit.erase("fee");
    Json pending = deposit;
    pending["status"] = "pending";
    const auto page = [](Json items, Json next) {
        return Json{{"data", items}, {"pagination", {{"next_uri", next}}}};
    };
    // next_uri may be relative, is followed on the same host, and ends the paging when empty or
    // null.
    f.rest.route("GET /v2/accounts/a-btc/deposits", 200,
                 page(Json::array({deposit, pending}), "/v2/accounts/a-btc/deposits?starting_after=d1"));
    f.rest.route("GET /v2/accounts/a-btc/deposits?starting_after=d1", 200, page(Json::array({deposit}), nullptr));
    f.rest.route("GET /v2/accounts/a-eur/deposits", 200, page(Json::array(), ""));
    // The next page of a-btc withdrawals points at a different local server.
    f.rest.route("GET /v2/accounts/a-btc/withdrawals", 200,
                 page(Json::array({withdrawal}), elsewhere.url("/v2/accounts/a-btc/withdrawals?page=2").toString().toStdString()));
    f.rest.route("GET /v2/accounts/a-eur/withdrawals", 200, page(Json::array(), nullptr));

    const QString refusal = test::failureOf(f.connector->getTransactions());
    EXPECT_TRUE(refusal.startsWith("Refused a page address outside Coinbase")) << refusal.toStdString();
    // The refusal comes before any request, so the other server records nothing.
    EXPECT_TRUE(elsewhere.received().isEmpty()) << "the token never goes to another host";

    // The same host, written out in full, is followed.
    f.rest.clearReceived();
    f.rest.route("GET /v2/accounts/a-btc/withdrawals", 200,
                 page(Json::array({withdrawal}), (f.rest.base() + "/v2/accounts/a-btc/withdrawals?page=2").toStdString()));
    f.rest.route("GET /v2/accounts/a-btc/withdrawals?page=2", 200, page(Json::array(), nullptr));
    const std::vector<Transaction> transactions = await(f.connector->getTransactions());
    // Deposits of every account are read first, then withdrawals, each account's pages in order.
    EXPECT_EQ(f.rest.targets(), (QStringList{"GET /v2/accounts/a-btc/deposits",
                                             "GET /v2/accounts/a-btc/deposits?starting_after=d1",
                                             "GET /v2/accounts/a-eur/deposits", "GET /v2/accounts/a-btc/withdrawals",
                                             "GET /v2/accounts/a-btc/withdrawals?page=2",
                                             "GET /v2/accounts/a-eur/withdrawals"}));
    const QByteArray today = f.clock->now().date().toString("yyyy-MM-dd").toUtf8();
    // CB-VERSION is today's date on the fake clock.
    EXPECT_EQ(findHttpHeader(f.rest.requests()[0].headers, "CB-VERSION"), today);
    // The deposit on page 1, the same deposit on page 2, the withdrawal and its fee: four. The
    // pending deposit is not counted.
    ASSERT_EQ(transactions.size(), 4u);
    EXPECT_EQ(transactions[0].type, TransactionType::deposit);
    EXPECT_EQ(transactions[0].amount, BigFloat::parse("0.5"));
    EXPECT_EQ(transactions[2].type, TransactionType::withdrawal);
    EXPECT_EQ(transactions[2].amount, BigFloat::parse("-0.2"));
    EXPECT_EQ(transactions[3].type, TransactionType::feeOrCommission);
    // The withdrawal's fee becomes its own negative feeOrCommission entry.
    EXPECT_EQ(transactions[3].amount, BigFloat::parse("-0.001"));

    f.rest.route("GET /v2/accounts/a-btc/deposits", 401, QByteArray("{}"));
    // A failed transfer page fails the whole list with the fixed text.
    EXPECT_EQ(test::failureOf(f.connector->getTransactions()), "Failed to list the transactions");
}

}  // namespace
}  // namespace zt
