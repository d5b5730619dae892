/*
 * Test double for the connectivity source: change() stores the answer later checks return and
 * posts it to listeners, while follow() only counts its calls, so a test can see whether following
 * was asked for.
 */
#pragma once

#include "services/network/ConnectivitySource.h"

namespace zt::test {

// Connectivity the test sets and changes.
class FakeConnectivity final : public ConnectivitySource {
public:
    ConnectivityResults now{ConnectivityResult::wifi};
    BroadcastStream<ConnectivityResults> stream;
    int follows = 0;

    QCoro::Task<ConnectivityResults> checkConnectivity() override { co_return now; }
    BroadcastStream<ConnectivityResults>& changes() override { return stream; }
    void follow() override { ++follows; }
    void change(ConnectivityResults results) {
        now = results;
        stream.post(std::move(results));
    }
};

}  // namespace zt::test
