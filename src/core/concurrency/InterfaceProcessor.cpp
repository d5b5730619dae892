/*
 * Keeps background threads off the processor the interface thread last ran on: the interface
 * thread records it with note, and each background thread calling keepOff narrows its own affinity
 * to the process's other processors.
 */
#include "core/concurrency/InterfaceProcessor.h"

#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace zt {

namespace {

std::vector<int> allowedProcessors() {
    std::vector<int> allowed;
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // On failure, or off Linux, the list stays empty, which keepOff treats like a single processor
    // and leaves alone.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) allowed.push_back(cpu);
#endif
    return allowed;
}

}  // namespace

InterfaceProcessor::InterfaceProcessor() : allowed_(allowedProcessors()) {}

InterfaceProcessor::InterfaceProcessor(std::vector<int> allowed) : allowed_(std::move(allowed)) {}

void InterfaceProcessor::note() {
#ifdef __linux__
    processor_.store(::sched_getcpu(), std::memory_order_relaxed);
#endif
}

void InterfaceProcessor::keepOff() const {
#ifdef __linux__
    // What this thread was last set to: a change only costs a call.
    thread_local int keptOff = -1;
    const int processor = noted();
    if (processor < 0 || processor == keptOff || allowed_.size() < 2) return;
    if (std::this_thread::get_id() == interface_) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    // With processors 0 to 3 allowed and 2 noted, the set is 0, 1 and 3.
    for (int cpu : allowed_)
        if (cpu != processor && cpu < CPU_SETSIZE) CPU_SET(cpu, &set);
    if (CPU_COUNT(&set) == 0) return;
    if (::sched_setaffinity(0, sizeof set, &set) == 0) keptOff = processor;
#endif
}

}  // namespace zt
