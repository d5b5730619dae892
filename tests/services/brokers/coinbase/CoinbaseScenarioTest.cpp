#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "CoinbaseTestSupport.h"

#include <algorithm>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::CoinbaseFixture;
using test::product;
using test::pumpUntil;

QByteArray tickerFrame(const char* price) {
    return QStringLiteral(R"({"channel":"ticker","events":[{"type":"update","tickers":[{"product_id":"BTC-EUR",)"
                          R"("price":"%1","volume_24_h":"10","price_percent_chg_24_h":"1","best_bid":"%1",)"
                          R"("best_ask":"%1"}]}]})")
        .arg(QLatin1String(price))
        .toUtf8();
}

// A new user's session, the REST calls going through the relay: connect, watch a product, get
// its ticker from the stream, sell, lose the stream and get it back with the same subscriptions.
TEST(CoinbaseScenario, ConnectQuoteOrderLoseTheStreamAndGetItBack) {
    CoinbaseFixture f;
    f.connect();
    EXPECT_EQ(f.oauth.calls, QStringList{"connect Coinbase relay"});
    f.loadProducts(Json::array({product("BTC-EUR")}));
    const InstrumentPtr btc = f.instrument("BTC-EUR");
    auto watch = f.connector->subscribeToTickerStatsUpdates(btc, [](const auto&) {});
    const QString subscription = R"({"type":"subscribe","product_ids":["BTC-EUR"],"channel":"ticker"})";
    ASSERT_TRUE(pumpUntil([&] { return f.stream.received.contains(subscription); }));

    f.stream.send(tickerFrame("61000.5"));
    ASSERT_TRUE(pumpUntil([&] { return btc->stats.current.close == 61000.5; }));

    f.rest.route("POST /api/v3/brokerage/orders", 200,
                 Json{{"success", true}, {"success_response", {{"order_id", "o-9"}}}});
    f.rest.clearReceived();
    OrderRequestFields fields;
    fields.instrument = btc;
    fields.side = OrderSide::sell;
    fields.timeInForce = OrderTimeInForce::GTC;
    fields.baseQuantity = BigFloat::parse("0.01");
    await(f.connector->executeOrderRequest(std::make_shared<OrderRequestLimit>(fields, BigFloat::parse("62000"))));
    EXPECT_EQ(f.rest.targets().count("POST /api/v3/brokerage/orders"), 1);

    // The exchange drops the stream: it reconnects after a second and subscribes in full.
    const auto reconnects = [&] {
        const auto& delays = f.clock->requestedDelays();
        return std::count(delays.begin(), delays.end(), 1000);
    };
    const auto before = reconnects();
    f.stream.received.clear();
    f.stream.closeNewest();
    ASSERT_TRUE(pumpUntil([&] { return reconnects() > before; }));
    f.clock->advance(1000ms);
    ASSERT_TRUE(pumpUntil([&] { return f.stream.received.contains(subscription); }));
    EXPECT_EQ(f.stream.connections, 2);
    f.stream.send(tickerFrame("61100"));
    ASSERT_TRUE(pumpUntil([&] { return btc->stats.current.close == 61100.0; }));
}

}  // namespace
}  // namespace zt
