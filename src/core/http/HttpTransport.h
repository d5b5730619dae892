#pragma once

#include "core/http/HttpConnectionPool.h"
#include "core/http/HttpMessages.h"
#include "core/http/HttpResponseParser.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSslCertificate>
#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace zt {

// How an HttpTransport sends.
struct HttpTransportOptions {
    // Longest time without any data moving before an exchange fails; 0: no limit.
    std::chrono::milliseconds transferTimeout = std::chrono::seconds(30);
    // Longest time for a whole request, redirects and retries included, however its bytes
    // trickle in; 0: no limit.
    std::chrono::milliseconds requestTimeout = std::chrono::minutes(2);
    HttpResponseLimits limits;
    HttpConnectionPool::Options pool;
    // Trusted besides the system's certificate authorities (a local test peer's own).
    QList<QSslCertificate> extraCaCertificates;

    // The request time-out that goes with a transfer time-out: four of them, at least two
    // minutes; none without a transfer time-out.
    static std::chrono::milliseconds requestTimeoutFor(std::chrono::milliseconds transferTimeout) {
        if (transferTimeout.count() <= 0) return std::chrono::milliseconds(0);
        return std::max<std::chrono::milliseconds>(std::chrono::minutes(2), 4 * transferTimeout);
    }
};

// The clients' HTTP/1.1 transport over TCP and TLS (system certificate authorities, full
// certificate and host-name verification). Connections are kept alive and reused per host and
// port; a reused connection that fails before any byte of its reply is tried once more on a
// fresh one, for GET, HEAD, OPTIONS and TRACE only. Redirects are followed as the request asks
// (never from https to http). Replies are read strictly: any reply that is not whole and well
// framed is a failure. A complete reply of any status is a response; a failure raises
//   HttpSocketError          the peer cannot be reached, or closed or reset before answering
//   HttpTimeoutError         the socket timed out, or the request outlasted the request
//                            time-out (HttpTransferTimeoutError: nothing moved for the
//                            transfer time-out)
//   HttpProtocolError        a reply that is malformed, cut short, too large or cannot be
//                            decoded; a failed redirect; a request that cannot be written
//   HttpError                TLS failures
//   HttpCancelledError       the request's cancellation, abort or shut-down ended it
// The transport ends with its owner: destroying it shuts it down, so no request is left waiting
// on it.
class HttpTransport {
public:
    explicit HttpTransport(HttpTransportOptions options = {});
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    QCoro::Task<HttpResponse> send(HttpRequest request);
    // Fails every exchange in flight and every later send with HttpCancelledError, each from
    // the event loop (a worker that is told to stop leaves its requests at once).
    void abort();
    // Fails every exchange in flight with HttpCancelledError now, their coroutines resuming
    // before it returns, and every later send. On the transport's own thread.
    void shutdown();

    // "The request was cancelled"
    static QString abortedMessage();

    const HttpTransportOptions& options() const;
    // Connections kept for reuse now.
    int idleConnectionCount() const;
    // Exchanges waiting for their reply now.
    int inFlightCount() const;

    // The request that follows a redirect reply, or none when the reply is not one to follow.
    // Raises HttpProtocolError for one that cannot be followed (too many, to another scheme,
    // from https to http, a signed request to another origin); redirects counts those followed
    // so far. To another origin only the headers that describe the request go on: no
    // credential of any name.
    static std::optional<HttpRequest> redirectOf(const HttpRequest& request, const HttpResponse& response,
                                                 int& redirects);

private:
    struct Shared;
    struct Exchange;
    static QCoro::Task<HttpResponse> sendOnce(std::shared_ptr<Shared> shared, HttpRequest request,
                                              QDeadlineTimer deadline);

    std::shared_ptr<Shared> shared_;
};

}  // namespace zt
