#pragma once

#include <functional>

namespace zt {

// Where the HTTP clients report the health of the network; the network service implements it.
class HttpHealthReporter {
public:
    virtual ~HttpHealthReporter() = default;
    virtual void reportHttpConnectionError() = 0;
    virtual void reportHttpCommunicationError() = 0;
    virtual void reportHttpSlowQueries() = 0;
    virtual void reportHttpRetry() = 0;
};

// Finds the reporter at the moment of a report; answers null when none is registered
// (background workers run without one and are never reported).
using HttpHealthReporterLookup = std::function<HttpHealthReporter*()>;

}  // namespace zt
