#pragma once

#include <QObject>
#include <QUrl>

#include "core/http/HttpHealthReporter.h"

namespace zt {

// How the live streams take part in the application's one connection state: a stream that
// cannot reach its host tells the network so, as a request would; one that connects tells that
// its host answers; and once the network is back every lost stream tries again at once rather
// than at the end of its pause. A stream's host is reported by its HTTP origin (ws -> http,
// wss -> https), which the network's probe can ask.
class StreamHealth final : public QObject {
    Q_OBJECT
public:
    explicit StreamHealth(HttpHealthReporterLookup reporter = {}) : reporter_(std::move(reporter)) {}

    void reportUnreachable(const QUrl& streamUrl) const;
    void reportReached(const QUrl& streamUrl) const;
    // The network is back: the lost streams reconnect now.
    void networkBack() { emit retryNow(); }

    // "ws://h:9443/ws/x" -> "http://h:9443/ws/x"
    static QUrl httpUrlOf(const QUrl& streamUrl);

signals:
    void retryNow();

private:
    HttpHealthReporterLookup reporter_;
};

}  // namespace zt
