/*
 * Drives AlpacaPeriodicUpdater with a fake clock and a fake REST server. PollerFixture connects,
 * loads four assets, subscribes to statistics for three symbols and to hourly and daily candles
 * for the crypto pair, then forgets the requests made so far, so each test sees only its own
 * cycles. cycle advances the clock to the next due timer, pumps events until the expected number
 * of requests has been made and a new timer is pending, and then delivers the queued
 * notifications. The tests cover request order, how snapshots become statistics and candles, where
 * candle periods start, and how a failed request affects a cycle.
 */
#include "services/brokers/alpaca/AlpacaPeriodicUpdater.h"

#include "AlpacaTestSupport.h"

#include <cmath>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::AlpacaFixture;
using test::asset;
using test::pumpUntil;

// The slash in the pair is percent-encoded in the query.
const QString cryptoPath = "GET /data/v1beta3/crypto/us/snapshots?symbols=BTC%2FUSD";
// TSLA is loaded but never subscribed, so only the two watched stocks are asked for.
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
        // Drops the requests made while connecting and loading assets so cycle can count only its
        // own.
        rest.clearReceived();
    }

    // Runs the next cycle and waits until its requests are answered.
    void cycle(int requests) {
        clock->advanceToNext();
        // Waiting for a pending timer as well as the request count makes sure the cycle has
        // finished and scheduled the next one before the test reads results.
        ASSERT_TRUE(pumpUntil([&] { return rest.targets().size() == requests && clock->nextDueIn().has_value(); }));
        test::deliver();
    }
};

TEST(AlpacaPeriodicUpdater, ACycleAsksCryptoFirstThenStocksAndAppliesTheSnapshots) {
    PollerFixture f;
    // This preset close is the last price the change is measured against: 200 − 160 = 40, and 40 /
    // 160 = 0.25.
    f.instrument("AAPL")->stats.current.close = 200;
    f.rest.route(cryptoPath, 200, QByteArray(R"({"snapshots":{"BTC/USD":{
        "latestTrade":{"p":61000.5,"s":0.01,"t":"2024-05-10T14:00:00.987654Z"},
        "latestQuote":{"ap":61001,"bp":61000,"as":1,"bs":1}}}})"));
    f.rest.route(stocksPath, 200, QByteArray(R"({"AAPL":{
        "latestQuote":{"ap":190.5,"bp":190.25},"dailyBar":{"c":199,"v":48250000},"prevDailyBar":{"c":160},
        "minuteBar":{"v":1250}},
        "MSFT":{"prevDailyBar":{"c":400},"minuteBar":{"v":900}},
        "GOOG":{"latestTrade":{"p":1,"t":"2024-05-10T14:00:00Z"}}})"));
    // The first cycle is due 100 after connecting; once a cycle is done the next one is due 2000
    // later.
    EXPECT_EQ(f.clock->nextDueIn(), 100);
    f.cycle(2);
    EXPECT_EQ(f.rest.targets(), (QStringList{cryptoPath, stocksPath}));
    EXPECT_EQ(f.clock->nextDueIn(), 2000);

    // The latest trade goes to every candle channel of the symbol, not to its statistics: one
    // well-formed bar per timeframe, opened at the start of its period.
    ASSERT_EQ(f.candleEvents.size(), 2u);
    const auto at = [](const char* iso) { return QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch(); };
    const std::map<InstrumentTimeframe, qint64> starts = {{InstrumentTimeframe::h1, at("2024-05-10T14:00:00Z")},
                                                          {InstrumentTimeframe::d1, at("2024-05-10T00:00:00Z")}};
    for (const CandleNotificationEvent& event : f.candleEvents) {
        // All four prices equal the trade price and there is no volume, so the bar is well formed
        // whatever the timeframe.
        EXPECT_EQ(*event.info, (CandleStick{starts.at(event.key.timeframe), false, 61000.5, 61000.5, 61000.5,
                                            61000.5, std::nullopt}));
    }
    EXPECT_EQ(f.statsEvents["BTC/USD"], 1) << "the quote is announced as well";
    EXPECT_EQ(f.instrument("BTC/USD")->stats.ask, 61001.0);

    // Without a trade the statistics are notified; the change is against the last price.
    const InstrumentStats& aapl = f.instrument("AAPL")->stats;
    EXPECT_EQ(f.statsEvents["AAPL"], 1);
    EXPECT_EQ(aapl.bid, 190.25);
    EXPECT_EQ(aapl.reference.close, 160.0);
    EXPECT_EQ(aapl.priceChange, 40.0);
    EXPECT_EQ(aapl.priceChangeRatio, 0.25);
    // The day's volume is the daily bar's, not the last minute's.
    EXPECT_EQ(aapl.volume24h, 48250000.0);
    // Without a daily bar the volume is left alone, whatever the minute bar says.
    EXPECT_EQ(f.instrument("MSFT")->stats.volume24h, 0.0);
    EXPECT_EQ(f.statsEvents["MSFT"], 1);
}

// Stock days run from midnight in New York, summer or winter; a trade without a usable price
// makes no bar.
TEST(AlpacaPeriodicUpdater, StockBarsOpenAtTheNewYorkPeriodAndBadPricesMakeNoBar) {
    PollerFixture f;
    for (InstrumentTimeframe tf : {InstrumentTimeframe::h4, InstrumentTimeframe::d1, InstrumentTimeframe::w1})
        f.subscriptions.push_back(f.connector->subscribeToCandlesticksUpdates(
            {f.instrument("AAPL"), tf}, [&f](const CandleNotificationEvent& e) { f.candleEvents.push_back(e); }));
    // Worked case: 02:30 UTC is 22:30 in New York (UTC−4), inside the four-hour block from 20:00,
    // which is 00:00 UTC; the day starts at midnight New York, 04:00 UTC, and the week at Monday
    // midnight New York.
    const auto at = [](const char* iso) { return QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch(); };
    struct Case {
        const char* trade;
        qint64 h4, d1, w1;
    };
    const std::vector<Case> cases = {
        // 22:30 on Thursday 9 May in New York (EDT, UTC-4)
        {"2024-05-10T02:30:00Z", at("2024-05-10T00:00:00Z"), at("2024-05-09T04:00:00Z"), at("2024-05-06T04:00:00Z")},
        // 09:45 on Wednesday 10 January (EST, UTC-5)
        {"2024-01-10T14:45:00Z", at("2024-01-10T13:00:00Z"), at("2024-01-10T05:00:00Z"), at("2024-01-08T05:00:00Z")},
    };
    // An empty crypto reply means only the stock trade below can make bars.
    f.rest.route(cryptoPath, 200, QByteArray("{}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trade);
        f.candleEvents.clear();
        f.rest.clearReceived();
        f.rest.route(stocksPath, 200,
                     QString(R"({"AAPL":{"latestTrade":{"p":190.5,"t":"%1"}}})").arg(c.trade).toUtf8());
        // In winter, 14:45 UTC is 09:45 EST, so the four-hour block starts at 08:00 EST, 13:00
        // UTC, and the day at 05:00 UTC.
        f.cycle(2);
        std::map<InstrumentTimeframe, qint64> starts;
        for (const CandleNotificationEvent& event : f.candleEvents) starts[event.key.timeframe] = event.info->time;
        EXPECT_EQ(starts, (std::map<InstrumentTimeframe, qint64>{
                              {InstrumentTimeframe::h4, c.h4}, {InstrumentTimeframe::d1, c.d1},
                              {InstrumentTimeframe::w1, c.w1}}));
    }
    // A zero or negative trade price must produce no candle event.
    for (const char* price : {"0", "-1"}) {
        f.candleEvents.clear();
        f.rest.clearReceived();
        f.rest.route(stocksPath, 200,
                     QString(R"({"AAPL":{"latestTrade":{"p":%1,"t":"2024-05-10T14:00:00Z"}}})").arg(price).toUtf8());
        f.cycle(2);
        EXPECT_TRUE(f.candleEvents.empty()) << price;
    }
}

TEST(AlpacaPeriodicUpdater, A421IsSkippedAndAFailureEndsOnlyItsCycle) {
    PollerFixture f;
    // A 421 on the crypto request skips it, and the stocks are still asked and applied in the same
    // cycle.
    f.rest.route(cryptoPath, 421, QByteArray("{}"));
    f.rest.route(stocksPath, 200, QByteArray(R"({"AAPL":{"latestQuote":{"ap":1,"bp":0.5}}})"));
    f.cycle(2);
    EXPECT_EQ(f.statsEvents["AAPL"], 1);

    test::TempSupportFolder logs;
    f.rest.route(cryptoPath, 500, QByteArray("{}"));
    f.rest.clearReceived();
    // Only one request is expected: a 500 on the crypto request ends the cycle before the stocks
    // are asked, and the failure is logged.
    f.cycle(1);
    EXPECT_TRUE(logs.logText().contains("Failed to update the assets"));
    EXPECT_EQ(f.clock->nextDueIn(), 2000) << "the next cycle comes as usual";

    // A reply that is not JSON ends the cycle the same way, with its own log message.
    f.rest.route(cryptoPath, 200, QByteArray("not json"));
    f.rest.clearReceived();
    f.cycle(1);
    EXPECT_TRUE(logs.logText().contains("Malformed reply from Alpaca"));
}

}  // namespace
}  // namespace zt
