/*
 * Exercises runInParallel, ParallelJobs and Workers against a QThreadPool with jobs that really
 * sleep. Each test records which threads ran jobs and how many finished. It then checks that the
 * call returns only after every job has ended and that the calling thread takes jobs too. It also
 * checks how failures come out: the first in job order is raised after all jobs end, and nothing
 * escapes from a batch dropped unfinished.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "core/concurrency/ParallelJobs.h"

using namespace zt;

namespace {

// Counts finished jobs and collects the ids of the threads that ran them; the set is guarded by
// the mutex, while the counter is atomic.
struct JobRecorder {
    std::mutex mutex;
    std::set<Qt::HANDLE> threads;
    std::atomic<int> ran{0};

    std::function<void()> job() {
        return [this] {
            // The sleep keeps each job busy long enough for jobs to overlap, so more than one
            // thread picks them up.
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
    // More than one distinct thread shows that the pool took part in the work.
    EXPECT_GT(recorder.threads.size(), 1u);
    EXPECT_LE(recorder.threads.size(), 4u);  // three of the pool's and the caller
}

TEST(ParallelJobs, WithoutPoolThreadsTheCallerRunsEverything) {
    JobRecorder recorder;
    recorder.run(0, 5);
    EXPECT_EQ(recorder.ran, 5);
    // With a maximum of zero pool threads, only the calling thread appears.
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
            // Jobs 3 and 8 fail; the raised error must be job 3's even when job 8 happens to fail
            // first.
            if (i == 3 || i == 8) throw std::runtime_error(std::to_string(i));
        });
    }
    try {
        runInParallel(pool, std::move(jobs));
        FAIL() << "no failure raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "3");
    }
    // All twelve ran: a failure does not stop the remaining jobs.
    EXPECT_EQ(ran, 12);
}

TEST(ParallelJobs, StartedJobsRunWhileTheCallerGoesOnAndFinishingTakesTheRest) {
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<bool> started{false};
    std::atomic<int> ran{0};
    std::set<Qt::HANDLE> threads;
    std::mutex mutex;
    auto note = [&] {
        ++ran;
        std::lock_guard lock(mutex);
        threads.insert(QThread::currentThreadId());
    };
    std::vector<std::function<void()>> jobs{[&] {
        started = true;
        // Holds the pool's one thread until the caller has run the others as it finishes.
        for (int i = 0; i < 5000 && ran < 6; ++i) QThread::usleep(1000);
        note();
    }};
    for (int i = 0; i < 6; ++i) jobs.push_back([&] { note(); throw std::runtime_error("later"); });
    // Constructing the batch already starts its jobs on the pool, before finish is called.
    ParallelJobs batch(pool, std::move(jobs));
    for (int i = 0; i < 2000 && !started; ++i) QThread::usleep(1000);
    EXPECT_TRUE(started.load());  // before the caller asked for the end
    // finish raises even though job 0 succeeds, because jobs 1 to 6 each throw.
    EXPECT_THROW(batch.finish(), std::runtime_error);
    EXPECT_EQ(ran, 7);
    EXPECT_EQ(threads.size(), 2u);  // the pool's one thread and the caller
    batch.finish();  // once finished, again is nothing

    // Dropped unfinished, it finishes its jobs, and what they raise goes with it.
    {
        std::vector<std::function<void()>> more;
        for (int i = 0; i < 4; ++i) more.push_back([&] { note(); throw std::runtime_error("dropped"); });
        ParallelJobs dropped(pool, std::move(more));
    }
    // Four more notes take the count from 7 to 11, so the destructor ran every dropped job and the
    // test goes on without their errors escaping.
    EXPECT_EQ(ran, 11);
}

TEST(ParallelJobs, EachHelperTakesItsStartingStepBeforeItsJobsAndTheCallerNever) {
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    std::mutex mutex;
    std::set<Qt::HANDLE> started, ranWithoutStart, ranOn;
    const Qt::HANDLE caller = QThread::currentThreadId();
    // The second argument is a starting step that records its thread; each pool thread that takes
    // jobs must have run it first.
    Workers workers(pool, [&] {
        std::lock_guard lock(mutex);
        started.insert(QThread::currentThreadId());
    });
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 30; ++i) {
        jobs.push_back([&] {
            QThread::usleep(1000);
            std::lock_guard lock(mutex);
            const Qt::HANDLE thread = QThread::currentThreadId();
            ranOn.insert(thread);
            // A pool thread seen here but missing from started would have run a job before its
            // starting step.
            if (thread != caller && !started.count(thread)) ranWithoutStart.insert(thread);
        });
    }
    runInParallel(workers, std::move(jobs));
    EXPECT_GT(ranOn.size(), 1u);
    EXPECT_TRUE(ranWithoutStart.empty());
    // The caller runs jobs but never runs the starting step.
    EXPECT_EQ(started.count(caller), 0u);
}
