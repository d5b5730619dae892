#include "core/system/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "support/AsyncTestSupport.h"

namespace zt {
namespace {

using namespace std::chrono_literals;

// Turns the event loop for ms of real time (the system clock's timers run on it).
void turnFor(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The system clock's reusable timer: one object started again and again, as a frame's timer is.
TEST(SystemClockReusableTimer, FiresOncePerStartARestartMovesTheWaitAndCancelStopsIt) {
    int fired = 0;
    auto timer = Clock::system()->makeTimer([&fired] { ++fired; });
    EXPECT_FALSE(timer->isActive());

    timer->start(10s);
    timer->start(1ms);  // replaces the wait
    ASSERT_TRUE(test::pumpUntil([&] { return fired > 0; }));
    turnFor(20);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isActive());

    for (int round = 2; round <= 4; ++round) {
        timer->start(0ms);
        EXPECT_TRUE(timer->isActive());
        ASSERT_TRUE(test::pumpUntil([&] { return fired == round; }));
    }

    timer->start(2ms);
    timer->cancel();
    EXPECT_FALSE(timer->isActive());
    turnFor(20);
    EXPECT_EQ(fired, 4);
}

TEST(SystemClockReusableTimer, ItsCallbackMayStartItAgainOrDestroyIt) {
    int fired = 0;
    std::unique_ptr<ReusableTimer> timer;
    timer = Clock::system()->makeTimer([&] {
        if (++fired < 3) timer->start(0ms);
        else timer.reset();
    });
    timer->start(0ms);
    ASSERT_TRUE(test::pumpUntil([&] { return fired == 3; }));
    turnFor(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the timer goes away later
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(timer, nullptr);
}

}  // namespace
}  // namespace zt
