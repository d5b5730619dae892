#include "core/concurrency/ParallelJobs.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace zt {

namespace {

// Shared with the pool's threads: a worker that starts after the jobs have all been taken
// finds nothing to do and leaves, so the caller never waits for a worker, only for jobs.
struct Batch {
    explicit Batch(std::vector<std::function<void()>> all) : jobs(std::move(all)), count(jobs.size()), failures(count) {}

    std::vector<std::function<void()>> jobs;
    const size_t count;
    std::vector<std::exception_ptr> failures;
    std::atomic<size_t> next{0};
    size_t ended = 0;
    std::mutex mutex;
    std::condition_variable allEnded;

    void work() {
        for (size_t i = next++; i < count; i = next++) {
            try {
                jobs[i]();
            } catch (...) {
                failures[i] = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (++ended == count) allEnded.notify_all();
        }
    }
};

}  // namespace

void runInParallel(QThreadPool& pool, std::vector<std::function<void()>> jobs) {
    if (jobs.empty()) return;
    auto batch = std::make_shared<Batch>(std::move(jobs));
    const size_t helpers = std::min<size_t>(batch->count - 1, size_t(std::max(0, pool.maxThreadCount())));
    for (size_t i = 0; i < helpers; ++i) pool.start([batch] { batch->work(); });
    batch->work();
    {
        std::unique_lock lock(batch->mutex);
        batch->allEnded.wait(lock, [&] { return batch->ended == batch->count; });
    }
    // What the jobs hold goes here, not on a helper that starts late and finds nothing to do.
    std::vector<std::function<void()>> ended = std::move(batch->jobs);
    ended.clear();
    for (const std::exception_ptr& failure : batch->failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace zt
