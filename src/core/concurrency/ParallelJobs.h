#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QThreadPool;

namespace zt {

// The threads a batch's jobs run on beside the caller, and what each of them does before it
// takes its first job of the batch (nothing when empty).
struct Workers {
    Workers(QThreadPool& threads, std::function<void()> starting = {})  // NOLINT: a pool is workers
        : pool(&threads), start(std::move(starting)) {}
    QThreadPool* pool;
    std::function<void()> start;
};

// Runs the jobs on the pool's threads and on the calling thread together, and returns once
// every job has ended. Jobs are taken in their order; any of them may run on any of the
// threads. A job that raises has its exception kept, and the first one in job order is raised
// again here once all have ended. Jobs must not wait for one another.
void runInParallel(const Workers& workers, std::vector<std::function<void()>> jobs);

// Jobs started on the pool's threads while the calling thread goes on with other work: `finish`
// runs those no thread has taken yet on the calling thread, waits for the others, and raises
// the first exception in job order, as runInParallel does. Destroyed unfinished, it finishes
// and drops what the jobs raised.
class ParallelJobs {
public:
    ParallelJobs(const Workers& workers, std::vector<std::function<void()>> jobs);
    ~ParallelJobs();
    ParallelJobs(const ParallelJobs&) = delete;
    ParallelJobs& operator=(const ParallelJobs&) = delete;

    void finish();

    struct Batch;

private:
    friend void runInParallel(const Workers&, std::vector<std::function<void()>>);
    // Started with as many helpers as jobs, but `callerTakes` that the caller takes at once.
    ParallelJobs(const Workers& workers, std::vector<std::function<void()>> jobs, size_t callerTakes);

    std::shared_ptr<Batch> batch_;
};

}  // namespace zt
