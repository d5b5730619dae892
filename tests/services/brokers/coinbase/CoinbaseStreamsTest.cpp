#include "services/brokers/coinbase/CoinbaseBrokerConnector.h"

#include "CoinbaseTestSupport.h"
#include "models/candles/CandleStickListFactory.h"
#include "models/candles/CandleTestSupport.h"

#include <algorithm>

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::CoinbaseFixture;
using test::product;
using test::pumpUntil;

const QString heartbeats = R"({"type": "subscribe",  "channel": "heartbeats"})";

// ids is spliced into the array as given, so callers pass quoted names: R"("BTC-EUR","BTC-EUR")"
// gives "product_ids":["BTC-EUR","BTC-EUR"].
QString candlesOf(const char* ids) {
    return QStringLiteral(R"({"type":"subscribe","product_ids":[%1],"channel":"candles"})").arg(QLatin1String(ids));
}
QString tickersOf(const char* ids) {
    return QStringLiteral(R"({"type":"subscribe","product_ids":[%1],"channel":"ticker"})").arg(QLatin1String(ids));
}

// Connected with BTC-EUR and ETH-USD loaded.
struct StreamFixture : CoinbaseFixture {
    StreamFixture() {
        connect();
        loadProducts(Json::array({product("BTC-EUR"), product("ETH-USD")}));
    }
    // Waits until the stand-in received count frames in all.
    void received(int count) { ASSERT_TRUE(pumpUntil([&] { return stream.received.size() >= count; })); }
};

// Every subscription to a new key resends heartbeats plus every market channel: 1 frame after
// connect, then h1 adds 2 (total 3), m5 adds 2 (5), and the ETH-USD ticker adds 3 (8).
TEST(CoinbaseStreams, EveryNewChannelSendsAllSubscriptionsAgain) {
    StreamFixture f;
    EXPECT_EQ(f.stream.received, QStringList{heartbeats});
    auto h1 = f.connector->subscribeToCandlesticksUpdates({f.instrument("BTC-EUR"), InstrumentTimeframe::h1}, [](const auto&) {});
    f.received(3);
    auto m5 = f.connector->subscribeToCandlesticksUpdates({f.instrument("BTC-EUR"), InstrumentTimeframe::m5}, [](const auto&) {});
    f.received(5);
    auto eth = f.connector->subscribeToTickerStatsUpdates(f.instrument("ETH-USD"), [](const auto&) {});
    f.received(8);
    // The candles frame lists BTC-EUR once per timeframe subscribed, so after h1 and m5 it appears
    // twice.
    EXPECT_EQ(f.stream.received, (QStringList{heartbeats, heartbeats, candlesOf(R"("BTC-EUR")"), heartbeats,
                                              candlesOf(R"("BTC-EUR","BTC-EUR")"), heartbeats,
                                              candlesOf(R"("BTC-EUR","BTC-EUR")"), tickersOf(R"("ETH-USD")")}));
    // A second listener of a known key sends nothing.
    auto again = f.connector->subscribeToTickerStatsUpdates(f.instrument("ETH-USD"), [](const auto&) {});
    f.stream.sendHeartbeat();
    test::deliver();
    EXPECT_EQ(f.stream.received.size(), 8);
}

// The instrument is created from a bare ticker without loading products, and both subscriptions
// exist before any connection exists.
TEST(CoinbaseStreams, SubscriptionsMadeWhileDisconnectedAreSentAtTheNextConnect) {
    CoinbaseFixture f;
    Ticker ticker;
    ticker.brokerId = "Coinbase";
    ticker.symbol = "BTC-EUR";
    const InstrumentPtr btc = f.connector->findOrCreateInstrument(ticker);
    auto candles = f.connector->subscribeToCandlesticksUpdates({btc, InstrumentTimeframe::h1}, [](const auto&) {});
    auto stats = f.connector->subscribeToTickerStatsUpdates(btc, [](const auto&) {});
    f.connect();
    // At connect the pending subscriptions go out once, after a single heartbeats frame, rather
    // than one resend per channel.
    ASSERT_TRUE(pumpUntil([&] { return f.stream.received.size() == 3; }));
    EXPECT_EQ(f.stream.received,
              (QStringList{heartbeats, candlesOf(R"("BTC-EUR")"), tickersOf(R"("BTC-EUR")")}));
}

// Listeners for m1, m5 and h1 all receive the same frame. It also holds a heartbeat event and a
// SOL-EUR candle with no listener, and both must be ignored.
TEST(CoinbaseStreams, AFiveMinuteCandleReachesWholeMultiplesTimedAtTheirPeriodStartAndNeverM1) {
    StreamFixture f;
    std::map<InstrumentTimeframe, std::vector<CandleStick>> bars;
    std::vector<StreamSubscription> subscriptions;
    for (InstrumentTimeframe tf : {InstrumentTimeframe::m1, InstrumentTimeframe::m5, InstrumentTimeframe::h1})
        subscriptions.push_back(f.connector->subscribeToCandlesticksUpdates(
            {f.instrument("BTC-EUR"), tf}, [&bars, tf](const CandleNotificationEvent& e) { bars[tf].push_back(*e.info); }));
    // 2024-05-10 10:35:00 UTC
    const qint64 start = 1715337300;
    f.stream.send(QStringLiteral(R"({"channel":"candles","events":[{"type":"heartbeat","candles":[]},)"
                                 R"({"type":"update","candles":[{"start":"%1","high":"61100.5","low":"60900","open":"61000",)"
                                 R"("close":"61050.25","volume":"12.5","product_id":"BTC-EUR"},)"
                                 R"({"start":"%1","high":"1","low":"1","open":"1","close":"1","volume":"1","product_id":"SOL-EUR"}]}]})")
                      .arg(start).toUtf8());
    // Two keys means m5 and h1 got their bar; the delivery pass gives any m1 notification the
    // chance to arrive before its absence is checked.
    ASSERT_TRUE(pumpUntil([&] { return bars.size() == 2; }));
    test::deliver();
    ASSERT_EQ(bars[InstrumentTimeframe::m5].size(), 1u);
    const CandleStick m5 = bars[InstrumentTimeframe::m5][0];
    // The stream gives start in seconds and bars are in milliseconds.
    EXPECT_EQ(m5.time, start * 1000);
    EXPECT_EQ(m5.open, 61000);
    EXPECT_EQ(m5.close, 61050.25);
    EXPECT_EQ(m5.high, 61100.5);
    EXPECT_EQ(m5.low, 60900);
    EXPECT_EQ(m5.volume, 12.5);
    EXPECT_FALSE(m5.isFiller);
    ASSERT_EQ(bars[InstrumentTimeframe::h1].size(), 1u);
    // start is 35 minutes past an hour, so (start - 35*60)*1000 is that hour's start in ms, the h1
    // bar's time.
    EXPECT_EQ(bars[InstrumentTimeframe::h1][0].time, (start - 35 * 60) * 1000) << "timed at the hour";
    EXPECT_EQ(bars.count(InstrumentTimeframe::m1), 0u);
}

// A chart's h1 series fed by the connector's live bars: the hour's volume grows by what each
// 5-minute candle adds, and a new hour starts from its own first 5-minute volume.
TEST(CoinbaseStreams, AnHourBarAddsTheVolumeOfEachFiveMinuteCandle) {
    StreamFixture f;
    const InstrumentPtr btc = f.instrument("BTC-EUR");
    const qint64 hour = test::utc(2024, 5, 10, 10);
    // The history's only h1 bar starts at hour with volume 1000; live candles add to this bar.
    auto history = std::make_shared<test::ScriptedPagesIterator>(btc->ticker(), InstrumentTimeframe::h1);
    history->pages[""] = {{CandleStick{hour, false, 60000, 61000, 61200, 59900, 1000.0}}, QString()};
    auto broker = std::make_shared<test::FakeCandleBroker>();
    broker->connected = "Coinbase";
    // The fake broker hands this history to any ticker and timeframe the list asks for.
    broker->makeIterator = [&](const Ticker&, InstrumentTimeframe) { return history; };
    auto list = CandleStickListFactory(broker).create(btc, InstrumentTimeframe::h1);
    // The series must finish loading before the subscription, so live bars land on the loaded hour
    // bar.
    auto loading = test::startTask(list->initialize());
    ASSERT_TRUE(pumpUntil([&] { return loading->done; }));
    // Each bar from the connector is passed on to the fake broker the list was created from.
    auto subscription = f.connector->subscribeToCandlesticksUpdates(
        {btc, InstrumentTimeframe::h1}, [&](const CandleNotificationEvent& e) { broker->live(e); });

    // start is in ms and is sent as seconds. Every price field takes the close value (%4), so only
    // the volume changes between steps.
    const auto candle = [&](const char* type, qint64 start, double volume, double close) {
        f.stream.send(QStringLiteral(R"({"channel":"candles","events":[{"type":"%1","candles":[{"start":"%2",)"
                                     R"("high":"%4","low":"%4","open":"%4","close":"%4","volume":"%3",)"
                                     R"("product_id":"BTC-EUR"}]}]})")
                          .arg(type).arg(start / 1000).arg(volume).arg(close)
                          .toUtf8());
    };
    struct Step {
        const char* type;
        qint64 start;
        double volume;
        double expected;  // the newest bar's volume afterwards
    };
    const qint64 m5 = 5 * 60'000;
    // The snapshot's 10 is already part of the history's 1000. Updating the same candle to 12 adds
    // the difference, 2, giving 1002; repeating it adds nothing. The next candle adds 3 (1005).
    // hour + 12*m5 is the next hour, so a new bar starts at 4 and then becomes 6.5.
    const std::vector<Step> steps = {
        {"snapshot", hour + 7 * m5, 10, 1000},  // counted by the history already
        {"update", hour + 7 * m5, 12, 1002},
        {"update", hour + 7 * m5, 12, 1002},
        {"update", hour + 8 * m5, 3, 1005},      // the next 5-minute candle
        {"update", hour + 12 * m5, 4, 4},        // the next hour
        {"update", hour + 12 * m5, 6.5, 6.5},
    };
    for (const Step& step : steps) {
        // The step index appears in failures.
        SCOPED_TRACE(std::to_string(&step - steps.data()));
        candle(step.type, step.start, step.volume, 61000);
        // first() is the newest bar.
        ASSERT_TRUE(pumpUntil([&] { return list->first().volume == step.expected; }))
            << "volume " << list->first().volume.value_or(-1);
    }
    // One bar for the loaded hour and one for the hour the live candles opened.
    EXPECT_EQ(list->length(), 2u);
    EXPECT_EQ(list->first().time, hour + 12 * m5);
}

TEST(CoinbaseStreams, ATickerSetsTheStatisticsButNotTheReferencePrice) {
    StreamFixture f;
    const InstrumentPtr btc = f.instrument("BTC-EUR");
    btc->stats.reference.close = 50000;
    int events = 0;
    auto s = f.connector->subscribeToTickerStatsUpdates(btc, [&](const TickerStatsNotificationEvent& e) {
        ++events;
        EXPECT_FALSE(e.info.has_value());
    });
    f.stream.send(R"({"channel":"ticker","events":[{"type":"snapshot","tickers":[{"type":"ticker","product_id":"BTC-EUR",)"
                  R"("price":"61000.5","volume_24_h":"1234.5","price_percent_chg_24_h":"2.5","best_bid":"61000",)"
                  R"("best_ask":"61001"}]}]})");
    ASSERT_TRUE(pumpUntil([&] { return events == 1; }));
    // price_percent_chg_24_h is a percent: "2.5" becomes a ratio of 0.025.
    EXPECT_DOUBLE_EQ(btc->stats.priceChangeRatio, 0.025);
    EXPECT_EQ(btc->stats.current.close, 61000.5);
    EXPECT_EQ(btc->stats.volume24h, 1234.5);
    EXPECT_EQ(btc->stats.bid, 61000);
    EXPECT_EQ(btc->stats.ask, 61001);
    EXPECT_EQ(btc->stats.reference.close, 50000);
}

TEST(CoinbaseStreams, ANonJsonFrameIsLoggedAndTheNextOneHandled) {
    StreamFixture f;
    test::TempSupportFolder logs;
    const InstrumentPtr eth = f.instrument("ETH-USD");
    int events = 0;
    auto s = f.connector->subscribeToTickerStatsUpdates(eth, [&](const auto&) { ++events; });
    // Text that is not JSON, then JSON with no events: neither produces an event, and the third
    // frame still must.
    f.stream.send("<html>bad gateway</html>");
    f.stream.send(R"({"channel":"ticker"})");
    f.stream.send(R"({"channel":"ticker","events":[{"type":"update","tickers":[{"product_id":"ETH-USD","price":"3000",)"
                  R"("volume_24_h":"1","price_percent_chg_24_h":"-1","best_bid":"2999","best_ask":"3001"}]}]})");
    ASSERT_TRUE(pumpUntil([&] { return events == 1; }));
    EXPECT_EQ(eth->stats.current.close, 3000);
    EXPECT_TRUE(logs.logText().contains("Malformed reply from Coinbase")) << logs.logText().toStdString();
    // The log names the missing events key and never contains the authorization header.
    EXPECT_TRUE(logs.logText().contains("events")) << logs.logText().toStdString();
    EXPECT_FALSE(logs.logText().contains("Bearer"));
}

// Counts the reconnections the stream asked the clock for (1 s after the first drop).
long reconnectsAsked(const test::FakeClock& clock) {
    // Only delays of exactly 1000 ms are counted; a reconnect asked with any other delay is not.
    const auto& delays = clock.requestedDelays();
    return std::count(delays.begin(), delays.end(), 1000);
}

TEST(CoinbaseStreams, ADroppedStreamReconnectsWithBackoffAndResubscribesInFull) {
    StreamFixture f;
    auto h1 = f.connector->subscribeToCandlesticksUpdates({f.instrument("BTC-EUR"), InstrumentTimeframe::h1}, [](const auto&) {});
    auto eth = f.connector->subscribeToTickerStatsUpdates(f.instrument("ETH-USD"), [](const auto&) {});
    // Subscribing h1 then the ticker makes 1 + 2 + 3 = 6 frames.
    f.received(6);
    const long before = reconnectsAsked(*f.clock);
    f.stream.received.clear();
    test::TempSupportFolder logs;
    f.stream.closeNewest();
    ASSERT_TRUE(pumpUntil([&] { return reconnectsAsked(*f.clock) > before; }));
    EXPECT_TRUE(logs.logText().contains("Coinbase - Stream closed"));
    // The reconnect waits on the fake clock, so nothing reopens until the clock moves by the 1 s
    // asked for.
    f.clock->advance(1000ms);
    ASSERT_TRUE(pumpUntil([&] { return f.stream.received.size() == 3; }));
    // The new connection gets one heartbeats frame and then each channel once, instead of
    // replaying the earlier sequence.
    EXPECT_EQ(f.stream.received, (QStringList{heartbeats, candlesOf(R"("BTC-EUR")"), tickersOf(R"("ETH-USD")")}));
    EXPECT_EQ(f.stream.connections, 2);

    // After the disconnection nothing reconnects.
    f.disconnect();
    ASSERT_TRUE(pumpUntil([&] { return f.stream.openConnections() == 0; }));
    // Well past any reconnect delay; after a deliberate disconnect the connection count must stay
    // at 2.
    f.clock->advance(120s);
    test::deliver();
    EXPECT_EQ(f.stream.connections, 2);
}

TEST(CoinbaseStreams, AnIdleStreamTheExchangeClosesIsOpenedAgain) {
    CoinbaseFixture f;
    f.connect();
    f.stream.received.clear();
    // The connection subscribed only to heartbeats, so it is closed as idle.
    f.stream.closeIdle();
    ASSERT_TRUE(pumpUntil([&] { return reconnectsAsked(*f.clock) > 0; }));
    f.clock->advance(1000ms);
    ASSERT_TRUE(pumpUntil([&] { return f.stream.received.size() == 1; }));
    // The reopened stream subscribes to heartbeats only, because there is no market channel to
    // resend.
    EXPECT_EQ(f.stream.received, QStringList{heartbeats});
    EXPECT_EQ(f.stream.openConnections(), 1);
}

}  // namespace
}  // namespace zt
