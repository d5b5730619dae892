/*
 * Runs one session end to end through the broker connector and the fake REST and stream servers,
 * using the same fixture, clock and pump helpers as the unit tests. Each step waits with pumpUntil
 * for the effect of the one before it, so the subscription message, the quote, the order request
 * and the reconnection are checked in the order a user would meet them.
 */
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

#include "AlpacaTestSupport.h"
#include "core/result/ServerException.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::AlpacaFixture;
using test::asset;
using test::await;
using test::pumpUntil;

// A new user's session: connect, watch and chart a stock, get a quote from the stream, buy,
// lose the stream and get it back with the same subscriptions.
TEST(AlpacaScenario, ConnectQuoteOrderLoseTheStreamAndGetItBack) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity", {{"fractionable", true}})}));
    const InstrumentPtr aapl = f.instrument("AAPL");
    int quotes = 0;
    auto watch = f.connector->subscribeToTickerStatsUpdates(aapl, [&](const auto&) { ++quotes; });
    auto chart = f.connector->subscribeToCandlesticksUpdates({aapl, InstrumentTimeframe::h1}, [](const auto&) {});
    // Both subscriptions for the stock go out together as one message listing quotes and bars.
    const QString subscription = R"({"action":"subscribe","quotes":["AAPL"],"bars":["AAPL"]})";
    ASSERT_TRUE(pumpUntil([&] { return f.stocks.received.contains(subscription); }));

    f.stocks.send(R"([{"T":"q","S":"AAPL","ap":190.5,"bp":190.25,"t":"2024-05-10T14:00:00Z"}])");
    ASSERT_TRUE(pumpUntil([&] { return quotes >= 1 && aapl->stats.ask == 190.5; }));

    f.rest.route("POST /paper/v2/orders", 200, QByteArray(R"({"id":"o-1","status":"accepted","symbol":"AAPL"})"));
    f.rest.clearReceived();
    OrderRequestFields fields;
    fields.instrument = aapl;
    fields.timeInForce = OrderTimeInForce::DAY;
    // The asset is fractionable, so 1.5 shares are accepted and sent as they are.
    fields.baseQuantity = BigFloat::parse("1.5");
    await(f.connector->executeOrderRequest(std::make_shared<OrderRequestMarket>(fields)));
    EXPECT_EQ(f.rest.targets().count("POST /paper/v2/orders"), 1);
    const Json sent = Json::parse(f.rest.received().last().body.toStdString());
    EXPECT_EQ(sent.at("qty"), 1.5);
    EXPECT_EQ(sent.at("time_in_force"), "day");

    // The server drops the stream: it is opened again after a second, signs in and subscribes.
    f.stocks.received.clear();
    f.stocks.closeNewest();
    ASSERT_TRUE(pumpUntil([&] { return f.connector->stocksStreamState() == AlpacaDataStreamState::connecting; }));
    // Reconnection waits for a requested one-second delay on the fake clock, which advancing the
    // clock then releases.
    ASSERT_TRUE(pumpUntil([&] { return f.clock->requestedDelays().back() == 1000; }));
    f.clock->advance(1000ms);
    ASSERT_TRUE(pumpUntil([&] { return f.stocks.received.contains(subscription); }));
    // Authentication is sent before anything else on the new stream, and the subscriptions follow
    // it.
    EXPECT_EQ(f.stocks.received.first(), test::authenticationText("alpaca-token-1"));
    f.stocks.send(R"([{"T":"q","S":"AAPL","ap":191,"bp":190.75}])");
    ASSERT_TRUE(pumpUntil([&] { return aapl->stats.ask == 191.0; }));
    // The outage and recovery must raise no notice for the user.
    EXPECT_TRUE(f.notices.isEmpty()) << f.notices.join('|').toStdString();
}

}  // namespace
}  // namespace zt
