/*
 * Tests the Alpaca connector against the fakes of AlpacaFixture: connecting and disconnecting with
 * its streams and periodic updater, listing and switching accounts, the failure texts of order and
 * position calls, orders whose answer is lost, parsing of positions and orders, paging of account
 * activities, and icons. Helpers build market and limit orders, turn a task's ServerException into
 * its text, and run a task while moving the fake clock over its pauses. Fake routes map "METHOD
 * path" to a status and body, and targets() lists the requests in that form.
 */
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

#include "AlpacaTestSupport.h"
#include "core/result/ServerException.h"
#include "services/brokers/alpaca/AlpacaPeriodicUpdater.h"

namespace zt {
namespace {

using test::AlpacaFixture;
using test::asset;
using test::await;
using test::pumpUntil;

// Returns the ServerException's text, or "no failure" if the task completes; any other exception
// propagates and fails the test.
QString failureOf(QCoro::Task<> task) {
    try {
        await(std::move(task));
    } catch (const ServerException& error) {
        return error.toString();
    }
    return QStringLiteral("no failure");
}

// The quantity is parsed from text so that fractional amounts such as "2.5" can be tried.
OrderRequestPtr marketBuy(const InstrumentPtr& instrument, const char* quantity) {
    OrderRequestFields fields;
    fields.instrument = instrument;
    fields.timeInForce = OrderTimeInForce::GTC;
    fields.baseQuantity = BigFloat::parse(quantity);
    return std::make_shared<OrderRequestMarket>(fields);
}

// An order carrying only its id, enough for calls that address an existing order by id.
OrderPtr orderWithId(const char* id) {
    OrderData data;
    data.orderId = id;
    return std::make_shared<const Order>(data);
}

TEST(AlpacaBrokerConnector, ConnectsWithTheBearerTokenAndListsPaperThenLive) {
    AlpacaFixture f;
    EXPECT_FALSE(f.connector->isConnected());
    f.connect();
    EXPECT_TRUE(f.connector->isConnected());
    EXPECT_EQ(f.oauth.calls, QStringList{"connect Alpaca direct"});
    EXPECT_EQ(f.connector->portfolio()->id, "PA3XK9QJ2R1T");
    EXPECT_TRUE(f.connector->periodicUpdater().running());
    // The first message on the stock stream is the authentication with the token the OAuth fake
    // handed out.
    EXPECT_EQ(f.stocks.received.value(0), test::authenticationText("alpaca-token-1"));

    const std::vector<Portfolio> portfolios = await(f.connector->getPortfolios());
    ASSERT_EQ(portfolios.size(), 2u);
    EXPECT_EQ(portfolios[0].name, "Paper (PA3XK9QJ2R1T)");
    EXPECT_EQ(portfolios[1].name, "Live account (911278345)");

    f.disconnect();
    EXPECT_FALSE(f.connector->isConnected());
    EXPECT_FALSE(f.connector->periodicUpdater().running());
    EXPECT_EQ(f.oauth.calls.last(), "disconnect");
    // Stream sockets close asynchronously, so the event loop is pumped until both fakes see no
    // open connection.
    EXPECT_TRUE(pumpUntil([&] { return f.stocks.openConnections() == 0 && f.crypto.openConnections() == 0; }));
    // The chosen account survives the disconnection.
    EXPECT_EQ(f.connector->portfolio()->id, "PA3XK9QJ2R1T");
}

TEST(AlpacaBrokerConnector, AFailedConnectClosesWhatItOpened) {
    AlpacaFixture f;
    // The account request fails after the stock stream has opened, so the test can check that the
    // connector closes it again.
    f.rest.route("GET /paper/v2/account", 403, QByteArray(R"({"message":"forbidden"})"));
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await f.connector->connect(); }()),
              "Unable to connect:Failed to get account");
    EXPECT_FALSE(f.connector->isConnected());
    EXPECT_FALSE(f.connector->periodicUpdater().running());
    EXPECT_EQ(f.stocks.connections, 1);
    EXPECT_TRUE(pumpUntil([&] { return f.stocks.openConnections() == 0 && f.crypto.openConnections() == 0; }));

    AlpacaFixture g;
    g.oauth.connectError = QStringLiteral("Timeout reached while waiting for OAuth code");
    EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await g.connector->connect(); }()),
              "Unable to connect:Timeout reached while waiting for OAuth code");
    // The OAuth failure comes before any stream is opened.
    EXPECT_EQ(g.stocks.connections, 0);

    // Without the OAuth 2 front the connector cannot connect.
    AlpacaBrokerConnector bare;
    // A connector built without the fixture's OAuth front reports failure through its result
    // rather than throwing.
    EXPECT_FALSE(await(bare.connect()));
}

TEST(AlpacaBrokerConnector, ChoosingTheLiveAccountReopensTheStreamsAndMovesOrders) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity")}));
    const std::vector<Portfolio> portfolios = await(f.connector->getPortfolios());

    // Setting the account already chosen opens no new stream, so connections stays at 1.
    await(f.connector->setPortfolio(portfolios[0]));  // already the paper account: nothing
    EXPECT_EQ(f.stocks.connections, 1);
    await(f.connector->setPortfolio(portfolios[1]));
    EXPECT_EQ(f.connector->portfolio()->id, "911278345");
    // Switching opens one new connection on each of the stock and crypto streams.
    EXPECT_EQ(f.stocks.connections, 2);
    EXPECT_EQ(f.crypto.connections, 2);
    EXPECT_TRUE(pumpUntil([&] { return f.streaming(); }));
    EXPECT_EQ(f.notices, QStringList{}) << "the old session was closed before the new one authenticated";

    // Orders of the live account go under the /live/ prefix instead of /paper/.
    f.rest.route("POST /live/v2/orders", 200, QByteArray(R"({"id":"o-1","status":"accepted"})"));
    f.rest.clearReceived();
    await(f.connector->executeOrderRequest(marketBuy(f.instrument("AAPL"), "3")));
    ASSERT_EQ(f.rest.targets(), QStringList{"POST /live/v2/orders"});
    Json sent = Json::parse(f.rest.received().last().body.toStdString());
    // The connector generates a 32-character client_order_id per order; it is erased before
    // comparing because its value varies.
    EXPECT_EQ(sent["client_order_id"].get<std::string>().size(), 32u);
    sent.erase("client_order_id");
    // The quantity is sent as the number 3, not as a string.
    EXPECT_EQ(sent.dump(), R"({"side":"buy","type":"market","time_in_force":"gtc","symbol":"AAPL","qty":3})");
}

TEST(AlpacaBrokerConnector, TradingCallsSucceedOnlyOnTheirStatus) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity"), asset("BTC/USD", "crypto")}));
    const InstrumentPtr aapl = f.instrument("AAPL");

    // The message field of the broker's error body is appended to the failure text.
    f.rest.route("POST /paper/v2/orders", 403, QByteArray(R"({"code":40310000,"message":"insufficient buying power"})"));
    EXPECT_EQ(failureOf(f.connector->executeOrderRequest(marketBuy(aapl, "3"))),
              "Failed to create the order: insufficient buying power");
    // The same 403 route is still in place, yet the failure for 2.5 shares does not carry the
    // broker's message, so the fractional quantity of this asset is refused on its own.
    EXPECT_EQ(failureOf(f.connector->executeOrderRequest(marketBuy(aapl, "2.5"))),
              "This asset is not fractionable, you must used a fixed quantity of shares");

    f.rest.route("PATCH /paper/v2/orders/o-7", 422, QByteArray(R"({"message":"qty must be > 0"})"));
    EXPECT_EQ(failureOf(f.connector->replaceOrderRequest(orderWithId("o-7"), marketBuy(aapl, "1"))),
              "Failed to update the order: qty must be > 0");

    // 204 counts as success; a refused delete gives a fixed text without the broker's message,
    // unlike create and update.
    f.rest.route("DELETE /paper/v2/orders/o-7", 204, QByteArray());
    EXPECT_EQ(failureOf(f.connector->cancelOrder(orderWithId("o-7"))), "no failure");
    f.rest.route("DELETE /paper/v2/orders/o-8", 422, QByteArray(R"({"message":"order is not cancelable"})"));
    EXPECT_EQ(failureOf(f.connector->cancelOrder(orderWithId("o-8"))), "Failed to delete the order");

    // A close answers the closing order with 200; the crypto symbol goes without its slash.
    f.rest.route("DELETE /paper/v2/positions/BTCUSD", 200, QByteArray(R"({"id":"close-1","status":"accepted"})"));
    auto position = std::make_shared<Position>();
    position->ticker = f.instrument("BTC/USD")->ticker();
    EXPECT_EQ(failureOf(f.connector->closePosition(position)), "no failure");
    position->ticker = aapl->ticker();
    // No route answers the AAPL close, so it fails with the fixed text.
    EXPECT_EQ(failureOf(f.connector->closePosition(position)), "Failed to close the position");
}

// Runs the task to its end, moving the fake clock over each pause it waits in.
void runOnClock(QCoro::Task<> task, test::FakeClock& clock) {
    auto outcome = test::startTask(std::move(task));
    ASSERT_TRUE(pumpUntil([&] {
        // The clock is advanced only while the task is unfinished and waiting in a sleep, so retry
        // pauses pass at once without real waiting.
        if (!outcome->done && clock.hasPendingSleep()) clock.advanceToNextSleep();
        return outcome->done;
    }));
    // Rethrows the task's exception, if any, to the caller.
    outcome->get();
}

TEST(AlpacaBrokerConnector, AnOrderWhoseAnswerIsLostIsLookedUpByItsClientIdAndNeverSentAgain) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity")}));
    test::ScriptedReply cut;
    cut.kind = test::ScriptedReply::Kind::drop;
    test::ScriptedReply unavailable;
    unavailable.status = 503;
    unavailable.body = R"({"message":"service unavailable"})";
    // The fake stores the order and then answers with the scripted loss, first a dropped
    // connection and then a 503, so the order exists at the broker though the connector never saw
    // its answer.
    for (const test::ScriptedReply& loss : {cut, unavailable}) {
        f.rest.afterNewOrder.push_back(loss);
        f.rest.clearReceived();
        EXPECT_NO_THROW(runOnClock(f.connector->executeOrderRequest(marketBuy(f.instrument("AAPL"), "3")), *f.clock))
            << "the broker has the order, so it was placed";
        const QStringList targets = f.rest.targets();
        EXPECT_EQ(targets.count(QStringLiteral("POST /paper/v2/orders")), 1);
        // Reads the client_order_id the POST carried, which the lookup request must use.
        const std::string clientId =
            Json::parse(f.rest.received()[f.rest.received().size() - targets.size()].body.toStdString())["client_order_id"];
        EXPECT_TRUE(targets.contains(QStringLiteral("GET /paper/v2/orders:by_client_order_id?client_order_id=") +
                                     QString::fromStdString(clientId)))
            << targets.join(", ").toStdString();
    }
    // Two orders, one per loop pass: neither lost answer led to a second POST.
    EXPECT_EQ(f.rest.orders.size(), 2u) << "one order per request";

    // The broker never got it: after four looks over ten seconds its status is unknown.
    f.rest.route("POST /paper/v2/orders", 504, QByteArray("<html>Gateway Timeout</html>"));
    f.rest.clearReceived();
    const qint64 start = f.clock->nowMs();
    try {
        runOnClock(f.connector->executeOrderRequest(marketBuy(f.instrument("AAPL"), "3")), *f.clock);
        ADD_FAILURE() << "an order of unknown status";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.toString(), "Order status unknown — check your open orders");
    }
    EXPECT_EQ(f.rest.targets().count(QStringLiteral("POST /paper/v2/orders")), 1);
    // Four lookups and at least 10,000 ms on the fake clock show the retries are spaced by pauses
    // before giving up.
    EXPECT_EQ(f.rest.targets().filter(QStringLiteral(":by_client_order_id")).size(), 4);
    EXPECT_GE(f.clock->nowMs() - start, 10'000);
    EXPECT_EQ(f.rest.orders.size(), 2u);
}

OrderRequestPtr limitBuy(const InstrumentPtr& instrument, const char* quantity, const char* price) {
    OrderRequestFields fields;
    fields.instrument = instrument;
    fields.timeInForce = OrderTimeInForce::GTC;
    fields.baseQuantity = BigFloat::parse(quantity);
    return std::make_shared<OrderRequestLimit>(fields, BigFloat::parse(price));
}

// A replacement is a new order at the broker: its lost answer is looked up by the replacement's
// own client_order_id, and the PATCH is never sent again.
TEST(AlpacaBrokerConnector, AReplacementWhoseAnswerIsLostIsLookedUpByItsClientIdAndNeverSentAgain) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity")}));
    const InstrumentPtr aapl = f.instrument("AAPL");
    await(f.connector->executeOrderRequest(limitBuy(aapl, "3", "180")));
    ASSERT_EQ(f.rest.orders.size(), 1u);
    test::ScriptedReply cut;
    cut.kind = test::ScriptedReply::Kind::drop;
    test::ScriptedReply unavailable;
    unavailable.status = 503;
    unavailable.body = R"({"message":"service unavailable"})";
    const std::vector<std::pair<const char*, test::ScriptedReply>> losses{{"o-1", cut}, {"o-2", unavailable}};
    for (const auto& [working, loss] : losses) {
        f.rest.afterNewOrder.push_back(loss);
        f.rest.clearReceived();
        // The PATCH is sent once and the lost answer is again resolved by looking up the client
        // id.
        EXPECT_NO_THROW(runOnClock(f.connector->replaceOrderRequest(orderWithId(working), limitBuy(aapl, "3", "181")),
                                   *f.clock))
            << "the broker has the replacement, so it was placed";
        const QStringList targets = f.rest.targets();
        const QString patch = QStringLiteral("PATCH /paper/v2/orders/") + QLatin1String(working);
        ASSERT_EQ(targets.count(patch), 1) << targets.join(", ").toStdString();
        const Json sent = Json::parse(f.rest.received()[f.rest.received().size() - targets.size()].body.toStdString());
        const std::string clientId = sent["client_order_id"];
        EXPECT_EQ(clientId.size(), 32u);
        // The fake stores the replacement under its own client id with "replaces" naming the
        // PATCHed order, so it counts as a new order.
        EXPECT_EQ(f.rest.orders.at(QString::fromStdString(clientId))["replaces"], working);
        EXPECT_TRUE(targets.contains(QStringLiteral("GET /paper/v2/orders:by_client_order_id?client_order_id=") +
                                     QString::fromStdString(clientId)))
            << targets.join(", ").toStdString();
    }
    // The first order plus one replacement per loop pass.
    EXPECT_EQ(f.rest.orders.size(), 3u) << "one replacement per request";

    // The broker never got it: after four looks over ten seconds its status is unknown.
    f.rest.route("PATCH /paper/v2/orders/o-3", 504, QByteArray("<html>Gateway Timeout</html>"));
    f.rest.clearReceived();
    const qint64 start = f.clock->nowMs();
    try {
        runOnClock(f.connector->replaceOrderRequest(orderWithId("o-3"), limitBuy(aapl, "3", "182")), *f.clock);
        ADD_FAILURE() << "a replacement of unknown status";
    } catch (const ServerException& error) {
        EXPECT_EQ(error.toString(), "Order status unknown — check your open orders");
    }
    EXPECT_EQ(f.rest.targets().count(QStringLiteral("PATCH /paper/v2/orders/o-3")), 1);
    EXPECT_EQ(f.rest.targets().filter(QStringLiteral(":by_client_order_id")).size(), 4);
    EXPECT_GE(f.clock->nowMs() - start, 10'000);
    EXPECT_EQ(f.rest.orders.size(), 3u);
}

TEST(AlpacaBrokerConnector, PositionsAndOrdersMatchTheirInstruments) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity"), asset("BTC/USD", "crypto")}));
    // BTCUSD maps back to the BTC/USD instrument, AAPL has neither qty_available nor
    // current_price, and UNKNOWN matches no loaded instrument, so only two positions come back.
    f.rest.route("GET /paper/v2/positions?status=all", 200, QByteArray(R"([
        {"symbol":"BTCUSD","side":"long","qty":"0.5","qty_available":"0.5","avg_entry_price":"60000","current_price":"61000.5"},
        {"symbol":"AAPL","side":"short","qty":"-3","avg_entry_price":"190"},
        {"symbol":"UNKNOWN","side":"long","qty":"1","qty_available":"1"}])"));
    const std::vector<PositionPtr> positions = await(f.connector->fetchPositions());
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0]->ticker.symbol, "BTC/USD");
    EXPECT_EQ(positions[0]->side, PositionSide::long_);
    EXPECT_EQ(positions[0]->qty, BigFloat::parse("0.5"));
    EXPECT_EQ(positions[0]->currentPrice, BigFloat::parse("61000.5"));
    EXPECT_EQ(positions[1]->side, PositionSide::short_);
    // The position quantity comes from qty_available, not qty, and defaults to zero when it is
    // absent.
    EXPECT_EQ(positions[1]->qty, BigFloat::zero()) << "no qty_available";
    EXPECT_EQ(positions[1]->currentPrice, BigFloat::zero());
    EXPECT_EQ(positions[0]->id.size(), 36);
    // A 36-character UUID whose character 14 is the version digit; '1' marks a time-based UUID.
    EXPECT_EQ(positions[0]->id[14], QLatin1Char('1')) << "a time-based id";
    EXPECT_NE(positions[0]->id, positions[1]->id);

    // Orders are kept in the trading context with those of earlier runs.
    OrderData earlier;
    earlier.ticker = f.instrument("AAPL")->ticker();
    earlier.orderId = "stored-1";
    // A stored order for this broker and account, so the fetch must return it together with the
    // fetched ones.
    f.tradingContext.orders.upsert("Alpaca", *f.connector->portfolio(), {std::make_shared<const Order>(earlier)});
    f.rest.route("GET /paper/v2/orders?status=all", 200, QByteArray(R"([
        {"id":"o-1","symbol":"AAPL","qty":"2","filled_qty":"0","status":"new","type":"limit","side":"buy","limit_price":"150"},
        {"id":"o-2","symbol":"GONE","qty":"2","status":"filled","type":"market","side":"buy"}])"));
    const std::vector<OrderPtr> orders = await(f.connector->fetchOrdersHistoric());
    QStringList ids;
    for (const OrderPtr& order : orders) ids << order->orderId();
    // The stored order comes first, and o-2 is dropped because GONE matches no loaded instrument.
    EXPECT_EQ(ids, (QStringList{"stored-1", "o-1"}));

    f.rest.route("GET /paper/v2/positions?status=all", 500, QByteArray("{}"));
    // A 500 status and, below, a body that is not JSON each raise a ServerException.
    EXPECT_THROW(await(f.connector->fetchPositions()), ServerException);
    f.rest.route("GET /paper/v2/orders?status=all", 200, QByteArray("<html>"));
    EXPECT_THROW(await(f.connector->fetchOrdersHistoric()), ServerException);
}

TEST(AlpacaBrokerConnector, ActivitiesArePagedUntilAnEmptyPageOrARepeatedToken) {
    // Activities are fetched newest first, 100 per page; each further page passes the id of the
    // previous page's last activity as page_token.
    const QString path = "GET /paper/v2/account/activities?category=non_trade_activity&direction=desc&page_size=100";
    const QByteArray page1 = R"([{"id":"a1","activity_type":"CSD","status":"executed","description":"d","net_amount":"10","date":"2024-05-01"},
                                 {"id":"a2","activity_type":"CSW","status":"executed","description":"w","net_amount":"-5","date":"2024-04-01"}])";
    const QByteArray page2 = R"([{"id":"a3","activity_type":"DIV","status":"executed","description":"x","symbol":"AAPL","net_amount":"1","date":"2024-03-01"}])";
    {
        AlpacaFixture f;
        f.connect();
        f.rest.route(path, 200, page1);
        f.rest.route(path + "&page_token=a2", 200, page2);
        // The empty third page ends paging, giving three transactions over three requests.
        f.rest.route(path + "&page_token=a3", 200, QByteArray("[]"));
        f.rest.clearReceived();
        const std::vector<Transaction> transactions = await(f.connector->getTransactions());
        EXPECT_EQ(transactions.size(), 3u);
        EXPECT_EQ(f.rest.targets(), (QStringList{path, path + "&page_token=a2", path + "&page_token=a3"}));
    }
    {
        // A broker that keeps answering the same page: the repeated token ends the loop.
        AlpacaFixture f;
        f.connect();
        f.rest.route(path, 200, page2);
        // The repeated page's entry is counted again, giving 2, but its last id equals the token
        // just sent, so no third request is made.
        f.rest.route(path + "&page_token=a3", 200, page2);
        f.rest.clearReceived();
        EXPECT_EQ(await(f.connector->getTransactions()).size(), 2u);
        EXPECT_EQ(f.rest.targets().size(), 2);

        // A refused first page fails with a fixed text.
        f.rest.route(path, 401, QByteArray("{}"));
        EXPECT_EQ(failureOf([&]() -> QCoro::Task<> { co_await f.connector->getTransactions(); }()),
                  "Failed to the list of orders");
    }
}

TEST(AlpacaBrokerConnector, IconsAndSupport) {
    AlpacaBrokerConnector connector;
    EXPECT_EQ(connector.getBrokerId(), "Alpaca");
    EXPECT_TRUE(connector.support().supportPositions);
    // Icons are drawn at the asked size.
    EXPECT_EQ(connector.getBrokerIcon(16).width(), 16);
    // The first size asked is not kept: a larger ask gets a larger picture.
    EXPECT_EQ(connector.getBrokerIcon(32).width(), 32);
    // A symbol icon is found for an Alpaca ticker of AAPL.
    EXPECT_TRUE(connector.getSymbolIcon(test::tickerOf("Alpaca", "AAPL")).has_value());
}

}  // namespace
}  // namespace zt
