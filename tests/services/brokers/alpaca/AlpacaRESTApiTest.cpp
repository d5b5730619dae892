/*
 * Checks AlpacaRESTApi's decoding of accounts, assets, bar pages and candles, and the connector's
 * REST flows through AlpacaFixture. The asset tests follow a record from decodeTicker to
 * analyzeInstrument's trading rules, then through initialize, where untradable or malformed
 * records are left out of the instrument list. Tickers the broker does not list still get one
 * stable, unavailable instrument, which is what lets a saved watch list keep unknown symbols. The
 * bar tests follow the paging of history requests, newest first, and the strict decoding that
 * rejects malformed pages and candles.
 */
#include "services/brokers/alpaca/AlpacaRESTApi.h"

#include "AlpacaTestSupport.h"
#include "core/http/DefaultHttpClient.h"
#include "core/result/ServerException.h"
#include "models/user_context/UserContextEnvironment.h"
#include "models/user_context/WatchListContext.h"
#include "services/brokers/alpaca/AlpacaCandleSticksIterator.h"

#include <limits>

namespace zt {
namespace {

using test::AlpacaFixture;
using test::asset;
using test::await;
using A = InstrumentFeaturesAction;

TEST(AlpacaRESTApi, AccountsArePaperOrLive) {
    // Of the two account numbers here, the one starting with "PA" is expected to decode as paper
    // and the numeric one as live.
    const Portfolio paper = AlpacaRESTApi::decodeUserAccount(test::account("PA3XK9QJ2R1T"));
    EXPECT_EQ(paper.name, "Paper (PA3XK9QJ2R1T)");
    EXPECT_TRUE(paper.isPaper);
    ASSERT_EQ(paper.balances.size(), 1u);
    EXPECT_EQ(paper.balances[0], (Balance{"USD", 1500.25, 2300.5, ""}));
    const Portfolio live = AlpacaRESTApi::decodeUserAccount(test::account("911278345"));
    EXPECT_EQ(live.name, "Live account (911278345)");
    EXPECT_FALSE(live.isPaper);
    Json broken = test::account("PA1");
    broken["cash"] = "lots";
    // A non-numeric cash value makes decoding throw rather than read as zero.
    EXPECT_ANY_THROW(AlpacaRESTApi::decodeUserAccount(broken));
}

TEST(AlpacaRESTApi, AssetsBecomeTickersAndTradingRules) {
    const Json btc = asset("BTC/USD", "crypto", {{"exchange", "CRYPTO"}, {"price_increment", "0.5"},
                                                 {"min_order_size", "0.0001"}, {"fractionable", true}});
    const Ticker crypto = *AlpacaRESTApi::decodeTicker(btc);
    EXPECT_EQ(crypto.brokerId, "Alpaca");
    EXPECT_EQ(crypto.baseAsset, "BTC");
    EXPECT_EQ(crypto.quoteAsset, "USD");
    EXPECT_EQ(crypto.market, TickerMarket::crypto);
    EXPECT_EQ(crypto.tradingClass, TickerTradingClass::spot);
    Instrument cryptoInstrument(crypto);
    ASSERT_TRUE(AlpacaRESTApi::analyzeInstrument(cryptoInstrument, btc));
    const TickerFeatures& cf = cryptoInstrument.features();
    EXPECT_EQ(cf.tickSize(), 0.5);
    EXPECT_EQ(cf.quoteMinSize(), 0.0001);
    EXPECT_EQ(cf.quoteStepSize(), 1.0);  // the broker rule's
    // No maximum in the asset record leaves the largest double as the maximum size.
    EXPECT_EQ(cf.quoteMaxSize(), std::numeric_limits<double>::max());
    EXPECT_EQ(cf.instrumentRule()->allowedActionsList,
              (std::vector<A>{A::supportFractionable, A::supportOfflineMarketData, A::supportTicks}));
    // Crypto allows only GTC and IOC, so DAY and the others are not offered for it.
    EXPECT_EQ(cf.instrumentRule()->allowedTIFs, (std::vector<OrderTimeInForce>{OrderTimeInForce::GTC, OrderTimeInForce::IOC}));

    const Json aapl = asset("AAPL", "us_equity", {{"marginable", true}, {"shortable", true}});
    const Ticker stock = *AlpacaRESTApi::decodeTicker(aapl);
    EXPECT_EQ(stock.baseAsset, "AAPL");
    EXPECT_EQ(stock.quoteAsset, "USD");
    EXPECT_EQ(stock.market, TickerMarket::stock);
    // Marginable and shortable give the margin class; the next check shows an asset with neither
    // flag is undefined.
    EXPECT_EQ(stock.tradingClass, TickerTradingClass::margin);
    EXPECT_EQ(stock.exchange, "NASDAQ");
    EXPECT_EQ(stock.fullName, "AAPL Inc.");
    Instrument stockInstrument(stock);
    ASSERT_TRUE(AlpacaRESTApi::analyzeInstrument(stockInstrument, aapl));
    EXPECT_EQ(stockInstrument.features().tickSize(), 0.01);
    EXPECT_EQ(stockInstrument.features().instrumentRule()->quoteStepSize, 1.0);
    EXPECT_EQ(stockInstrument.features().instrumentRule()->allowedActionsList,
              (std::vector<A>{A::supportShortable, A::supportMarginTrading, A::supportSL, A::supportTP, A::supportTicks}));
    EXPECT_EQ(AlpacaRESTApi::decodeTicker(asset("MSFT", "us_equity"))->tradingClass, TickerTradingClass::undefined);

    // An inactive or untradable asset decodes to no ticker, and analyzeInstrument refuses it as
    // well.
    EXPECT_EQ(AlpacaRESTApi::decodeTicker(asset("OLD", "us_equity", {{"status", "inactive"}})), std::nullopt);
    EXPECT_EQ(AlpacaRESTApi::decodeTicker(asset("LOCK", "us_equity", {{"tradable", false}})), std::nullopt);
    EXPECT_FALSE(AlpacaRESTApi::analyzeInstrument(stockInstrument, asset("LOCK", "us_equity", {{"tradable", false}})));
}

TEST(AlpacaRESTApi, InitializeListsTradableAssetsAndSkipsAMalformedOne) {
    AlpacaFixture f;
    f.connect();
    Json malformed = asset("BAD", "us_equity");
    // A numeric symbol makes this record malformed; loading must skip it and keep the records
    // around it.
    malformed["symbol"] = 42;
    test::TempSupportFolder logs;
    f.loadAssets(Json::array({asset("BTC/USD", "crypto"), malformed, asset("AAPL", "us_equity"),
                              asset("LOCK", "us_equity", {{"tradable", false}})}));
    QStringList symbols;
    for (const InstrumentPtr& i : *f.connector->instruments()) symbols << i->ticker().symbol;
    // The untradable asset is also left out, and the listed order follows the reply.
    EXPECT_EQ(symbols, (QStringList{"BTC/USD", "AAPL"}));
    EXPECT_TRUE(f.connector->instrumentsLoaded());
    // Named by its id, not written whole.
    EXPECT_TRUE(logs.logText().contains("Alpaca asset skipped: 904837e3-3b76-47ec-b432-046db621571b"))
        << logs.logText().toStdString();
    EXPECT_FALSE(logs.logText().contains("BAD Inc.")) << logs.logText().toStdString();
    // Once per connection; a ticker the broker does not list keeps one instrument, unavailable
    // and out of the list.
    EXPECT_EQ(await(f.connector->initialize()), nullptr);
    // A ticker the broker never listed still gets an instrument, marked unavailable.
    const InstrumentPtr tsla = f.connector->findOrCreateInstrument(test::tickerOf("Alpaca", "TSLA"));
    EXPECT_FALSE(tsla->isAvailable());
    // The second lookup returns the same pointer, so one ticker never gets two instruments.
    EXPECT_EQ(f.connector->findOrCreateInstrument(test::tickerOf("Alpaca", "TSLA")), tsla);
    EXPECT_TRUE(f.connector->findOrCreateInstrument(test::tickerOf("Alpaca", "AAPL"))->isAvailable());
    EXPECT_EQ(f.connector->instruments()->size(), 2);
}

TEST(AlpacaRESTApi, AWatchListReadAfterConnectingKeepsItsSymbols) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity")}));
    // Adapts the connector to InstrumentProvider so fromJson resolves each saved ticker through
    // findOrCreateInstrument.
    struct Provider final : InstrumentProvider {
        BrokerConnector& connector;
        explicit Provider(BrokerConnector& c) : connector(c) {}
        InstrumentPtr findOrCreateInstrument(const Ticker& ticker) override { return connector.findOrCreateInstrument(ticker); }
    } provider(*f.connector);
    WatchListContext stored;
    stored.name = QStringLiteral("Stocks");
    stored.symbols = {std::make_shared<Instrument>(test::tickerOf("Alpaca", "AAPL")),
                      std::make_shared<Instrument>(test::tickerOf("Alpaca", "DELISTED"))};
    UserContextEnvironment environment;
    environment.instruments = &provider;
    const auto read = WatchListContext::fromJson(stored.toJson(), environment);
    ASSERT_EQ(read->symbols.size(), 2u);
    // A listed symbol resolves to the very instrument the connector already holds.
    EXPECT_EQ(read->symbols[0], f.instrument("AAPL"));
    EXPECT_EQ(read->symbols[1]->ticker().symbol, "DELISTED");
    EXPECT_FALSE(read->symbols[1]->isAvailable());
    // Saved again, nothing is lost.
    const Json saved = read->toJson();
    ASSERT_EQ(saved["symbols"].size(), 2u);
    // The unlisted ticker is written back exactly as it was read.
    EXPECT_EQ(saved["symbols"][1]["ticker"], stored.toJson()["symbols"][1]["ticker"]);
}

TEST(AlpacaRESTApi, FailedOrMalformedAssetListsFail) {
    AlpacaFixture f;
    f.connect();
    f.rest.route("GET /paper/v2/assets", 500, QByteArray(R"({"message":"internal"})"));
    try {
        await(f.connector->initialize());
        FAIL();
    } catch (const ServerException& error) {
        // A 500 reply is reported with a fixed message, not with the server's text.
        EXPECT_EQ(error.toString(), "Failed to list the assets");
    }
    AlpacaFixture g;
    g.connect();
    // A truncated reply must fail instead of giving an empty list.
    g.rest.route("GET /paper/v2/assets", 200, QByteArray("[{\"symbol\":"));
    EXPECT_THROW(await(g.connector->initialize()), ServerException);
    // A number too large for a double is as malformed.
    AlpacaFixture h;
    h.connect();
    // 1e999 overflows a double and is treated as malformed, not as infinity.
    h.rest.route("GET /paper/v2/assets", 200, QByteArray(R"([{"symbol":"AAPL","min_order_size":1e999}])"));
    try {
        await(h.connector->initialize());
        ADD_FAILURE() << "an oversized number was read";
    } catch (const ServerException& error) {
        EXPECT_TRUE(error.toString().startsWith("Malformed reply from Alpaca")) << error.toString().toStdString();
    }
}

TEST(AlpacaRESTApi, BarsArePagedNewestFirst) {
    AlpacaFixture f;
    f.connect();
    const Ticker aapl = *AlpacaRESTApi::decodeTicker(asset("AAPL", "us_equity"));
    // The first request asks for a single bar from the epoch in New York's offset, sorted newest
    // first; the second uses the returned page token with a limit of 200.
    const QString first = "GET /data/v2/stocks/AAPL/bars?timeframe=1Hour&start=1970-01-01T00%3A00%3A00-05%3A00&sort=desc"
                          "&limit=1&feed=iex&adjustment=all";
    const QString second = "GET /data/v2/stocks/AAPL/bars?timeframe=1Hour&start=1970-01-01T00%3A00%3A00-05%3A00"
                           "&sort=desc&limit=200&page_token=QUFQTHwy&feed=iex&adjustment=all";
    f.rest.route(first, 200, QByteArray(R"({"bars":[{"t":"2024-05-10T14:00:00.123456789Z","o":1,"h":2.5,"l":0.5,"c":2,"v":1200}],
        "symbol":"AAPL","next_page_token":"QUFQTHwy"})"));
    f.rest.route(second, 200, QByteArray(R"({"bars":[{"t":"2024-05-10T13:00:00Z","o":1,"h":1,"l":1,"c":1,"v":3},
        {"t":"2024-05-10T12:00:00Z","o":1,"h":1,"l":1,"c":1,"v":4}],"symbol":"AAPL","next_page_token":null})"));
    auto iterator = f.connector->createCandlesIterator(aapl, InstrumentTimeframe::h1);
    // Ten bars are asked for, but the series ends at three because the second page has a null
    // token.
    const std::vector<CandleStick> bars = await(iterator->take(10));
    ASSERT_EQ(bars.size(), 3u);
    // Nanoseconds are cut to the millisecond.
    EXPECT_EQ(bars[0].time, QDateTime::fromString("2024-05-10T14:00:00.123Z", Qt::ISODateWithMs).toMSecsSinceEpoch());
    EXPECT_EQ(bars[0].high, 2.5);
    EXPECT_EQ(bars[0].volume, 1200.0);
    // Exactly two data requests are made, in this order, with no further page asked for.
    EXPECT_EQ(f.rest.targets().filter("/data/"), (QStringList{first, second}));
}

TEST(AlpacaRESTApi, CryptoBarsAskBySymbolAndWithoutAConnectionWithoutCredentials) {
    // Without a connection there are no credentials; barsNeedToken lets the fake server answer
    // anyway.
    AlpacaFixture f;  // not connected
    f.rest.barsNeedToken = false;
    const Ticker btc = *AlpacaRESTApi::decodeTicker(asset("BTC/USD", "crypto"));
    const QString first = "GET /data/v1beta3/crypto/us/bars?timeframe=1Min&start=1970-01-01T00%3A00%3A00-05%3A00"
                          "&sort=desc&limit=1&symbols=BTC%2FUSD";
    f.rest.route(first, 200, QByteArray(R"({"bars":{"BTC/USD":[{"t":"2024-05-10T14:00:00Z","o":1,"h":2,"l":0.5,"c":1.5,"v":0.25}]},
        "next_page_token":null})"));
    auto iterator = f.connector->createCandlesIterator(btc, InstrumentTimeframe::m1);
    const std::vector<CandleStick> bars = await(iterator->take(5));
    ASSERT_EQ(bars.size(), 1u) << f.rest.targets().join(" | ").toStdString();
    EXPECT_EQ(bars[0].close, 1.5);
    ASSERT_EQ(f.rest.received().size(), 1);
    // No Authorization header is sent when there are no credentials.
    EXPECT_EQ(findHttpHeader(f.rest.received()[0].headers, "Authorization"), std::nullopt);
}

TEST(AlpacaRESTApi, BarPagesAndCandlesDecodeStrictly) {
    const Ticker aapl = *AlpacaRESTApi::decodeTicker(asset("AAPL", "us_equity"));
    const Ticker btc = *AlpacaRESTApi::decodeTicker(asset("BTC/USD", "crypto"));
    // Nothing at all: an empty last page.
    BaseApiResponse empty = AlpacaRESTApi::decodeBarsPage(Json::parse(R"({"bars":null,"next_page_token":null})"), aapl);
    // Null bars with a null token is an empty last page, with an empty token.
    EXPECT_TRUE(empty.bars.empty());
    EXPECT_EQ(empty.nextPageToken, CandlePageToken(QString()));
    // An empty page ends the series even with a token.
    EXPECT_EQ(AlpacaRESTApi::decodeBarsPage(Json::parse(R"({"bars":[],"next_page_token":"x"})"), aapl).nextPageToken,
              CandlePageToken(QString()));
    // Null bars while a token is still given is an error, as is a crypto page with no entry for
    // the pair.
    EXPECT_THROW(AlpacaRESTApi::decodeBarsPage(Json::parse(R"({"bars":null,"next_page_token":"x"})"), aapl), ServerException);
    EXPECT_THROW(AlpacaRESTApi::decodeBarsPage(Json::parse(R"({"bars":{},"next_page_token":"x"})"), btc), ServerException);
    // A price sent as a string is rejected, as is an unreadable time.
    EXPECT_ANY_THROW(AlpacaRESTApi::decodeCandle(Json::parse(R"({"t":"2024-05-10T14:00:00Z","o":"1","h":1,"l":1,"c":1,"v":1})")));
    EXPECT_ANY_THROW(AlpacaRESTApi::decodeCandle(Json::parse(R"({"t":"yesterday","o":1,"h":1,"l":1,"c":1,"v":1})")));
    // Before 1970 the fraction still rounds towards the past.
    const CandleStick old = AlpacaRESTApi::decodeCandle(
        Json::parse(R"({"t":"1969-12-31T23:59:59.9995Z","o":1,"h":1,"l":1,"c":1,"v":1})"));
    // The time is 0.5 ms before the epoch, and rounding towards the past gives −1 ms rather than
    // 0.
    EXPECT_EQ(old.time, -1);
    // Months and minutes have distinct texts, so M1 and m30 cannot be confused.
    EXPECT_EQ(AlpacaRESTApi::timeframeText(InstrumentTimeframe::M1), "1Month");
    EXPECT_EQ(AlpacaRESTApi::timeframeText(InstrumentTimeframe::m30), "30Min");
}

}  // namespace
}  // namespace zt
