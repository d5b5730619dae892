#include "pages/home/StatusBar.h"

#include <gtest/gtest.h>

#include "presentation/PresentationFakes.h"
#include "services/network/FakeConnectivity.h"
#include "services/network/NetworkService.h"
#include "support/AsyncTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// The bar over a network service on a fake clock, started online.
struct StatusBarFixture : ::testing::Test {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    NetworkService network{connectivity, clock};
    FakeAppController controller;
    std::unique_ptr<StatusBar> bar;

    void SetUp() override {
        auto started = startTask(network.initialize());
        ASSERT_TRUE(pumpUntil([&] { return started->done; }));
        bar = std::make_unique<StatusBar>(network, &controller);
    }
    // Lets the posted network events reach the bar.
    static void deliver() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QString text() const { return bar->statusText(); }
};

}  // namespace

TEST_F(StatusBarFixture, ShowsEachProblemUntilItsWindowCloses) {
    EXPECT_EQ(text(), "Connected");
    EXPECT_EQ(bar->statusColor(), QColor(0x4C, 0xAF, 0x50));

    network.reportHttpConnectionError();
    deliver();
    EXPECT_EQ(text(), "Unstable");
    EXPECT_EQ(bar->statusColor(), QColor(0xFF, 0x98, 0x00));
    clock->advance(14'999ms);
    EXPECT_EQ(text(), "Unstable");
    // The window closes: the bar refreshes on its own.
    clock->advance(1ms);
    EXPECT_EQ(text(), "Connected");
    EXPECT_FALSE(bar->isWindowTimerRunning());
}

TEST_F(StatusBarFixture, ASlowQueryWithCommunicationErrorsReadsSlowThenIssuesThenConnected) {
    network.reportHttpSlowQueries();
    deliver();
    clock->advance(5s);
    network.reportHttpCommunicationError();  // does not rebuild by itself
    deliver();
    controller.notify();
    EXPECT_EQ(text(), "Slow");
    // The slow window closes first, then the communication one.
    clock->advance(10s);
    EXPECT_EQ(text(), "Communications issues detected");
    clock->advance(5s);
    EXPECT_EQ(text(), "Connected");
}

TEST_F(StatusBarFixture, OfflineReadsDisconnectedUntilTheMachineIsBackOnline) {
    connectivity->change({ConnectivityResult::none});
    deliver();
    EXPECT_EQ(text(), "Disconnected");
    EXPECT_EQ(bar->statusColor(), QColor(0xF4, 0x43, 0x36));
    connectivity->change({ConnectivityResult::ethernet});
    deliver();
    EXPECT_EQ(text(), "Connected");
}

TEST_F(StatusBarFixture, TheFirstSlowQueryShowsAtOnceAndTheSlowPeriodsEndRefreshesTheBar) {
    network.reportHttpSlowQueries();
    deliver();
    EXPECT_EQ(text(), "Slow");
    const int afterSlow = bar->rebuildCount();
    // A second slow query restarts the period without a rebuild.
    clock->advance(1s);
    network.reportHttpSlowQueries();
    deliver();
    EXPECT_EQ(bar->rebuildCount(), afterSlow);
    clock->advance(15s);  // the slow window of the second query closes
    EXPECT_EQ(text(), "Connected");
    const int afterWindow = bar->rebuildCount();
    clock->advance(15s);  // 30 s after the last slow query
    EXPECT_EQ(bar->rebuildCount(), afterWindow + 1);
    EXPECT_EQ(text(), "Connected");
    EXPECT_FALSE(bar->isSlowPeriodRunning());
}
