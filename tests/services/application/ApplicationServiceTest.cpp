/*
 * Tests ApplicationService's periodic save and its start-up, using a FakeClock so that time
 * advances only when a test says so. The fixture's save callback counts calls and suspends on a
 * Gate. It can also throw once, letting tests hold a save open or make it fail. A fake proxy
 * reports a fixed version and keeps whatever close handler the service installs, so a test can
 * call that handler itself.
 */
#include "services/application/ApplicationService.h"

#include <gtest/gtest.h>

#include "services/repository/RepositoryTestSupport.h"
#include "support/FakeClock.h"
#include "support/TestSupport.h"

using namespace zt;
using namespace zt::test;
using namespace std::chrono_literals;

namespace {

class FakeApplicationProxy final : public ApplicationProxy {
public:
    // Stored so the test can call the handler the way a window close would.
    CloseHandler handler;
    QCoro::Task<QString> readVersion() override { co_return QStringLiteral("1.4.2"); }
    void setCloseHandler(CloseHandler h) override { handler = std::move(h); }
};

struct PeriodicSaveFixture : ::testing::Test {
    TempSupportFolder support;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeApplicationProxy> proxy = std::make_shared<FakeApplicationProxy>();
    ApplicationService service{{proxy, clock}};
    int saves = 0;
    Gate gate;
    bool failNext = false;

    ApplicationService::SaveCallback callback() {
        return [this]() -> QCoro::Task<> {
            ++saves;
            // While the gate is closed the save stays suspended here, which keeps isSaving() true.
            co_await gate.wait();
            // std::exchange clears the flag, so only the next save fails.
            if (std::exchange(failNext, false)) throw std::runtime_error("Disk full");
        };
    }
};

}  // namespace

TEST_F(PeriodicSaveFixture, FirstSaveAfter120SecondsThenEvery60) {
    auto started = startTask(service.periodicSave(callback()));
    clock->advance(60s);
    EXPECT_TRUE(started->done);  // returns once the repeating timer runs
    EXPECT_TRUE(service.isPeriodicSaveRunning());
    // The repeating timer starts at 60 s with a 60 s period, so its first tick, and the first
    // save, falls at 120 s: 1 ms earlier there is none.
    clock->advance(60s - 1ms);
    EXPECT_EQ(saves, 0);
    clock->advance(1ms);
    EXPECT_EQ(saves, 1);
    clock->advance(60s);
    EXPECT_EQ(saves, 2);
    clock->advance(120s);
    // Two more periods bring two more saves: ticks at 180 s and 240 s.
    EXPECT_EQ(saves, 4);
}

TEST_F(PeriodicSaveFixture, ATickWhileASaveRunsIsSkippedAndTheNextOneSaves) {
    // With the gate closed, the first save cannot finish.
    gate.isOpen = false;
    startTask(service.periodicSave(callback()));
    clock->advance(120s);
    ASSERT_EQ(saves, 1);
    EXPECT_TRUE(service.isSaving());
    clock->advance(60s);  // the first save still runs: nothing is queued
    EXPECT_EQ(saves, 1);
    // Opening the gate resumes the waiting save at once, so isSaving() is false right after.
    gate.open();
    EXPECT_FALSE(service.isSaving());
    clock->advance(60s);
    EXPECT_EQ(saves, 2);
}

TEST_F(PeriodicSaveFixture, AFailedSaveIsLoggedAndTheNextTickSavesAgain) {
    failNext = true;
    // The first save throws; the message and the "Periodic save" context must both reach the log,
    // and the timer must keep running.
    startTask(service.periodicSave(callback()));
    clock->advance(120s);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(service.isSaving());
    EXPECT_TRUE(support.logText().contains(QStringLiteral("Disk full")));
    EXPECT_TRUE(support.logText().contains(QStringLiteral("Periodic save")));
    clock->advance(60s);
    EXPECT_EQ(saves, 2);
}

TEST_F(PeriodicSaveFixture, AStopDuringTheFirstWaitStartsNoTimer) {
    auto started = startTask(service.periodicSave(callback()));
    clock->advance(30s);
    service.stopPeriodicSave();
    // The stop ends the initial wait straight away rather than when it would have expired.
    EXPECT_TRUE(started->done);  // at once, not when the first minute is over
    clock->advance(10min);
    EXPECT_TRUE(started->done);
    EXPECT_FALSE(service.isPeriodicSaveRunning());
    EXPECT_EQ(saves, 0);
    // No sleep or timer is left registered with the clock.
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(PeriodicSaveFixture, AStopEndsTheRepeatingTimer) {
    startTask(service.periodicSave(callback()));
    clock->advance(120s);
    service.stopPeriodicSave();
    clock->advance(10min);
    // Only the 120 s tick ran; ten more minutes bring no further save.
    EXPECT_EQ(saves, 1);
}

TEST_F(PeriodicSaveFixture, InitializeReadsTheVersionThenInstallsTheCloseHandler) {
    // The version is empty until initialize has read it from the proxy.
    EXPECT_EQ(service.version(), "");
    bool asked = false;
    auto done = startTask(service.initialize([&]() -> QCoro::Task<bool> {
        asked = true;
        co_return true;
    }));
    ASSERT_TRUE(done->done);
    EXPECT_EQ(service.version(), "1.4.2");
    ASSERT_TRUE(proxy->handler);
    // Calling the installed close handler must reach the callback given to initialize and pass its
    // answer back.
    auto answer = startTask(proxy->handler());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(answer->get());
}
