#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace zt {

// The processor the interface thread was last seen on, which background threads leave to it.
// A thread that takes a processor keeps it until the next clock tick (4 ms on many systems),
// whatever its weight or scheduling policy: a background thread sharing the interface thread's
// processor holds a frame back that long while other processors may be free.
class InterfaceProcessor {
public:
    // Made on the interface thread, which it reads the processors the process may use from.
    InterfaceProcessor();
    // For tests: the processors the process may use.
    explicit InterfaceProcessor(std::vector<int> allowed);

    // On the interface thread: where it runs now.
    void note();
    // On a background thread: it may run on any processor the process may use but the noted
    // one. Nothing on the interface thread itself, before a note, or with a single processor.
    void keepOff() const;
    // The processor last noted; -1 before any note.
    int noted() const { return processor_.load(std::memory_order_relaxed); }

private:
    std::vector<int> allowed_;
    std::thread::id interface_ = std::this_thread::get_id();
    std::atomic<int> processor_{-1};
};

}  // namespace zt
