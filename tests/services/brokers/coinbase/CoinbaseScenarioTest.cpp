/*
 * Runs one end-to-end session of the Coinbase connector on the application's OAuth 2 manager and
 * not on the test double. RelayedCoinbase signs a user in to a backend, stores a Coinbase access
 * token in that user's remote token table, and builds a BrokersOAuth2Manager whose REST calls go
 * through a relay function. Members are built in declaration order: backend, vault, relay and
 * clock before the manager, the port over the manager, and the fixture over the port and clock.
 * The scenario then connects, streams a ticker, has an order refused and then placed, and survives
 * a dropped stream.
 */
#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "CoinbaseTestSupport.h"
#include "services/backend/BackendStandIn.h"
#include "services/brokers/RelayFunctionsStandIn.h"
#include "services/brokers/auth_oauth2/BrokersOAuth2Manager.h"
#include "services/brokers/auth_oauth2/OAuth2ManagerPort.h"
#include "services/brokers/auth_oauth2/base/TokenStorage.h"
#include "services/local_vault/LocalVaultService.h"

#include <algorithm>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::CoinbaseFixture;
using test::product;
using test::pumpUntil;

// The one price text fills price, best bid and best ask, so the close the connector records can be
// checked against it.
QByteArray tickerFrame(const char* price) {
    return QStringLiteral(R"({"channel":"ticker","events":[{"type":"update","tickers":[{"product_id":"BTC-EUR",)"
                          R"("price":"%1","volume_24_h":"10","price_percent_chg_24_h":"1","best_bid":"%1",)"
                          R"("best_ask":"%1"}]}]})")
        .arg(QLatin1String(price))
        .toUtf8();
}

// The connector on the application's OAuth 2 manager: the signed-in user's stored token read
// from the backend's token table, and every REST call sent through the backend's relay function.
struct RelayedCoinbase {
    test::TempSupportFolder support;
    test::BackendStandIn backendStandIn;
    SupabaseClient backend{backendStandIn.settings(), std::make_shared<MemorySecureStore>()};
    LocalVaultService vault{std::make_shared<MemorySecureStore>()};
    std::shared_ptr<test::RelayFunctionsStandIn> relay = std::make_shared<test::RelayFunctionsStandIn>();
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    // makeManager reads backend, vault, relay and clock, which are declared above it and so
    // already built.
    std::unique_ptr<BrokersOAuth2Manager> manager = makeManager();
    OAuth2ManagerPort port{*manager};
    CoinbaseFixture f{&port, clock};

    std::optional<QString> userId() {
        const auto& session = backend.auth().currentSession();
        return session ? std::optional<QString>(session->user.id()) : std::nullopt;
    }

    std::unique_ptr<BrokersOAuth2Manager> makeManager() {
        BrokersOAuth2Connector::Dependencies connector;
        connector.functions = relay;
        connector.rows = &backend.rows();
        // The user id is read at each call, so the manager follows whoever is signed in when it
        // asks.
        connector.currentUserId = [this] { return userId(); };
        connector.clock = clock;
        // Opening a browser always fails, so the connector can only use the stored token.
        connector.urlOpener = [](const QUrl&) { return false; };
        connector.httpOptions.clock = clock;
        connector.allowLoopbackHttp = true;
        return std::make_unique<BrokersOAuth2Manager>(BrokersOAuth2Manager::Dependencies{vault, std::move(connector)});
    }

    // The stored token equals the REST server's expected token, so relayed calls pass its check;
    // it is written under the connector's own storage key so the manager finds it.
    RelayedCoinbase() {
        test::run(backend.auth().signInWithPassword(test::BackendStandIn::email, test::BackendStandIn::password));
        TokenStorage tokens(std::make_shared<TokenRemoteStorage>(
                                TokenRemoteStorage::Dependencies{backend.rows(), [this] { return userId(); }, clock},
                                QLatin1String(BrokersOAuth2Connector::storageKey)),
                            QLatin1String(BrokersOAuth2Connector::storageKey));
        test::run(tokens.addToken(QStringLiteral("Coinbase"),
                                  AccessTokenResponse(Json{{"access_token", f.rest.token.toStdString()},
                                                           {"token_type", "Bearer"}})));
    }
};

// A new user's session, the REST calls going through the relay: connect, watch a product, get
// its ticker from the stream, sell, lose the stream and get it back with the same subscriptions.
TEST(CoinbaseScenario, ConnectQuoteOrderLoseTheStreamAndGetItBack) {
    RelayedCoinbase session;
    CoinbaseFixture& f = session.f;
    f.connect();
    // The double's call list stays empty, showing the connector used the manager it was given.
    EXPECT_TRUE(f.oauth.calls.isEmpty()) << "the application's OAuth 2 manager, not the double";
    EXPECT_TRUE(session.relay->names.contains(QString::fromLatin1(CorsProxyHttpClient::functionName)));
    f.loadProducts(Json::array({product("BTC-EUR")}));
    const InstrumentPtr btc = f.instrument("BTC-EUR");
    auto watch = f.connector->subscribeToTickerStatsUpdates(btc, [](const auto&) {});
    const QString subscription = R"({"type":"subscribe","product_ids":["BTC-EUR"],"channel":"ticker"})";
    ASSERT_TRUE(pumpUntil([&] { return f.stream.received.contains(subscription); }));

    f.stream.send(tickerFrame("61000.5"));
    ASSERT_TRUE(pumpUntil([&] { return btc->stats.current.close == 61000.5; }));

    // An order: refused with the exchange's own words through the relay, then placed.
    OrderRequestFields fields;
    fields.instrument = btc;
    fields.side = OrderSide::sell;
    fields.timeInForce = OrderTimeInForce::GTC;
    fields.baseQuantity = BigFloat::parse("0.01");
    const auto sell = [&] { return std::make_shared<OrderRequestLimit>(fields, BigFloat::parse("62000")); };
    f.rest.route("POST /api/v3/brokerage/orders", 400,
                 Json{{"error", "INVALID_ARGUMENT"}, {"error_details", "limit price too high"}});
    // A 400 reply's error_details text becomes the failure message the caller sees.
    EXPECT_EQ(test::failureOf(f.connector->executeOrderRequest(sell())), "limit price too high");
    f.rest.route("POST /api/v3/brokerage/orders", 200,
                 Json{{"success", true}, {"success_response", {{"order_id", "o-9"}}}});
    f.rest.clearReceived();
    await(f.connector->executeOrderRequest(sell()));
    EXPECT_EQ(f.rest.targets().count("POST /api/v3/brokerage/orders"), 1);
    // The relayed request still carries the stored token as its bearer.
    EXPECT_EQ(findHttpHeader(f.rest.requests().last().headers, "Authorization"), "Bearer T");

    // The exchange drops the stream: it reconnects after a second and subscribes in full.
    const auto reconnects = [&] {
        const auto& delays = f.clock->requestedDelays();
        return std::count(delays.begin(), delays.end(), 1000);
    };
    const auto before = reconnects();
    f.stream.received.clear();
    // Closing the newest socket is seen by the connector as the exchange dropping the stream.
    f.stream.closeNewest();
    ASSERT_TRUE(pumpUntil([&] { return reconnects() > before; }));
    // Passing the one-second delay lets the connector reconnect and send its subscription again.
    f.clock->advance(1000ms);
    ASSERT_TRUE(pumpUntil([&] { return f.stream.received.contains(subscription); }));
    EXPECT_EQ(f.stream.connections, 2);
    f.stream.send(tickerFrame("61100"));
    ASSERT_TRUE(pumpUntil([&] { return btc->stats.current.close == 61100.0; }));

    // Every call the exchange saw came through the relay.
    EXPECT_TRUE(pumpUntil([&] { return session.relay->names.size() == f.rest.server.received().size(); }));
    EXPECT_EQ(session.relay->names.count(QString::fromLatin1(CorsProxyHttpClient::functionName)), session.relay->names.size());
    // Signing off ends the poller's requests before the relay goes.
    f.disconnect();
}

}  // namespace
}  // namespace zt
