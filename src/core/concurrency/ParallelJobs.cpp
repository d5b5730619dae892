#include "core/concurrency/ParallelJobs.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace zt {

// Shared with the pool's threads: a worker that starts after the jobs have all been taken
// finds nothing to do and leaves, so the caller never waits for a worker, only for jobs.
struct ParallelJobs::Batch {
    Batch(const Workers& from, std::vector<std::function<void()>> all)
        : pool(from.pool), start(from.start), jobs(std::move(all)), count(jobs.size()), failures(count) {}

    QThreadPool* pool;  // none once the batch is finished
    const std::function<void()> start;
    std::vector<std::function<void()>> jobs;
    const size_t count;
    std::vector<std::exception_ptr> failures;
    std::atomic<size_t> next{0};
    std::atomic<size_t> ended{0};
    size_t helpers = 0;  // still to start
    std::mutex mutex;
    std::condition_variable allEnded;

    // Starts a helper, which starts the next one as it begins: the caller wakes one thread
    // rather than queueing them all, each wake-up waiting on the pool's lock.
    static void startHelper(const std::shared_ptr<Batch>& batch) {
        std::lock_guard lock(batch->mutex);
        if (!batch->pool || batch->helpers == 0 || batch->next >= batch->count) return;
        --batch->helpers;
        batch->pool->start([batch] {
            startHelper(batch);
            if (batch->start && batch->next < batch->count) batch->start();
            batch->work();
        });
    }

    void work() {
        for (size_t i = next++; i < count; i = next++) {
            try {
                jobs[i]();
            } catch (...) {
                failures[i] = std::current_exception();
            }
            if (++ended == count) {
                std::lock_guard lock(mutex);
                allEnded.notify_all();
            }
        }
    }
};

ParallelJobs::ParallelJobs(const Workers& workers, std::vector<std::function<void()>> jobs)
    : ParallelJobs(workers, std::move(jobs), 0) {}

ParallelJobs::ParallelJobs(const Workers& workers, std::vector<std::function<void()>> jobs, size_t callerTakes) {
    if (jobs.empty()) return;
    batch_ = std::make_shared<Batch>(workers, std::move(jobs));
    const size_t wanted = batch_->count - std::min(callerTakes, batch_->count);
    batch_->helpers = std::min<size_t>(wanted, size_t(std::max(0, workers.pool->maxThreadCount())));
    Batch::startHelper(batch_);
}

ParallelJobs::~ParallelJobs() {
    try {
        finish();
    } catch (...) {
    }
}

void ParallelJobs::finish() {
    if (!batch_) return;
    const std::shared_ptr<Batch> batch = std::exchange(batch_, nullptr);
    batch->work();
    // Jobs are short: the last ones are waited for awake a little while, a thread put to sleep
    // being slow to wake on some machines, then asleep.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
    while (batch->ended < batch->count && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    {
        std::unique_lock lock(batch->mutex);
        batch->allEnded.wait(lock, [&] { return batch->ended == batch->count; });
        // A helper that starts from now on finds nothing to do and starts no other.
        batch->pool = nullptr;
    }
    // What the jobs hold goes here, not on a helper that starts late and finds nothing to do.
    std::vector<std::function<void()>> ended = std::move(batch->jobs);
    ended.clear();
    for (const std::exception_ptr& failure : batch->failures)
        if (failure) std::rethrow_exception(failure);
}

void runInParallel(const Workers& workers, std::vector<std::function<void()>> jobs) {
    // The calling thread takes jobs at once: one helper fewer.
    ParallelJobs(workers, std::move(jobs), 1).finish();
}

}  // namespace zt
