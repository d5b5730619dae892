#pragma once

#include <functional>
#include <vector>

class QThreadPool;

namespace zt {

// Runs the jobs on the pool's threads and on the calling thread together, and returns once
// every job has ended. Jobs are taken in their order; any of them may run on any of the
// threads. A job that raises has its exception kept, and the first one in job order is raised
// again here once all have ended. Jobs must not wait for one another.
void runInParallel(QThreadPool& pool, std::vector<std::function<void()>> jobs);

}  // namespace zt
