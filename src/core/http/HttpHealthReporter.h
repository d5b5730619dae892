#pragma once

#include <QUrl>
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
    // A request to url could not reach its peer (no route, refused, timed out); by default the
    // same as a connection error.
    virtual void reportHttpUnreachable(const QUrl& url) {
        (void)url;
        reportHttpConnectionError();
    }
    // A request to url had an answer from its peer, whatever its status.
    virtual void reportHttpReached(const QUrl& url) { (void)url; }
};

// Finds the reporter at the moment of a report; answers null when none is registered
// (background workers run without one and are never reported).
using HttpHealthReporterLookup = std::function<HttpHealthReporter*()>;

}  // namespace zt
