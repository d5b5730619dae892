/*
 * Checks that AsyncMutex admits one holder at a time, in the order the holders asked, and that a
 * holder that throws still lets the next one in. The test reads the order from a shared log of
 * enter, leave and failure marks.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/AsyncMutex.h"

using namespace zt;

namespace {

QCoro::Task<> sleepFor(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// Holds the lock across a suspension and records when it enters and leaves.
QCoro::Task<> holder(AsyncMutex& mutex, std::vector<std::string>& log, std::string name, bool fail) {
    try {
        // The guard ends with the try block, so a throw after the sleep unlocks before the catch
        // runs.
        auto guard = co_await mutex.lock();
        log.push_back(name + "+");
        co_await sleepFor(1);
        log.push_back(name + "-");
        if (fail) throw std::runtime_error("holder failed");
    } catch (const std::exception&) {
        log.push_back(name + "!");
    }
}

TEST(AsyncMutex, OneHolderAtATimeServedInOrderAndReleasedOnError) {
    AsyncMutex mutex;
    std::vector<std::string> log;
    auto a = holder(mutex, log, "a", true);
    auto b = holder(mutex, log, "b", false);
    auto c = holder(mutex, log, "c", false);
    EXPECT_TRUE(mutex.isLocked());
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    QCoro::waitFor(c);
    // The failing holder logs its own failure before the next holder enters, and each holder
    // leaves before the next one enters.
    const std::vector<std::string> expected = {"a+", "a-", "a!", "b+", "b-", "c+", "c-"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(mutex.isLocked());
}

}  // namespace
