#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <vector>

#include "core/system/TerminationSignals.h"
#include "support/AsyncTestSupport.h"

namespace zt {
namespace {

// Without the forwarding these signals would end the test process itself.
TEST(TerminationSignals, EachSignalReachesTheEventLoopInTurnAndTheEndGivesBackTheDefault) {
    std::vector<int> received;
    {
        TerminationSignals forwarding([&received](int number) { received.push_back(number); });
        ASSERT_TRUE(forwarding.isActive());
        // Only one instance holds the handlers.
        EXPECT_FALSE(TerminationSignals([](int) {}).isActive());
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            ASSERT_EQ(::kill(::getpid(), number), 0);
            const size_t before = received.size();
            ASSERT_TRUE(test::pumpUntil([&] { return received.size() > before; })) << number;
        }
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
    struct sigaction current {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    // Once the first is gone a new one can take over.
    EXPECT_TRUE(TerminationSignals([](int) {}).isActive());
}

}  // namespace
}  // namespace zt
