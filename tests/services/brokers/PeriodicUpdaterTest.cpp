#include "services/brokers/PeriodicUpdater.h"

#include "BrokersTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

#include <stdexcept>

namespace zt {
namespace {

using namespace std::chrono_literals;

// Records the time of each poll; a poll may be held open or made to fail.
class RecordingUpdater final : public PeriodicUpdater {
public:
    RecordingUpdater(test::FakeConnector& connector, std::shared_ptr<test::FakeClock> clock)
        : PeriodicUpdater(connector, connector.tickerStats(), connector.candles(), clock), clock_(std::move(clock)) {}

    std::vector<qint64> polls;  // ms since the start of the test
    std::optional<std::chrono::milliseconds> pollLasts;
    bool fail = false;
    qint64 origin = 0;

protected:
    QCoro::Task<> update() override {
        polls.push_back(clock_->nowMs() - origin);
        if (pollLasts) co_await clock_->sleep(*pollLasts);
        if (fail) throw std::runtime_error("poll failed");
    }

private:
    std::shared_ptr<test::FakeClock> clock_;
};

class PeriodicUpdaterTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    test::FakeConnector connector{"Alpaca"};
    RecordingUpdater updater{connector, clock};

    void SetUp() override {
        updater.origin = clock->nowMs();
        connector.connected = true;
    }
    void advance(std::chrono::milliseconds by) {
        clock->advance(by);
        test::deliver();
    }
};

TEST_F(PeriodicUpdaterTest, FirstPollAfter100MsThenTwoSecondsAfterEachCycleEnds) {
    updater.pollLasts = 500ms;
    updater.start();
    updater.start();  // already running: no second chain
    advance(99ms);
    EXPECT_TRUE(updater.polls.empty());
    advance(1ms);
    EXPECT_EQ(updater.polls, std::vector<qint64>{100});
    // The poll ends at 600; the next starts 2 s later.
    advance(2499ms);
    EXPECT_EQ(updater.polls.size(), 1u);
    advance(1ms);
    EXPECT_EQ(updater.polls, (std::vector<qint64>{100, 2600}));
    // The second poll is held open: let it end, so no coroutine stays suspended past the test.
    advance(500ms);
}

TEST_F(PeriodicUpdaterTest, ADisconnectedConnectorIsSkippedButTheRhythmHolds) {
    connector.connected = false;
    updater.start();
    advance(100ms + 2000ms + 2000ms);
    EXPECT_TRUE(updater.polls.empty());
    EXPECT_EQ(clock->requestedDelays(), (std::vector<qint64>{100, 2000, 2000, 2000}));
    connector.connected = true;
    advance(2000ms);
    EXPECT_EQ(updater.polls, std::vector<qint64>{6100});
}

TEST_F(PeriodicUpdaterTest, AFailingPollIsLoggedAndKeepsTheChainGoing) {
    test::TempSupportFolder folder;
    updater.fail = true;
    updater.start();
    advance(100ms + 2000ms + 2000ms);
    EXPECT_EQ(updater.polls, (std::vector<qint64>{100, 2100, 4100}));
    EXPECT_EQ(folder.logText().count("erro] poll failed"), 3) << folder.logText().toStdString();
}

// A failing poll is told on the connector's notice board until a poll succeeds; a stopped or
// destroyed poller leaves no notice behind.
TEST_F(PeriodicUpdaterTest, AFailingPollIsToldUntilAPollSucceedsOrThePollerStops) {
    test::TempSupportFolder folder;
    auto notices = std::make_shared<NoticeBoard>();
    connector.setNotices(notices);
    const QStringList failing{PeriodicUpdater::failingNotice("Alpaca")};
    updater.fail = true;
    updater.start();
    advance(100ms);
    EXPECT_EQ(notices->texts(), failing);
    advance(2000ms);
    EXPECT_EQ(notices->notices().size(), 1);  // told once, however often it fails
    updater.fail = false;
    advance(2000ms);
    EXPECT_TRUE(notices->texts().isEmpty());

    updater.fail = true;
    advance(2000ms);
    EXPECT_EQ(notices->texts(), failing);
    auto stopped = test::startTask(updater.stop());
    advance(2000ms);
    EXPECT_TRUE(stopped->done);
    EXPECT_TRUE(notices->texts().isEmpty());

    {
        RecordingUpdater other{connector, clock};
        other.fail = true;
        other.start();
        advance(100ms);
        EXPECT_EQ(notices->texts(), failing);
    }
    EXPECT_TRUE(notices->texts().isEmpty());
}

TEST_F(PeriodicUpdaterTest, StopRightAfterStartCompletesWhenTheFirstTimerFires) {
    updater.start();
    auto stopped = test::startTask(updater.stop());
    EXPECT_FALSE(updater.running());
    advance(99ms);
    EXPECT_FALSE(stopped->done);
    advance(1ms);
    EXPECT_TRUE(stopped->done);
    EXPECT_TRUE(updater.polls.empty());
    EXPECT_EQ(clock->pendingCount(), 0);

    // Started again, it polls again.
    updater.start();
    advance(100ms);
    EXPECT_EQ(updater.polls.size(), 1u);
}

TEST_F(PeriodicUpdaterTest, StopDuringAPollCompletesAtItsEnd) {
    updater.pollLasts = 300ms;
    updater.start();
    advance(150ms);  // inside the first poll
    auto stopped = test::startTask(updater.stop());
    advance(249ms);
    EXPECT_FALSE(stopped->done);
    advance(1ms);
    EXPECT_TRUE(stopped->done);
    advance(5000ms);
    EXPECT_EQ(updater.polls.size(), 1u);
}

TEST_F(PeriodicUpdaterTest, StopWhileStoppedReturnsAtOnce) {
    auto stopped = test::startTask(updater.stop());
    EXPECT_TRUE(stopped->done);
}

}  // namespace
}  // namespace zt
