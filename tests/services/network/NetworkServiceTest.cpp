/*
 * Tests the network service: connectivity answers and HTTP reports become its online flag, three
 * timed problem windows and the events it posts. The fixture builds the service over a fake clock
 * and a local fake connectivity source and records every event type in order. Each test calls
 * initialize() first and settle() before checking events, because deliveries arrive through the
 * event loop. Further tests cover the view mixin's hooks, the HTTP client feeding its reports to
 * the service, and the Qt platform source, which answers and follows the real platform.
 */
#include "services/network/NetworkService.h"
#include "services/network/NetworkServiceStateMixin.h"

#include "core/http/HttpErrors.h"
#include "core/http/SmartHttpClient.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace zt {
namespace {

using namespace std::chrono_literals;

// Unlike the shared fake, change() here only posts and leaves now untouched, so
// checkConnectivity() keeps giving the first answer and only the stream carries what following
// learns.
class FakeConnectivity final : public ConnectivitySource {
public:
    ConnectivityResults now{ConnectivityResult::wifi};
    BroadcastStream<ConnectivityResults> stream;

    // What following the platform learns, unlike the first answer.
    std::optional<ConnectivityResults> followed;

    QCoro::Task<ConnectivityResults> checkConnectivity() override { co_return now; }
    BroadcastStream<ConnectivityResults>& changes() override { return stream; }
    void change(ConnectivityResults results) { stream.post(std::move(results)); }
    void follow() override {
        // With nothing set, following posts nothing; otherwise the service receives the answer
        // exactly like any other change.
        if (followed) change(*followed);
    }
};

class NetworkServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    // Declared after clock and connectivity, so both already exist when the service is built from
    // them.
    NetworkService service{connectivity, clock};
    std::vector<NetworkEventType> events;
    // Built after the service, so it can subscribe; every posted event type is appended here in
    // order.
    StreamSubscription subscription = service.events().listen([this](const NetworkEvent& e) { events.push_back(e.type); });

    // Drives the initialize task on the event loop; pumpUntil fails the test if the task never
    // ends, and get() takes its result.
    void initialize() {
        auto outcome = test::startTask(service.initialize());
        ASSERT_TRUE(test::pumpUntil([&] { return outcome->done; }));
        outcome->get();
    }
    // Lets queued deliveries through.
    void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
    // Each of the three getters returns true once its problem window has closed, as the
    // fifteen-second test shows for each, so this holds only when no problem is marked.
    bool allQuiet() const { return service.isStable() && service.isErrorsDetected() && service.isSlow(); }
};

TEST_F(NetworkServiceTest, StartsOfflineAndComesOnlineWithoutPastProblems) {
    // Before initialize no connectivity answer has been read, so the service counts as offline.
    EXPECT_FALSE(service.isOnline());
    initialize();
    settle();
    EXPECT_TRUE(service.isOnline());
    EXPECT_TRUE(allQuiet());
    // The first answer (wifi) moves the service online once, and nothing is marked from before.
    EXPECT_EQ(events, std::vector<NetworkEventType>{NetworkEventType::connected});
}

// The first answer may come from a cheaper probe; what following the platform learns then
// changes the state as any change does.
TEST_F(NetworkServiceTest, FollowingThePlatformCorrectsTheFirstAnswer) {
    // Set before initialize, but checkConnectivity() still answers wifi, so the service starts
    // online; only following posts the none answer.
    connectivity->followed = ConnectivityResults{ConnectivityResult::none};
    initialize();
    ASSERT_TRUE(service.isOnline());
    service.followPlatform();
    settle();
    // The posted none answer takes the service offline and adds disconnected after the earlier
    // connected.
    EXPECT_FALSE(service.isOnline());
    EXPECT_EQ(events, std::vector<NetworkEventType>({NetworkEventType::connected, NetworkEventType::disconnected}));
}

// Each report marks its own window for exactly 15000 ms and posts its own event once; a retry
// report posts nothing.
TEST_F(NetworkServiceTest, EachReportMarksItsProblemForFifteenWholeSeconds) {
    struct Case {
        std::function<void()> report;
        std::function<bool()> quiet;
        NetworkEventType event;
    };
    initialize();
    const std::vector<Case> cases = {
        {[&] { service.reportHttpConnectionError(); }, [&] { return service.isStable(); }, NetworkEventType::disconnected},
        {[&] { service.reportHttpCommunicationError(); }, [&] { return service.isErrorsDetected(); },
         NetworkEventType::communication_errors},
        {[&] { service.reportHttpSlowQueries(); }, [&] { return service.isSlow(); }, NetworkEventType::slow_network},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left, including any event posted when its window closed,
        // so only this report's event is compared.
        settle();
        events.clear();
        c.report();
        settle();
        EXPECT_EQ(events, std::vector<NetworkEventType>{c.event});
        EXPECT_TRUE(service.isOnline());  // a report never changes the online flag
        EXPECT_FALSE(c.quiet());
        // One millisecond short of 15 s still leaves the window open; the next millisecond closes
        // it, so the window ends exactly 15000 ms after the report.
        clock->advance(14999ms);
        EXPECT_FALSE(c.quiet());
        clock->advance(1ms);
        EXPECT_TRUE(c.quiet());
    }
    events.clear();
    // A retry is reported without marking a window, so no event follows.
    service.reportHttpRetry();
    settle();
    EXPECT_TRUE(events.empty());
}

// Every view following the service changes back at the window's end together; with a probe, a
// peer still out of reach keeps the problem without a word, and its first answer ends it.
TEST_F(NetworkServiceTest, AConnectionProblemEndsWhenItsWindowClosesOrItsPeerAnswersAgain) {
    initialize();
    // Path and query are given so the test can show the probe is asked about the origin only.
    const QUrl exchange("http://127.0.0.1:9001/api/v3/klines?symbol=BTCUSDT");
    // Each phase starts and ends with an empty event list, and each report must post exactly one
    // disconnected.
    const auto report = [&] {
        settle();
        events.clear();
        service.reportHttpUnreachable(exchange);
        settle();
        EXPECT_EQ(events, std::vector<NetworkEventType>{NetworkEventType::disconnected});
        events.clear();
    };

    // Without a probe: the window closes on its own, and says so.
    report();
    // Exactly one window length closes the problem on its own and posts connected.
    clock->advance(15s);
    settle();
    EXPECT_TRUE(service.isStable());
    EXPECT_EQ(events, std::vector<NetworkEventType>{NetworkEventType::connected});

    // With a probe: asked at each window's end, about the peer that could not be reached.
    bool answers = false;
    std::vector<QUrl> probed;
    // Installed before the second report; it records each origin asked about and answers with the
    // current value of answers.
    service.setProbe([&](QUrl origin) -> QCoro::Task<bool> {
        probed.push_back(origin);
        co_return answers;
    });
    report();
    clock->advance(15s);
    settle();
    // Only scheme, host and port reach the probe: the path and query of the reported URL are
    // dropped.
    EXPECT_EQ(probed, std::vector<QUrl>{QUrl("http://127.0.0.1:9001")});
    EXPECT_FALSE(service.isStable());
    // A failed probe keeps the window open and posts nothing, not even a second disconnected.
    EXPECT_TRUE(events.empty());
    clock->advance(15s);  // a second window, a second probe
    settle();
    EXPECT_EQ(probed.size(), 2u);
    EXPECT_FALSE(service.isStable());
    // The next window end probes again, now answered, which closes the problem and posts
    // connected.
    answers = true;
    clock->advance(15s);
    settle();
    EXPECT_TRUE(service.isStable());
    EXPECT_EQ(events, std::vector<NetworkEventType>{NetworkEventType::connected});

    // A request that reaches another peer says nothing of this one; one that reaches it ends it.
    report();
    // Port 9002 is a different origin, so reaching it leaves this problem in place.
    service.reportHttpReached(QUrl("http://127.0.0.1:9002/api/v3/ping"));
    EXPECT_FALSE(service.isStable());
    // Same origin with another path and query: reaching it ends the problem before the window
    // does.
    service.reportHttpReached(QUrl("http://127.0.0.1:9001/api/v3/klines?symbol=ETHUSDT"));
    settle();
    EXPECT_TRUE(service.isStable());
    EXPECT_EQ(events, std::vector<NetworkEventType>{NetworkEventType::connected});
    EXPECT_EQ(probed.size(), 3u);  // no probe after it ended
    // A whole minute later the probe count is unchanged: the ended problem schedules no further
    // probe.
    clock->advance(60s);
    EXPECT_EQ(probed.size(), 3u);
}

// A change between online kinds posts nothing; going offline keeps every mark, and coming back
// online clears all three.
TEST_F(NetworkServiceTest, ConnectivityChangesPostOnlyRealChangesAndClearProblemsWhenBackOnline) {
    initialize();
    settle();
    events.clear();
    // From wifi to ethernet plus vpn the service stays online, so there is no event to post.
    connectivity->change({ConnectivityResult::ethernet, ConnectivityResult::vpn});  // still online
    settle();
    EXPECT_TRUE(events.empty());

    // Both an empty set and a set holding only none count as offline.
    for (const ConnectivityResults& offline : {ConnectivityResults{}, ConnectivityResults{ConnectivityResult::none}}) {
        // All three windows are marked first, and their events cleared, so only the offline and
        // online changes are recorded.
        service.reportHttpConnectionError();
        service.reportHttpCommunicationError();
        service.reportHttpSlowQueries();
        settle();
        events.clear();
        connectivity->change(offline);
        settle();
        EXPECT_FALSE(service.isOnline());
        EXPECT_FALSE(allQuiet());  // going offline forgets nothing
        connectivity->change({ConnectivityResult::mobile});
        settle();
        EXPECT_TRUE(service.isOnline());
        EXPECT_TRUE(allQuiet());
        EXPECT_EQ(events, std::vector<NetworkEventType>({NetworkEventType::disconnected, NetworkEventType::connected}));
    }
}

// A view that records the hooks the mixin calls.
class RecordingView final : public NetworkServiceStateMixin {
public:
    std::vector<std::string> calls;
    // start and dispose expose the mixin's protected listening calls to the test.
    void start(NetworkService& service) { startNetworkListening(service); }
    void dispose() { stopNetworkListening(); }

protected:
    void onNetworkConnected() override { calls.push_back("connected"); }
    void onNetworkDisconnected() override { calls.push_back("disconnected"); }
    void onNetworkSlow() override { calls.push_back("slow"); }
    void onNetworkTryReconnect() override { calls.push_back("retry"); }
};

// A slow period lasts 30 s from the last slow report and calls the slow hook once per period; its
// end calls the connected hook.
TEST_F(NetworkServiceTest, ViewsFollowSlowPeriodsAndConnectionEvents) {
    initialize();
    settle();
    RecordingView view;
    view.start(service);
    // The service is already online when the view starts, so its status starts as connected.
    EXPECT_EQ(view.networkStatus(), NetworkServiceStateStatus::connected);

    service.reportHttpSlowQueries();
    settle();
    // Ten seconds into the period a second report restarts it, so it now ends 30 s after this
    // report, 40 s after the first.
    clock->advance(10s);
    service.reportHttpSlowQueries();  // restarts the period without a second call
    settle();
    EXPECT_EQ(view.calls, std::vector<std::string>{"slow"});
    // 29 s after the restart the period still runs; one more second ends it and calls
    // onNetworkConnected.
    clock->advance(29s);
    EXPECT_TRUE(view.isSlowPeriodRunning());
    clock->advance(1s);
    EXPECT_FALSE(view.isSlowPeriodRunning());
    EXPECT_EQ(view.calls, std::vector<std::string>({"slow", "connected"}));

    service.reportHttpSlowQueries();  // a new period
    // A communication error calls no hook, so the calls list shows only slow and then
    // disconnected.
    service.reportHttpCommunicationError();
    service.reportHttpConnectionError();
    settle();
    EXPECT_EQ(view.calls, std::vector<std::string>({"slow", "connected", "slow", "disconnected"}));

    view.dispose();  // no timer and no events after disposal
    EXPECT_FALSE(view.isSlowPeriodRunning());
    clock->advance(60s);
    // After disposal this report reaches no hook: the count stays at four.
    service.reportHttpConnectionError();
    settle();
    EXPECT_EQ(view.calls.size(), 4u);
}

TEST_F(NetworkServiceTest, HttpClientReportsReachTheService) {
    initialize();
    test::LocalHttpServer server;
    // The client takes the fake clock, so how long a request lasts is measured on it, and reaches
    // the service through the getter.
    SmartHttpClient client{"binance", nullptr, {clock, [this] { return &service; }}};
    auto send = [&](const QUrl& url) {
        auto outcome = test::startTask(client.get(url));
        EXPECT_TRUE(test::pumpUntil([&] { return outcome->done; }));
        return outcome;
    };
    settle();
    events.clear();

    // Advancing the fake clock by 12 s while the server handles the request makes it last 12 s:
    // the client still returns 200 but reports it as slow.
    server.onRequest = [this](const test::ReceivedRequest&) { clock->advance(12s); };
    EXPECT_EQ(send(server.url("/slow"))->get().statusCode, 200);
    settle();
    // With these getters, false means the slow window is open, while communication errors are not
    // yet marked.
    EXPECT_FALSE(service.isSlow());
    EXPECT_TRUE(service.isErrorsDetected());

    server.onRequest = nullptr;
    // A 404 is returned to the caller and is reported as a communication error.
    server.enqueueStatus(404);
    EXPECT_EQ(send(server.url("/missing"))->get().statusCode, 404);
    settle();
    EXPECT_FALSE(service.isErrorsDetected());

    QUrl closed;
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port; the server closes at the end of the block, so
        // nothing listens there.
        probe.listen(QHostAddress::LocalHost, 0);
        closed = QUrl(QString("http://127.0.0.1:%1/").arg(probe.serverPort()));
    }
    // The socket failure reaches the caller as HttpSocketError and is reported as a connection
    // problem; the online flag stays as it was.
    EXPECT_THROW(send(closed)->get(), HttpSocketError);
    settle();
    EXPECT_FALSE(service.isStable());
    EXPECT_TRUE(service.isOnline());
    EXPECT_EQ(events, std::vector<NetworkEventType>({NetworkEventType::slow_network,
                                                     NetworkEventType::communication_errors,
                                                     NetworkEventType::disconnected}));
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// The platform source always answers, before following the platform and after; without a
// backend it counts the machine as online. Following posts the backend's answer, once.
TEST(QtConnectivitySourceTest, AnswersTheCurrentConnectivityBeforeAndAfterFollowingThePlatform) {
    QtConnectivitySource source;
    auto first = test::startTask(source.checkConnectivity());
    ASSERT_TRUE(test::pumpUntil([&] { return first->done; }));
    EXPECT_FALSE(first->get().isEmpty());

    std::vector<ConnectivityResults> posted;
    StreamSubscription subscription =
        source.changes().listen([&posted](const ConnectivityResults& results) { posted.push_back(results); });
    // Two follow calls, yet the check below allows exactly one posted answer.
    source.follow();
    source.follow();
    ASSERT_TRUE(test::pumpUntil([&] { return !posted.empty(); }));
    // One more pass gives a second post the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted.front().isEmpty());
    auto later = test::startTask(source.checkConnectivity());
    ASSERT_TRUE(test::pumpUntil([&] { return later->done; }));
    // After following, a check answers what following posted.
    EXPECT_EQ(later->get(), posted.front());
}

}  // namespace
}  // namespace zt
