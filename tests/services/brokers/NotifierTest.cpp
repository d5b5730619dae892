/*
 * Checks the notifier hubs, which share one broker channel per key among all of that key's
 * listeners. CandlesNotifier keys a channel by instrument object plus timeframe, and
 * TickerStatsNotifier keys it by ticker. The fixture's onChannelSubscribe hook counts each channel
 * it opens and attaches a new FakeSocket, so each test can see when a channel opens and what close
 * code its socket gets. subscribe returns a StreamSubscription handle that holds the listener:
 * cancelling it, dropping it or overwriting it unsubscribes. Events reach listeners only after
 * deliver().
 */
#include "services/brokers/Notifier.h"

#include "BrokersTestSupport.h"

namespace zt {
namespace {

using test::deliver;
using test::FakeSocket;
using test::tickerOf;
using TF = InstrumentTimeframe;

// A candle hub whose connector opens one fake socket per channel.
class NotifierTest : public ::testing::Test {
protected:
    CandlesNotifier hub;
    std::vector<std::shared_ptr<FakeSocket>> sockets;
    int channelsOpened = 0;
    InstrumentPtr btc = std::make_shared<Instrument>(tickerOf("Binance", "BTCUSDT"));
    TickerWithTimeFrame hourly{btc, TF::h1};

    void SetUp() override {
        // Called once for each new channel, so the sockets vector follows the order in which
        // channels open.
        hub.onChannelSubscribe = [this](CandlesNotifier::Channel& channel, const TickerWithTimeFrame&) {
            ++channelsOpened;
            sockets.push_back(std::make_shared<FakeSocket>());
            channel.webSocket = sockets.back();
        };
    }
    StreamSubscription listen(const TickerWithTimeFrame& key, std::vector<CandleNotificationEvent>* into = nullptr) {
        return hub.subscribe(key, [into](const CandleNotificationEvent& e) {
            if (into) into->push_back(e);
        });
    }
};

TEST_F(NotifierTest, TwoListenersShareOneChannelAndTheLastToLeaveClosesIt) {
    std::vector<CandleNotificationEvent> first, second;
    auto a = listen(hourly, &first);
    auto b = listen(hourly, &second);
    EXPECT_EQ(channelsOpened, 1);
    ASSERT_EQ(hub.channels().size(), 1u);

    hub.notify(hourly, {.info = CandleStick{1000, false, 1, 2, 3, 0.5, 7.0}});
    deliver();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].key, hourly);
    EXPECT_EQ(second[0].info->time, 1000);

    // The channel stays open while b still listens, and it closes with code 1000 only when the
    // last listener leaves.
    hub.unsubscribe(hourly, a);
    EXPECT_EQ(hub.channels().size(), 1u);
    EXPECT_TRUE(sockets[0]->closeCodes.empty());
    hub.unsubscribe(hourly, b);
    EXPECT_TRUE(hub.channels().empty());
    EXPECT_EQ(sockets[0]->closeCodes, std::vector<int>{1000});

    // A new listener of the key opens a new channel.
    auto c = listen(hourly);
    // The closed channel is not reused; the same key opens a second channel.
    EXPECT_EQ(channelsOpened, 2);
}

TEST_F(NotifierTest, CancellingOrDroppingTheHandleActsAsUnsubscribe) {
    auto a = listen(hourly);
    {
        auto b = listen(hourly);
        // With a cancelled, b alone keeps the channel open until it goes out of scope.
        a.cancel();
        EXPECT_EQ(hub.channels().size(), 1u);
    }  // b dropped: the last listener left
    EXPECT_TRUE(hub.channels().empty());
    EXPECT_EQ(sockets[0]->closeCodes, std::vector<int>{1000});

    // A handle moved elsewhere keeps its channel open; only the moved-to handle counts.
    auto moved = listen(hourly);
    // Only the moved-to handle counts: the moved-from one unsubscribes nothing, and assigning an
    // empty handle to holder releases the channel.
    StreamSubscription holder = std::move(moved);
    EXPECT_EQ(hub.channels().size(), 1u);
    holder = StreamSubscription();
    EXPECT_TRUE(hub.channels().empty());
}

TEST_F(NotifierTest, HandlesOutliveTheirHub) {
    StreamSubscription kept;
    {
        CandlesNotifier shortLived;
        kept = shortLived.subscribe(hourly, [](const CandleNotificationEvent&) {});
    }
    // Cancelling after the hub is destroyed does nothing, and the handle still reports itself
    // inactive.
    kept.cancel();  // nothing left to release, nothing breaks
    EXPECT_FALSE(kept.isActive());
}

TEST_F(NotifierTest, UnsubscribeOfAKeyWithoutAChannelStillCancels) {
    std::vector<CandleNotificationEvent> got;
    auto a = listen(hourly, &got);
    TickerWithTimeFrame other{btc, TF::d1};
    // Unsubscribing under a key with no channel still cancels the handle, which then releases its
    // own hourly channel, so later notifications reach nobody.
    hub.unsubscribe(other, a);
    EXPECT_FALSE(a.isActive());
    EXPECT_TRUE(hub.channels().empty()) << "the cancelled handle released its own channel";
    hub.notify(hourly);
    deliver();
    EXPECT_TRUE(got.empty());
}

TEST_F(NotifierTest, KeysAreTheSameInstrumentObjectAndTimeframe) {
    // The twin has an equal ticker but is another object, so the hub opens a separate channel for
    // it: three channels for three keys.
    auto twin = std::make_shared<Instrument>(btc->ticker());  // equal ticker, another object
    auto a = listen(hourly);
    auto b = listen({twin, TF::h1});
    auto c = listen({btc, TF::d1});
    EXPECT_EQ(hub.channels().size(), 3u);
}

TEST_F(NotifierTest, NotifyReachesEveryMatchingChannelWithItsOwnKey) {
    std::vector<CandleNotificationEvent> hourlyEvents, dailyEvents, otherEvents;
    TickerWithTimeFrame daily{btc, TF::d1};
    TickerWithTimeFrame eth{std::make_shared<Instrument>(tickerOf("Binance", "ETHUSDT")), TF::h1};
    auto a = listen(hourly, &hourlyEvents);
    auto b = listen(daily, &dailyEvents);
    auto c = listen(eth, &otherEvents);

    std::vector<TickerWithTimeFrame> prepared;
    const auto sameSymbol = [](const TickerWithTimeFrame& channel, const TickerWithTimeFrame& key) {
        return channel.instrument->ticker() == key.instrument->ticker();
    };
    // The comparator matches channels by ticker, so hourly and daily match and ETH does not.
    // onPreNotify runs once for each matching channel, and each event carries that channel's key
    // and no candle info, since none was given.
    hub.notify(hourly, {.comparator = sameSymbol, .onPreNotify = [&](const TickerWithTimeFrame& k) { prepared.push_back(k); }});
    deliver();
    EXPECT_EQ(prepared, (std::vector{hourly, daily}));
    ASSERT_EQ(hourlyEvents.size(), 1u);
    ASSERT_EQ(dailyEvents.size(), 1u);
    EXPECT_EQ(dailyEvents[0].key, daily);
    EXPECT_FALSE(dailyEvents[0].info.has_value());
    EXPECT_TRUE(otherEvents.empty());

    // No matching channel: nothing at all.
    hub.notify({btc, TF::w1});
    deliver();
    EXPECT_EQ(hourlyEvents.size(), 1u);
}

TEST_F(NotifierTest, DisconnectAllClosesSocketsAndKeepsListeners) {
    std::vector<CandleNotificationEvent> got;
    auto a = listen(hourly, &got);
    auto b = listen({btc, TF::d1});
    // Each socket is closed once with code 1000 and cleared, but the channels and their listeners
    // remain, so notifications still arrive.
    hub.disconnectWSAll();
    EXPECT_EQ(sockets[0]->closeCodes, std::vector<int>{1000});
    EXPECT_EQ(sockets[1]->closeCodes, std::vector<int>{1000});
    EXPECT_EQ(hub.channels().size(), 2u);
    EXPECT_EQ(hub.channels()[0]->webSocket, nullptr);
    hub.notify(hourly);
    deliver();
    EXPECT_EQ(got.size(), 1u);
    // The last listener leaving closes no socket twice.
    a.cancel();
    // The socket was already cleared, so the last listener leaving adds no second close.
    EXPECT_EQ(sockets[0]->closeCodes.size(), 1u);
}

TEST(TickerStatsNotifier, InstrumentKeysCompareByTicker) {
    TickerStatsNotifier hub;
    int opened = 0;
    hub.onChannelSubscribe = [&](TickerStatsNotifier::Channel&, const InstrumentPtr&) { ++opened; };
    auto one = std::make_shared<Instrument>(tickerOf("Coinbase", "BTC/USD"));
    auto same = std::make_shared<Instrument>(tickerOf("Coinbase", "BTCUSD"));
    std::vector<TickerStatsNotificationEvent> got;
    auto a = hub.subscribe(one, [&](const TickerStatsNotificationEvent& e) { got.push_back(e); });
    auto b = hub.subscribe(same, [&](const TickerStatsNotificationEvent& e) { got.push_back(e); });
    // The two tickers differ only by a slash, yet Ticker equality treats them as one key, so a
    // single channel opens and both listeners receive the notification.
    EXPECT_EQ(opened, 1);
    hub.notify(same);
    deliver();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].key, one) << "the event carries the channel's own key";
}

}  // namespace
}  // namespace zt
