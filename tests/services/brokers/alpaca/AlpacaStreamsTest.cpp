#include "services/brokers/alpaca/AlpacaBrokerConnector.h"

#include "AlpacaTestSupport.h"
#include "core/result/ServerException.h"
#include "services/brokers/alpaca/AlpacaStream.h"

namespace zt {
namespace {

using namespace std::chrono_literals;
using test::AlpacaFixture;
using test::asset;
using test::await;
using test::deliver;
using test::pumpUntil;

// The subscription frame lists only the symbol, not the timeframe, so every AAPL channel yields
// this same text.
const QString aaplSubscription = R"({"action":"subscribe","quotes":["AAPL"],"bars":["AAPL"]})";

TEST(AlpacaStreams, AuthenticateOnTheFirstMessageAndSubscribeEachCandleChannelOnTheSecond) {
    AlpacaFixture f;
    f.connect();
    // One authentication frame per stream, carrying the token, and nothing else yet.
    EXPECT_EQ(f.stocks.received, QStringList{test::authenticationText("alpaca-token-1")});
    EXPECT_EQ(f.crypto.received, QStringList{test::authenticationText("alpaca-token-1")});

    f.loadAssets(Json::array({asset("AAPL", "us_equity"), asset("BTC/USD", "crypto")}));
    const InstrumentPtr aapl = f.instrument("AAPL");
    const InstrumentPtr btc = f.instrument("BTC/USD");
    auto h1 = f.connector->subscribeToCandlesticksUpdates({aapl, InstrumentTimeframe::h1}, [](const auto&) {});
    auto d1 = f.connector->subscribeToCandlesticksUpdates({aapl, InstrumentTimeframe::d1}, [](const auto&) {});
    auto b1 = f.connector->subscribeToCandlesticksUpdates({btc, InstrumentTimeframe::m1}, [](const auto&) {});
    // Every new channel sends the subscriptions of all channels again, each on its own stream:
    // AAPL once, then twice (two timeframes), then twice more with BTC/USD on the crypto stream.
    ASSERT_TRUE(pumpUntil([&] { return f.crypto.received.size() == 2; }));
    ASSERT_TRUE(pumpUntil([&] { return f.stocks.received.size() == 6; }));
    // mid(1) skips the auth frame; the five frames are 1 for h1, 2 after d1 and 2 after BTC/USD,
    // all identical because the timeframe is not in the frame.
    EXPECT_EQ(f.stocks.received.mid(1), QStringList(5, aaplSubscription));
    EXPECT_EQ(f.crypto.received.last(), R"({"action":"subscribe","quotes":["BTC/USD"],"bars":["BTC/USD"]})");
}

TEST(AlpacaStreams, EveryQuoteOfAFrameUpdatesItsInstrument) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity"), asset("MSFT", "us_equity")}));
    const InstrumentPtr aapl = f.instrument("AAPL");
    const InstrumentPtr msft = f.instrument("MSFT");
    int aaplEvents = 0;
    int msftEvents = 0;
    auto a = f.connector->subscribeToTickerStatsUpdates(aapl, [&](const auto&) { ++aaplEvents; });
    auto m = f.connector->subscribeToTickerStatsUpdates(msft, [&](const auto&) { ++msftEvents; });
    // One frame carries two quotes; the MSFT quote has no "t" field and integer prices, and is
    // still applied, 410 reading as 410.0.
    f.stocks.send(R"([{"T":"q","S":"AAPL","ap":190.5,"bp":190.25,"t":"2024-05-10T14:00:00Z"},)"
                  R"({"T":"q","S":"MSFT","ap":410,"bp":409.5}])");
    ASSERT_TRUE(pumpUntil([&] { return aaplEvents == 1 && msftEvents == 1; }));
    EXPECT_EQ(aapl->stats.ask, 190.5);
    EXPECT_EQ(aapl->stats.bid, 190.25);
    EXPECT_EQ(msft->stats.ask, 410.0);

    // A quote with a price as text fails alone; a frame that is no list is dropped; the stream goes on.
    test::TempSupportFolder logs;
    // The AAPL quote has its ask as text and is skipped while the MSFT quote beside it applies,
    // raising msftEvents to 2; the next frame is an object, not a list, and is dropped whole.
    f.stocks.send(R"([{"T":"q","S":"AAPL","ap":"191","bp":190},{"T":"q","S":"MSFT","ap":411,"bp":410}])");
    f.stocks.send(R"({"T":"q"})");
    f.stocks.send(R"([{"T":"q","S":"AAPL","ap":192,"bp":191}])");
    // Frames are handled in order, so once the last AAPL quote arrives the earlier frames are done
    // and msftEvents can be checked without waiting.
    ASSERT_TRUE(pumpUntil([&] { return aaplEvents == 2; }));
    EXPECT_EQ(msftEvents, 2);
    EXPECT_EQ(aapl->stats.ask, 192.0);
    EXPECT_TRUE(logs.logText().contains("Malformed frame from Alpaca")) << logs.logText().toStdString();
}

TEST(AlpacaStreams, AStreamErrorIsShownAndLoggedAndTheStreamGoesOn) {
    AlpacaFixture f;
    f.connect();
    test::TempSupportFolder logs;
    // Code 406 has a known text, so it becomes a notice shown to the user as well as a log line.
    f.stocks.send(R"([{"T":"error","code":406,"msg":"connection limit exceeded"}])");
    ASSERT_TRUE(pumpUntil([&] { return !f.notices.isEmpty(); }));
    EXPECT_EQ(f.notices, QStringList{"connection limit exceeded: You already have an ongoing authenticated session."});
    EXPECT_TRUE(logs.logText().contains("alpaca stream error 406"));
    // The log line must name the code but never the token that signed the stream in.
    EXPECT_FALSE(logs.logText().contains("alpaca-token-1")) << "the token never reaches the log";
    // An error frame alone does not close the stream or change its state.
    EXPECT_EQ(f.connector->stocksStreamState(), AlpacaDataStreamState::streaming);

    // An unknown code is only logged.
    f.stocks.send(R"([{"T":"error","code":410,"msg":"invalid subscribe action for this feed"}])");
    ASSERT_TRUE(pumpUntil([&] { return logs.logText().contains("alpaca stream error 410"); }));
    EXPECT_EQ(f.notices.size(), 1);
}

TEST(AlpacaStreams, AStreamTheServerClosedIsReopenedWithGrowingPauses) {
    AlpacaFixture f;
    f.connect();
    f.loadAssets(Json::array({asset("AAPL", "us_equity")}));
    auto h1 = f.connector->subscribeToCandlesticksUpdates({f.instrument("AAPL"), InstrumentTimeframe::h1},
                                                          [](const auto&) {});
    // Two frames: the auth frame, then the subscription for the h1 channel.
    ASSERT_TRUE(pumpUntil([&] { return f.stocks.received.size() == 2; }));

    // Closing from the server side puts the stream back to connecting and asks the clock for a
    // first pause of 1000 ms.
    f.stocks.closeNewest();
    ASSERT_TRUE(pumpUntil([&] { return f.connector->stocksStreamState() == AlpacaDataStreamState::connecting; }));
    ASSERT_TRUE(pumpUntil([&] { return f.clock->requestedDelays().back() == 1000; }));
    // One millisecond short of the pause, no new connection is made; the next millisecond
    // completes it.
    f.clock->advance(999ms);
    deliver();
    EXPECT_EQ(f.stocks.connections, 1);
    f.clock->advance(1ms);
    // Reopened, then authenticated and subscribed again.
    ASSERT_TRUE(pumpUntil([&] { return f.connector->stocksStreamState() == AlpacaDataStreamState::streaming; }));
    EXPECT_EQ(f.stocks.connections, 2);
    ASSERT_TRUE(pumpUntil([&] { return f.stocks.received.size() == 4; }));
    // mid(2) skips the first session's frames; the reopened stream signs in again and resubscribes
    // the same channel.
    EXPECT_EQ(f.stocks.received.mid(2), (QStringList{test::authenticationText("alpaca-token-1"), aaplSubscription}));
    // Only the closed stream is reopened; the crypto stream keeps its first connection.
    EXPECT_EQ(f.crypto.connections, 1);

    // A disconnection made here is final.
    const auto timers = f.clock->requestedDelays().size();
    f.disconnect();
    deliver();
    EXPECT_FALSE(f.clock->nextDueIn().has_value());
    EXPECT_EQ(f.clock->requestedDelays().size(), timers) << "no reopening was scheduled";
}

// The market-data stream takes an API key id and secret; when it refuses the OAuth sign-in, the
// user is told once, the stream is not tried again for this connection, and the snapshots bring
// the quotes and live bars of every watched or charted symbol.
TEST(AlpacaStreams, AStreamThatRefusesTheOAuthSignInLeavesQuotesToTheSnapshots) {
    AlpacaFixture f;
    f.stocks.expectAuthentication(R"({"action":"auth","key":"AKNOTATOKEN","secret":"api-secret"})");
    test::TempSupportFolder logs;
    ASSERT_TRUE(await(f.connector->connect()));
    // The refused stream is closed and a single notice tells the user quotes come from snapshots.
    ASSERT_TRUE(pumpUntil([&] { return !f.notices.isEmpty() && f.stocks.openConnections() == 0; }));
    EXPECT_EQ(f.notices, QStringList{AlpacaWS::snapshotFallbackMessage});
    // The state stays connecting even though no reopening is tried.
    EXPECT_EQ(f.connector->stocksStreamState(), AlpacaDataStreamState::connecting);
    ASSERT_TRUE(pumpUntil([&] { return f.connector->cryptosStreamState() == AlpacaDataStreamState::streaming; }));
    EXPECT_TRUE(logs.logText().contains("alpaca stream error 402")) << logs.logText().toStdString();
    EXPECT_FALSE(logs.logText().contains("alpaca-token-1"));

    f.loadAssets(Json::array({asset("AAPL", "us_equity")}));
    const InstrumentPtr aapl = f.instrument("AAPL");
    std::vector<CandleStick> bars;
    auto chart = f.connector->subscribeToCandlesticksUpdates(
        {aapl, InstrumentTimeframe::h1}, [&](const CandleNotificationEvent& e) { bars.push_back(*e.info); });
    // The route is added after subscribing; its target must match the snapshot request, query
    // included.
    f.rest.route("GET /data/v2/stocks/snapshots?symbols=AAPL", 200, QByteArray(R"({"AAPL":{
        "latestTrade":{"p":190.4,"s":10,"t":"2024-05-10T14:20:00Z"},"latestQuote":{"ap":190.5,"bp":190.25}}})"));
    // Up to three rounds, each firing the next due timer on the fake clock and waiting a bounded
    // time for a bar, stopping as soon as one arrives.
    for (int cycle = 0; cycle < 3 && bars.empty(); ++cycle) {
        ASSERT_TRUE(pumpUntil([&] { return f.clock->nextDueIn().has_value(); }));
        f.clock->advanceToNext();
        pumpUntil([&] { return !bars.empty(); }, 500);
    }
    ASSERT_EQ(bars.size(), 1u);
    // The bar's close comes from the snapshot's latest trade and the ask from its latest quote.
    EXPECT_EQ(bars[0].close, 190.4);
    EXPECT_EQ(aapl->stats.ask, 190.5);
    EXPECT_EQ(f.stocks.connections, 1) << "the refused stream is not reopened";
    EXPECT_EQ(f.notices.size(), 1);
}

TEST(AlpacaStreams, ReopeningWaitsLongerAfterEachFailureUpToAMinute) {
    auto clock = std::make_shared<test::FakeClock>();
    // Held in a unique_ptr so the server can be destroyed mid-test; "t" is the only token it
    // accepts.
    auto stand = std::make_unique<test::AlpacaStreamStandIn>(test::authenticationText("t"));
    const QUrl url(stand->url());
    // The stream is driven directly, without a connector, so only its own reopening timers are
    // seen.
    AlpacaStream stream(QStringLiteral("stocks"), clock);
    await(stream.open(url));
    stand.reset();  // the server goes away
    std::vector<qint64> pauses;
    // Each failed attempt to reach the gone server schedules the next pause; eight rounds reach
    // the cap twice.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(pumpUntil([&] { return clock->nextDueIn().has_value(); }));
        pauses.push_back(*clock->nextDueIn());
        clock->advanceToNext();
    }
    // Pauses double from 1000 ms: 32000 doubled is 64000, which is capped at 60000, and every
    // later pause stays at 60000.
    EXPECT_EQ(pauses, (std::vector<qint64>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
    // Closing cancels the pending reopening, so no timer is left due.
    stream.close();
    EXPECT_FALSE(clock->nextDueIn().has_value());
}

TEST(AlpacaStreams, MessageTexts) {
    // The token goes in as the secret with its quote escaped, and the key is always "oauth"; the
    // frame keeps spaces after the colons, unlike the compact subscription frame.
    EXPECT_EQ(AlpacaWS::authenticationMessage("a\"b"), R"({"action": "auth", "key": "oauth", "secret": "a\"b"})");
    EXPECT_EQ(AlpacaWS::subscriptionMessage("BTC/USD"), R"({"action":"subscribe","quotes":["BTC/USD"],"bars":["BTC/USD"]})");
    EXPECT_EQ(AlpacaWS::errorText(402), "auth failed: You have provided invalid authentication credentials.");
    EXPECT_EQ(AlpacaWS::errorText(500),
              "internal error: An unexpected error occurred on our end and Alpaca is investigating the issue.");
    // A code without a known text gives no text, which is why such errors are only logged.
    EXPECT_EQ(AlpacaWS::errorText(410), std::nullopt);
    EXPECT_EQ(QString::fromStdString(enumInfoOf<AlpacaDataStreamState>().text(AlpacaDataStreamState::streaming)),
              "AlpacaDataStreamState.streaming");
}

}  // namespace
}  // namespace zt
