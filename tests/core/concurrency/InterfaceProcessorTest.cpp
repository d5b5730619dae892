#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <vector>

#include "core/concurrency/InterfaceProcessor.h"

using namespace zt;

namespace {

std::vector<int> processorsOf(pid_t thread = 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    ::sched_getaffinity(thread, sizeof set, &set);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

void runOnlyOn(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
}

std::vector<int> without(std::vector<int> cpus, int cpu) {
    std::erase(cpus, cpu);
    return cpus;
}

// Puts the calling (interface) thread back where it may run when the test ends.
struct Restore {
    std::vector<int> allowed = processorsOf();
    ~Restore() { runOnlyOn(allowed); }
};

}  // namespace

// A background thread leaves the processor the interface thread was last noted on, and follows
// it when it moves; the interface thread itself is never confined.
TEST(InterfaceProcessor, ABackgroundThreadLeavesTheNotedProcessorAndFollowsItsMoves) {
    Restore restore;
    const std::vector<int> allowed = restore.allowed;
    if (allowed.size() < 2) GTEST_SKIP() << "one processor: nothing to leave";
    InterfaceProcessor processor;
    std::vector<int> before, first, second;
    std::thread background([&] {
        processor.keepOff();  // nothing noted yet
        before = processorsOf();
    });
    background.join();
    EXPECT_EQ(before, allowed);

    runOnlyOn({allowed[0]});
    processor.note();
    EXPECT_EQ(processor.noted(), allowed[0]);
    processor.keepOff();
    EXPECT_EQ(processorsOf(), std::vector<int>{allowed[0]});  // the interface thread stays put

    std::thread following([&] {
        processor.keepOff();
        first = processorsOf();
        runOnlyOn({allowed[1]});  // the interface thread moves
        processor.note();
        processor.keepOff();
        second = processorsOf();
    });
    following.join();
    EXPECT_EQ(first, without(allowed, allowed[0]));
    EXPECT_EQ(second, without(allowed, allowed[1]));
}

TEST(InterfaceProcessor, WithASingleProcessorNothingIsConfined) {
    Restore restore;
    const std::vector<int> allowed = restore.allowed;
    runOnlyOn({allowed[0]});
    InterfaceProcessor processor(std::vector<int>{allowed[0]});
    processor.note();
    std::vector<int> seen;
    std::thread background([&] {
        processor.keepOff();
        seen = processorsOf();
    });
    background.join();
    EXPECT_EQ(seen, std::vector<int>{allowed[0]});
}
