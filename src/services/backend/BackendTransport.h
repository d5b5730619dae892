#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace zt {

class Cancellation;
class HttpTransport;

using BackendHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct BackendRequest {
    QByteArray method = "GET";
    QUrl url;
    BackendHeaders headers;
    QByteArray body;
    // Ends the request with HttpCancelledError when cancelled.
    std::shared_ptr<Cancellation> cancellation;
};

struct BackendReply {
    int status = 0;
    BackendHeaders headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// Sends the backend client's HTTP requests over our HTTP/1.1 transport, following redirects
// (never from https to http). Any whole, well-framed answer with a status is a reply; an
// exchange without one (the backend unreachable, silent for the time-out, or its answer cut
// short or badly framed) raises BackendNetworkException; a cancelled one, HttpCancelledError.
class BackendTransport {
public:
    explicit BackendTransport(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~BackendTransport();

    QCoro::Task<BackendReply> send(BackendRequest request);

private:
    // Redirects followed for one request at most.
    static constexpr int maxRedirects = 50;

    std::shared_ptr<HttpTransport> transport_;
};

}  // namespace zt
