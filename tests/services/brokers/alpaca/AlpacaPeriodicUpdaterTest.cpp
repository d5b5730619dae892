#include "services/brokers/alpaca/AlpacaPeriodicUpdater.h"

#include "AlpacaTestSupport.h"

#include <cmath>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::AlpacaFixture;
using test::asset;
using test::pumpUntil;

const QString cryptoPath = "GET /data/v1beta3/crypto/us/snapshots?symbols=BTC%2FUSD";
const QString stocksPath = "GET /data/v2/stocks/snapshots?symbols=AAPL,MSFT";

struct PollerFixture : AlpacaFixture {
    std::map<QString, int> statsEvents;
    std::vector<CandleNotificationEvent> candleEvents;
    std::vector<StreamSubscription> subscriptions;

    PollerFixture() {
        connect();
        loadAssets(Json::array({asset("BTC/USD", "crypto"), asset("AAPL", "us_equity"), asset("MSFT", "us_equity"),
                                asset("TSLA", "us_equity")}));
        for (const char* symbol : {"BTC/USD", "AAPL", "MSFT"})
            subscriptions.push_back(connector->subscribeToTickerStatsUpdates(
                instrument(symbol), [this, symbol](const auto&) { ++statsEvents[symbol]; }));
        for (InstrumentTimeframe tf : {InstrumentTimeframe::h1, InstrumentTimeframe::d1})
            subscriptions.push_back(connector->subscribeToCandlesticksUpdates(
                {instrument("BTC/USD"), tf}, [this](const CandleNotificationEvent& e) { candleEvents.push_back(e); }));
        rest.clearReceived();
    }

    // Runs the next cycle and waits until its requests are answered.
    void cycle(int requests) {
        clock->advanceToNext();
        ASSERT_TRUE(pumpUntil([&] { return rest.targets().size() == requests && clock->nextDueIn().has_value(); }));
        test::deliver();
    }
};

TEST(AlpacaPeriodicUpdater, ACycleAsksCryptoFirstThenStocksAndAppliesTheSnapshots) {
    PollerFixture f;
    f.instrument("AAPL")->stats.current.close = 200;
    f.rest.route(cryptoPath, 200, QByteArray(R"({"snapshots":{"BTC/USD":{
        "latestTrade":{"p":61000.5,"s":0.01,"t":"2024-05-10T14:00:00.987654Z"},
        "latestQuote":{"ap":61001,"bp":61000,"as":1,"bs":1}}}})"));
    f.rest.route(stocksPath, 200, QByteArray(R"({"AAPL":{
        "latestQuote":{"ap":190.5,"bp":190.25},"dailyBar":{"c":199},"prevDailyBar":{"c":160},"minuteBar":{"v":1250}},
        "MSFT":{"prevDailyBar":{"c":400}},"GOOG":{"latestTrade":{"p":1,"t":"2024-05-10T14:00:00Z"}}})"));
    EXPECT_EQ(f.clock->nextDueIn(), 100);
    f.cycle(2);
    EXPECT_EQ(f.rest.targets(), (QStringList{cryptoPath, stocksPath}));
    EXPECT_EQ(f.clock->nextDueIn(), 2000);

    // The latest trade goes to every candle channel of the symbol, not to its statistics.
    ASSERT_EQ(f.candleEvents.size(), 2u);
    const CandleStick candle = *f.candleEvents[0].info;
    EXPECT_EQ(candle.time, QDateTime::fromString("2024-05-10T14:00:00.987Z", Qt::ISODateWithMs).toMSecsSinceEpoch());
    EXPECT_EQ(candle.close, 61000.5);
    EXPECT_TRUE(std::isinf(candle.high) && candle.high < 0);
    EXPECT_TRUE(std::isinf(candle.low) && candle.low > 0);
    EXPECT_EQ(f.statsEvents["BTC/USD"], 0);
    EXPECT_EQ(f.instrument("BTC/USD")->stats.ask, 61001.0);

    // Without a trade the statistics are notified; the change is against the last price.
    const InstrumentStats& aapl = f.instrument("AAPL")->stats;
    EXPECT_EQ(f.statsEvents["AAPL"], 1);
    EXPECT_EQ(aapl.bid, 190.25);
    EXPECT_EQ(aapl.reference.close, 160.0);
    EXPECT_EQ(aapl.priceChange, 40.0);
    EXPECT_EQ(aapl.priceChangeRatio, 0.25);
    EXPECT_EQ(aapl.volume24h, 1250.0);
    // A previous daily bar without a minute bar leaves the volume alone.
    EXPECT_EQ(f.instrument("MSFT")->stats.volume24h, 0.0);
    EXPECT_EQ(f.statsEvents["MSFT"], 1);
}

TEST(AlpacaPeriodicUpdater, A421IsSkippedAndAFailureEndsOnlyItsCycle) {
    PollerFixture f;
    f.rest.route(cryptoPath, 421, QByteArray("{}"));
    f.rest.route(stocksPath, 200, QByteArray(R"({"AAPL":{"latestQuote":{"ap":1,"bp":0.5}}})"));
    f.cycle(2);
    EXPECT_EQ(f.statsEvents["AAPL"], 1);

    test::TempSupportFolder logs;
    f.rest.route(cryptoPath, 500, QByteArray("{}"));
    f.rest.clearReceived();
    f.cycle(1);
    EXPECT_TRUE(logs.logText().contains("Failed to update the assets"));
    EXPECT_EQ(f.clock->nextDueIn(), 2000) << "the next cycle comes as usual";

    f.rest.route(cryptoPath, 200, QByteArray("not json"));
    f.rest.clearReceived();
    f.cycle(1);
    EXPECT_TRUE(logs.logText().contains("Malformed reply from Alpaca"));
}

}  // namespace
}  // namespace zt
