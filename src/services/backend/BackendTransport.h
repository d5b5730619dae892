#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QNetworkAccessManager;

namespace zt {

using BackendHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct BackendRequest {
    QByteArray method = "GET";
    QUrl url;
    BackendHeaders headers;
    QByteArray body;
};

struct BackendReply {
    int status = 0;
    BackendHeaders headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// Sends the backend client's HTTP requests. Any answer with a status is a reply; an
// exchange without one raises BackendNetworkException.
class BackendTransport {
public:
    explicit BackendTransport(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~BackendTransport();

    QCoro::Task<BackendReply> send(BackendRequest request);

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::chrono::milliseconds timeout_;
};

}  // namespace zt
