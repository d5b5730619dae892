#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "core/concurrency/ParallelJobs.h"

using namespace zt;

namespace {

struct JobRecorder {
    std::mutex mutex;
    std::set<Qt::HANDLE> threads;
    std::atomic<int> ran{0};

    std::function<void()> job() {
        return [this] {
            QThread::usleep(2000);
            ++ran;
            std::lock_guard lock(mutex);
            threads.insert(QThread::currentThreadId());
        };
    }

    // Runs `count` jobs on a pool of `poolThreads` threads and the caller.
    void run(int poolThreads, int count) {
        QThreadPool pool;
        pool.setMaxThreadCount(poolThreads);
        std::vector<std::function<void()>> jobs;
        for (int i = 0; i < count; ++i) jobs.push_back(job());
        runInParallel(pool, std::move(jobs));
    }
};

}  // namespace

TEST(ParallelJobs, EveryJobRunsOnThePoolAndTheCallerBeforeTheCallReturns) {
    JobRecorder recorder;
    recorder.run(3, 40);
    EXPECT_EQ(recorder.ran, 40);
    EXPECT_GT(recorder.threads.size(), 1u);
    EXPECT_LE(recorder.threads.size(), 4u);  // three of the pool's and the caller
}

TEST(ParallelJobs, WithoutPoolThreadsTheCallerRunsEverything) {
    JobRecorder recorder;
    recorder.run(0, 5);
    EXPECT_EQ(recorder.ran, 5);
    EXPECT_EQ(recorder.threads, std::set<Qt::HANDLE>{QThread::currentThreadId()});
    recorder.run(2, 0);  // nothing to run returns at once
    EXPECT_EQ(recorder.ran, 5);
}

TEST(ParallelJobs, TheFirstFailureInJobOrderIsRaisedOnceAllHaveEnded) {
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::atomic<int> ran{0};
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 12; ++i) {
        jobs.push_back([i, &ran] {
            QThread::usleep(1000);
            ++ran;
            if (i == 3 || i == 8) throw std::runtime_error(std::to_string(i));
        });
    }
    try {
        runInParallel(pool, std::move(jobs));
        FAIL() << "no failure raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "3");
    }
    EXPECT_EQ(ran, 12);
}
