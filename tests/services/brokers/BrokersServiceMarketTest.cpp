/*
 * Tests BrokersServiceMarket over two FakeConnectors registered on a BrokersService. It covers
 * instrument lookup by ticker with slashes ignored, the one composite instrument list, routing to
 * the first connector of a broker, and the handling of brokers no connector serves. It also checks
 * statistics delivery, icon fallback, and a shared candle series built by CandleStickListFactory.
 * Connectors are added before setup, and lookups find listed instruments only after
 * initializeConnectors. A last test loads a stored workspace through createBrokersService and
 * checks that watch lists and charts share one instrument per ticker.
 */
#include "services/brokers/BrokersServiceMarket.h"

#include "BrokersTestSupport.h"
#include "models/candles/CandleStickListFactory.h"
#include "models/candles/CandleTestSupport.h"
#include "models/user_context/ChartingSectionContext.h"
#include "models/user_context/UserContext.h"
#include "models/user_context/UserContextTestSupport.h"
#include "services/brokers/BrokersService.h"
#include "services/brokers/BrokersServiceSetup.h"
#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

namespace zt {
namespace {

using test::await;
using test::deliver;
using test::FakeConnector;
using test::tickerOf;
using TF = InstrumentTimeframe;

// The market side over fake Coinbase and Alpaca connectors.
class BrokersServiceMarketTest : public ::testing::Test {
protected:
    BrokersService service{{}};
    FakeConnector* coinbase = nullptr;
    FakeConnector* alpaca = nullptr;
    // A reference into service, so it must be declared after service.
    BrokersServiceMarket& market = service.market();

    void SetUp() override {
        auto c = std::make_unique<FakeConnector>("Coinbase");
        auto a = std::make_unique<FakeConnector>("Alpaca");
        // Raw pointers are kept before ownership moves into the service, which holds the
        // connectors for the test.
        coinbase = c.get();
        alpaca = a.get();
        service.addConnector(std::move(c));
        service.addConnector(std::move(a));
        service.setup();
    }
    void loadLists() {
        // Both are marked connected before initializeConnectors, so their listed instruments reach
        // the market.
        coinbase->connected = alpaca->connected = true;
        await(service.initializeConnectors());
    }
};

TEST_F(BrokersServiceMarketTest, FindInstrumentIgnoresTheFirstSlashWithinOneBroker) {
    auto listedPlain = coinbase->list("BTCUSD");
    auto listedSlash = coinbase->list("ETH/USD");
    alpaca->list("SOLUSD");
    // A listed instrument is not found before the lists load.
    EXPECT_EQ(market.findInstrument(tickerOf("Coinbase", "BTC/USD")), nullptr) << "nothing loaded yet";
    loadLists();
    // "BTC/USD" finds the listed "BTCUSD" and "ETHUSD" finds "ETH/USD", so a slash is ignored on
    // either side; the broker must still match.
    EXPECT_EQ(market.findInstrument(tickerOf("Coinbase", "BTC/USD")), listedPlain);
    EXPECT_EQ(market.findInstrument(tickerOf("Coinbase", "ETHUSD")), listedSlash);
    EXPECT_EQ(market.findInstrument(tickerOf("Alpaca", "BTCUSD")), nullptr);
    EXPECT_EQ(market.findInstrument(tickerOf("Coinbase", "SOLUSD")), nullptr);
}

TEST_F(BrokersServiceMarketTest, GetTickersWithDataGivesOneListAndAddsNoChildTwice) {
    coinbase->list("BTCUSD");
    loadLists();
    auto* first = await(market.getTickersWithData());
    auto* second = await(market.getTickersWithData());
    // Both calls give the market's own composite, with one child per connector.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, &market.instruments());
    EXPECT_EQ(first->children().size(), 2u);
}

TEST_F(BrokersServiceMarketTest, RequestsGoToTheFirstConnectorOfTheTickersBroker) {
    // Added after setup under the same broker id as the fixture's alpaca.
    auto second = std::make_unique<FakeConnector>("Alpaca");  // a later connector of the same broker
    FakeConnector* shadow = second.get();
    service.addConnector(std::move(second));

    auto created = market.findOrCreateInstrument(tickerOf("Alpaca", "AAPL"));
    // The new instrument goes to the first Alpaca connector only.
    EXPECT_EQ(alpaca->instruments()->length(), 1u);
    EXPECT_EQ(shadow->instruments()->length(), 0u);
    // A second call finds the instrument made by the first, not a new one.
    EXPECT_EQ(market.findOrCreateInstrument(tickerOf("Alpaca", "AAPL")), created);

    try {
        market.findOrCreateInstrument(tickerOf("Kraken", "XBTUSD"));
        FAIL();
    } catch (const ServerException& e) {
        EXPECT_EQ(e.toString(), "Broker not supported");
    }
}

TEST_F(BrokersServiceMarketTest, UnservedBrokersGetTheInvalidIteratorAnErrorOrNothing) {
    // An empty broker id yields the invalid iterator instead of throwing.
    auto iterator = market.createCandlesIterator(tickerOf("", "BTCUSD"), TF::h1);
    EXPECT_NE(dynamic_cast<InvalidCandleSticksIterator*>(iterator.get()), nullptr);

    auto unserved = std::make_shared<Instrument>(tickerOf("Kraken", "XBTUSD"));
    try {
        auto s = market.subscribeToTickerStatsUpdates(unserved, [](const TickerStatsNotificationEvent&) {});
        FAIL();
    } catch (const ServerException& e) {
        EXPECT_EQ(e.toString(), "The broker Kraken is not supported.");
    }
    EXPECT_THROW(auto s = market.subscribeToCandlesticksUpdates({unserved, TF::h1}, [](const CandleNotificationEvent&) {}),
                 ServerException);

    // Unsubscribing through an unserved broker leaves the handle alone.
    auto served = alpaca->list("AAPL");
    auto handle = market.subscribeToTickerStatsUpdates(served, [](const TickerStatsNotificationEvent&) {});
    // Unsubscribing through the unserved instrument leaves the handle active. Only the served
    // instrument's broker ends it and empties its channels.
    market.unsubscribeToTickerStatsUpdates(unserved, handle);
    EXPECT_TRUE(handle.isActive());
    market.unsubscribeToTickerStatsUpdates(served, handle);
    EXPECT_FALSE(handle.isActive());
    EXPECT_TRUE(alpaca->tickerStats().channels().empty());
}

TEST_F(BrokersServiceMarketTest, StatisticsReachSubscribersWithTheirInstrument) {
    auto aapl = alpaca->list("AAPL");
    std::vector<InstrumentPtr> got;
    // The callback receives the same instrument pointer whose stats were changed in place.
    auto a = market.subscribeToTickerStatsUpdates(aapl, [&](const TickerStatsNotificationEvent& e) { got.push_back(e.key); });
    aapl->stats.current.close = 190.5;
    alpaca->tickerStats().notify(aapl);
    // The notification is seen only after deliver processes the queued events.
    deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], aapl);
    EXPECT_EQ(got[0]->stats.current.close, 190.5);
}

TEST_F(BrokersServiceMarketTest, IconsFallBackToATransparentPixel) {
    const QImage fallback = BrokersServiceMarket::fallbackImage();
    ASSERT_FALSE(fallback.isNull());
    EXPECT_EQ(fallback.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(fallback.pixel(0, 0)), 0);

    EXPECT_EQ(market.getSymbolIcon(tickerOf("Alpaca", "AAPL")), fallback) << "the connector has none";
    // An unknown broker falls back for both the symbol and the broker icon.
    EXPECT_EQ(market.getSymbolIcon(tickerOf("Kraken", "XBTUSD")), fallback);
    EXPECT_EQ(market.getBrokerIcon(tickerOf("Kraken", "XBTUSD")), fallback);
    QImage own(16, 16, QImage::Format_ARGB32);
    own.fill(Qt::red);
    alpaca->symbolIcon = own;
    EXPECT_EQ(market.getSymbolIcon(tickerOf("Alpaca", "AAPL")), own);
    EXPECT_EQ(market.getBrokerIcon(tickerOf("Alpaca", "AAPL")).size(), QSize(16, 16));
}

TEST_F(BrokersServiceMarketTest, ASharedSeriesPagesHistoryAndMergesLiveBarsThroughTheService) {
    const qint64 hour = 3'600'000;
    const qint64 t10 = test::utc(2024, 5, 1, 10);
    auto aapl = alpaca->list("AAPL");
    std::shared_ptr<test::ScriptedPagesIterator> pages;
    // Called when the series needs history. Page "" answers two bars and the token "p2", and page
    // "text:p2" answers one bar and no token, which ends paging.
    alpaca->makeIterator = [&](const Ticker& ticker, TF timeframe) {
        pages = std::make_shared<test::ScriptedPagesIterator>(ticker, timeframe);
        pages->pages[""] = {{test::bar(t10), test::bar(t10 - hour)}, QString("p2")};
        pages->pages["text:p2"] = {{test::bar(t10 - 2 * hour)}, QString()};
        return pages;
    };
    // Makes Alpaca the connected broker whose iterator serves the history.
    await(service.connectBroker("Alpaca"));
    EXPECT_EQ(market.connectedBrokerId(), "Alpaca");

    CandleStickListFactory factory(service.sharedMarket());
    auto series = factory.create(aapl, TF::h1);
    // The factory gives back the same series for the same instrument and timeframe.
    EXPECT_EQ(factory.create(aapl, TF::h1), series);
    await(series->initialize());
    ASSERT_EQ(series->length(), 3u);
    // Index 0 is the newest bar and last() is the oldest: t10, t10-1h, t10-2h.
    EXPECT_EQ(series->last().time, t10 - 2 * hour);
    // Initialising opened exactly one live channel on the connector.
    ASSERT_EQ(alpaca->candles().channels().size(), 1u);

    // The connector's feed: an update of the newest bar, then a new bar.
    const auto key = alpaca->candles().channels()[0]->key;
    EXPECT_EQ(key.instrument, aapl);
    // A bar at t10 updates the newest bar, and a bar at t10+1h is added in front. The length goes
    // from 3 to 4, and index 1 becomes the updated t10 bar with close 12.
    alpaca->candles().notify(key, {.info = CandleStick{t10, false, 9, 12, 14, 8, 9.0}});
    alpaca->candles().notify(key, {.info = CandleStick{t10 + hour, false, 12, 13, 13, 12, 1.0}});
    deliver();
    ASSERT_EQ(series->length(), 4u);
    EXPECT_EQ(series->first().time, t10 + hour);
    EXPECT_EQ((*series)[1].close, 12);

    // Dropping the series lets the channel go.
    series.reset();
    // Replacing the factory drops its hold on the series, so the series and its channel go.
    factory = CandleStickListFactory(service.sharedMarket());
    EXPECT_TRUE(alpaca->candles().channels().empty());
}

TEST(BrokersServiceWorkspace, TheStoredWorkspaceReadsItsInstrumentsThroughTheService) {
    auto service = createBrokersService({});
    auto sink = std::make_shared<test::RecordingSink>();
    const QByteArray text = test::fixtureText(QStringLiteral("user_context.json"));
    ASSERT_FALSE(text.isEmpty());
    // The fixture's user context resolves its instruments through the service's market.
    auto context = UserContext::fromJson(Json::parse(text.toStdString()), {&service->market(), sink});

    auto charting = context->findPageContext<ChartPageContext>()->findSectionContext<ChartingSectionContext>();
    ASSERT_GE(charting->watchLists.size(), 2u);
    const auto& crypto = charting->watchLists[0]->symbols;
    ASSERT_EQ(crypto.size(), 3u);
    // Watch list entries are the very objects the market gives for these tickers.
    EXPECT_EQ(crypto[0], service->market().findOrCreateInstrument(tickerOf("Binance", "BTCUSDT")));
    EXPECT_EQ(crypto[2], service->market().findOrCreateInstrument(tickerOf("Binance", "SOLUSDT")));
    const auto& stocks = charting->watchLists[1]->symbols;
    ASSERT_EQ(stocks.size(), 1u);
    auto* alpaca = dynamic_cast<AlpacaBrokerConnector*>(service->market().connectorOf("Alpaca"));
    ASSERT_NE(alpaca, nullptr);
    // Alpaca holds one instrument, so the watch list and the chart share it.
    EXPECT_EQ(alpaca->instruments()->length(), 1u);
    EXPECT_EQ(stocks[0], (*alpaca->instruments())[0]);
    EXPECT_EQ(charting->chartingViews[1]->chartingContexts()[0]->currentInstrument(), stocks[0])
        << "one instrument per ticker, shared by the watch list and the chart";
}

}  // namespace
}  // namespace zt
