#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "CoinbaseTestSupport.h"

#include <algorithm>

namespace zt {
namespace {

using test::await;
using test::CoinbaseFixture;
using test::failureOf;
using test::product;
using test::pumpUntil;

TEST(CoinbaseConnector, ConnectsThroughTheRelaySelectsTheDefaultPortfolioAndReadsItsBalances) {
    CoinbaseFixture f;
    // support() is read before connecting, so the timeframes and the lack of positions do not
    // depend on any reply.
    EXPECT_EQ(f.connector->support().timeframes,
              (std::vector<InstrumentTimeframe>{InstrumentTimeframe::m1, InstrumentTimeframe::m5, InstrumentTimeframe::m15,
                                                InstrumentTimeframe::m30, InstrumentTimeframe::h1, InstrumentTimeframe::h2,
                                                InstrumentTimeframe::h6, InstrumentTimeframe::d1}));
    EXPECT_FALSE(f.connector->support().supportPositions);
    // Connecting makes exactly two REST requests, portfolios then accounts, as the targets check
    // below shows.
    f.connect();
    EXPECT_TRUE(f.connector->isConnected());
    EXPECT_EQ(f.oauth.calls, QStringList{"connect Coinbase relay"});
    EXPECT_TRUE(f.connector->periodicUpdater().running());
    // Every request carried the bearer token (the stand-in refuses any other).
    EXPECT_EQ(f.rest.targets(), (QStringList{test::portfoliosPath, test::accountsPath}));

    const std::optional<Portfolio> selected = await(f.connector->getPortfolio());
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->id, "p-default");
    EXPECT_EQ(selected->name, "Default");
    ASSERT_EQ(selected->balances.size(), 2u);
    EXPECT_EQ(selected->balances[0], (Balance{"BTC", 0.5, 0.1, "a-btc"}));
    EXPECT_EQ(selected->balances[1], (Balance{"EUR", 1200.5, 0, "a-eur"}));

    // The deleted portfolio is left out; the others keep the reply's order.
    const std::vector<Portfolio> listed = await(f.connector->getPortfolios());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "p-trading");
    // The other listed portfolio carries no balances in this fixture's replies.
    EXPECT_TRUE(listed[0].balances.empty());

    f.disconnect();
    EXPECT_FALSE(f.connector->isConnected());
    EXPECT_FALSE(f.connector->periodicUpdater().running());
    EXPECT_EQ(f.oauth.calls.last(), "disconnect");
    EXPECT_TRUE(pumpUntil([&] { return f.stream.openConnections() == 0; }));
    // The selected portfolio is still kept after disconnecting.
    EXPECT_EQ(f.connector->portfolio()->id, "p-default");
}

// The expected texts show that "Unable to connect:" is put in front of the relay's failure text,
// even when that text already begins with it.
TEST(CoinbaseConnector, ConnectFailuresBeginWithUnableToConnect) {
    struct Case {
        const char* name;
        std::optional<Json> reply;
        QString expected;
    };
    const std::vector<Case> cases{
        {"no token response", std::nullopt, "Unable to connect:Unable to connect - no token response."},
        {"provider error", Json{{"error", "access_denied"}}, "Unable to connect:Unable to connect:access_denied"},
    };
    for (const Case& c : cases) {
        CoinbaseFixture f;
        f.oauth.reply = c.reply;
        EXPECT_EQ(failureOf(f.connector->connect()), c.expected) << c.name;
        EXPECT_FALSE(f.connector->isConnected()) << c.name;
        // An OAuth failure stops the connection before any REST request is made.
        EXPECT_TRUE(f.rest.targets().isEmpty()) << c.name;
    }
    // A refused portfolio listing fails the connection and closes the stream it opened.
    CoinbaseFixture f;
    f.rest.route(test::portfoliosPath, 503, QByteArray("<html>unavailable</html>"));
    EXPECT_EQ(failureOf(f.connector->connect()), "Unable to connect:Failed to list the portfolios");
    EXPECT_FALSE(f.connector->isConnected());
    // The stream opened during connect is closed again when the portfolio listing fails.
    EXPECT_FALSE(f.connector->streamOpen());
}

TEST(CoinbaseConnector, WithoutADefaultPortfolioNoneIsSelected) {
    CoinbaseFixture f;
    // The only portfolio is not the default one, and getPortfolio gives nothing rather than
    // choosing it.
    f.rest.route(test::portfoliosPath, 200, Json{{"portfolios", Json::array({
        Json{{"name", "Trading"}, {"uuid", "p-trading"}, {"type", "CONSUMER"}, {"deleted", false}}})}});
    f.connect();
    EXPECT_FALSE(await(f.connector->getPortfolio()).has_value());
}

// Three pages are chained by cursor; only a-btc and a-eur count, because a-off is inactive, a-x
// belongs to an unlisted portfolio and a-wait is not ready.
TEST(CoinbaseConnector, AccountsAreReadPageByPageAndOnlyReadyAccountsOfListedPortfoliosCount) {
    CoinbaseFixture f;
    Json inactive = test::account("a-off", "p-default", "SOL", "5", "0");
    inactive["active"] = false;
    Json notReady = test::account("a-wait", "p-default", "ADA", "5", "0");
    notReady["ready"] = false;
    f.rest.route(test::accountsPath, 200, Json{{"accounts", Json::array({test::account("a-btc", "p-default", "BTC", "0.5", "0")})},
                                               {"has_next", true}, {"cursor", "c1"}});
    // Later pages are routed by the cursor in the query.
    f.rest.route(QString(test::accountsPath) + "?cursor=c1", 200,
                 Json{{"accounts", Json::array({inactive, test::account("a-x", "p-unknown", "ETH", "1", "0")})},
                      {"has_next", true}, {"cursor", "c2"}});
    f.rest.route(QString(test::accountsPath) + "?cursor=c2", 200,
                 Json{{"accounts", Json::array({notReady, test::account("a-eur", "p-default", "EUR", "7", "1")})},
                      {"has_next", false}, {"cursor", ""}});
    f.connect();
    const Portfolio selected = *await(f.connector->getPortfolio());
    ASSERT_EQ(selected.balances.size(), 2u);
    EXPECT_EQ(selected.balances[0].uuid, "a-btc");
    EXPECT_EQ(selected.balances[1].uuid, "a-eur");

    // A cursor handed out again ends the paging instead of looping.
    f.rest.route(QString(test::accountsPath) + "?cursor=c2", 200,
                 Json{{"accounts", Json::array()}, {"has_next", true}, {"cursor", "c1"}});
    f.rest.clearReceived();
    await(f.connector->getPortfolios());
    // Four requests and no more: the repeated cursor is not requested again.
    EXPECT_EQ(f.rest.targets().size(), 4);  // portfolios, then the first page, c1 and c2
}

TEST(CoinbaseConnector, ATokenThatExpiredEarlyIsRenewedOnceAndTheCallGoesThrough) {
    CoinbaseFixture f;
    f.rest.expireNext = 1;
    f.connect();
    EXPECT_EQ(f.oauth.renewals, 1);
    EXPECT_EQ(await(f.connector->getPortfolio())->id, "p-default");
}

TEST(CoinbaseConnector, InitializeLoadsTheEnabledProductsOnceAfterConnecting) {
    CoinbaseFixture f;
    // Of the five products only BTC-EUR and ETH-USD are loaded: OFF-USD is disabled, HALT-USD has
    // trading disabled, and BAD-USD has a base_min_size that is not a number.
    f.rest.route(test::productsPath, 200, Json{{"products", Json::array({
        product("BTC-EUR", Json{{"margin_enabled", true}}),
        product("ETH-USD"),
        product("OFF-USD", Json{{"is_disabled", true}}),
        product("HALT-USD", Json{{"trading_disabled", true}}),
        product("BAD-USD", Json{{"base_min_size", "lots"}})})}});
    // Before the connection nothing is asked.
    EXPECT_EQ(await(f.connector->initialize()), nullptr);
    // initialize before connecting answers null and makes no request.
    EXPECT_TRUE(f.rest.targets().isEmpty());
    // An instrument made before the load, as a restored chart does.
    Ticker restored;
    restored.brokerId = "Coinbase";
    restored.symbol = "BTC-EUR";
    // Created before the load, so the load must attach the product's rules to this same object.
    const InstrumentPtr early = f.connector->findOrCreateInstrument(restored);

    f.connect();
    int events = 0;
    auto listening = f.connector->instruments()->listen([&](const auto&) { ++events; });
    const InstrumentListPtr list = await(f.connector->initialize());
    ASSERT_NE(list, nullptr);
    // Lets the queued list events be delivered before they are counted.
    test::deliver();
    EXPECT_EQ(events, 1) << "one event for the whole load";
    ASSERT_EQ(list->length(), 2u);
    EXPECT_EQ(f.instrument("BTC-EUR"), early) << "the restored instrument keeps its object";
    EXPECT_EQ(early->features().baseMinSize(), 0.00000001) << "and takes its product's rules";
    EXPECT_EQ(early->features().allowedOrderTypes(),
              (std::vector<OrderType>{OrderType::market, OrderType::limit, OrderType::stop_limit}));
    const InstrumentPtr eth = f.instrument("ETH-USD");
    EXPECT_EQ(eth->ticker().tradingClass, TickerTradingClass::spot);
    EXPECT_EQ(eth->ticker().market, TickerMarket::crypto);
    EXPECT_EQ(eth->ticker().baseAsset, "ETH");
    EXPECT_EQ(eth->ticker().quoteAsset, "USD");
    EXPECT_EQ(eth->ticker().fullName, "ETH/USD");
    EXPECT_EQ(eth->features().quoteStepSize(), 0.01);
    // The features object is of the Coinbase type, so code that casts to it receives the
    // Coinbase-specific rules.
    EXPECT_NE(dynamic_cast<const CoinbaseInstrumentFeatures*>(&eth->features()), nullptr);

    // Later calls hand nothing out; a known ticker is still answered, one the exchange does not
    // list keeps an unavailable instrument outside the list.
    EXPECT_EQ(await(f.connector->initialize()), nullptr);
    EXPECT_EQ(f.connector->findOrCreateInstrument(eth->ticker()), eth);
    Ticker unknown = restored;
    unknown.symbol = "NEW-USD";
    const qsizetype listed = f.connector->instruments()->size();
    const InstrumentPtr kept = f.connector->findOrCreateInstrument(unknown);
    // An unknown ticker gets an unavailable instrument that is kept outside the list and returned
    // again on the next lookup.
    EXPECT_FALSE(kept->isAvailable());
    EXPECT_EQ(f.connector->findOrCreateInstrument(unknown), kept);
    EXPECT_EQ(f.connector->instruments()->size(), listed);
}

// A number too large for a double is a malformed reply like any other, and an account that
// cannot be read is logged by its id and field, never with its balances.
TEST(CoinbaseConnector, OversizedNumbersAreMalformedRepliesAndBadAccountsAreLoggedByTheirId) {
    CoinbaseFixture f;
    f.connect();
    // Sent as raw bytes because 1e999 overflows a double; unlike BAD-USD's text field, this fails
    // the whole load instead of dropping one product.
    f.rest.route(test::productsPath, 200, QByteArray(R"({"products":[{"product_id":"BTC-EUR","quote_min_size":1e999}]})"));
    EXPECT_TRUE(failureOf(f.connector->initialize()).startsWith("Malformed reply from Coinbase"));

    test::TempSupportFolder logs;
    // a-bad's balance "lots" cannot be read, so that account is skipped while a-eur is still
    // counted.
    f.rest.route(test::accountsPath, 200,
                 Json{{"accounts", Json::array({test::account("a-bad", "p-default", "DOGE", "lots", "0"),
                                                test::account("a-eur", "p-default", "EUR", "7", "1")})},
                      {"has_next", false}});
    const std::vector<Portfolio> portfolios = await(f.connector->getPortfolios());
    const auto owner = std::find_if(portfolios.begin(), portfolios.end(),
                                    [](const Portfolio& p) { return p.id == "p-default"; });
    ASSERT_NE(owner, portfolios.end());
    ASSERT_EQ(owner->balances.size(), 1u);
    const QString log = logs.logText();
    EXPECT_TRUE(log.contains("Coinbase account skipped: a-bad")) << log.toStdString();
    // The log names the unreadable field but not the account's currency or balances.
    EXPECT_TRUE(log.contains("\"value\"")) << log.toStdString();
    EXPECT_FALSE(log.contains("DOGE")) << log.toStdString();
}

TEST(CoinbaseConnector, RefusedListingsRaiseTheirTexts) {
    // Rate limiting (429) and unavailability (503) give the same texts.
    for (int status : {429, 503}) {
        CoinbaseFixture f;
        f.connect();
        f.rest.route(test::productsPath, status, QByteArray(R"({"error":"busy"})"));
        EXPECT_EQ(failureOf(f.connector->initialize()), "Failed to list the assets") << status;
        // The failed load is not asked again.
        EXPECT_EQ(await(f.connector->initialize()), nullptr);
        // An empty body with a refusal status is enough to fail the balances listing.
        f.rest.route(test::accountsPath, status, QByteArray());
        EXPECT_EQ(failureOf(f.connector->getPortfolios()), "Failed to list the balances") << status;
    }
}

}  // namespace
}  // namespace zt
