#pragma once

#include "core/http/HttpConnection.h"

#include <QElapsedTimer>
#include <chrono>
#include <map>
#include <vector>

namespace zt {

// The idle keep-alive connections of one transport, a few per host and port. A connection the
// peer closes, or that sends anything while idle, leaves the pool at once; one idle longer than
// the peer keeps it (its "Keep-Alive" time-out) or than the pool's own limit is not handed out.
class HttpConnectionPool {
public:
    struct Options {
        int maxIdlePerEndpoint = 6;
        std::chrono::milliseconds maxIdleTime = std::chrono::seconds(30);
    };

    explicit HttpConnectionPool(Options options);
    ~HttpConnectionPool();
    HttpConnectionPool(const HttpConnectionPool&) = delete;
    HttpConnectionPool& operator=(const HttpConnectionPool&) = delete;

    // The most recently used idle connection to the endpoint, or none.
    HttpConnectionPtr take(const HttpEndpoint& endpoint);
    // Keeps a connection whose exchange has ended, when it can carry another request.
    void put(HttpConnectionPtr connection);
    int idleCount() const;

private:
    struct Idle {
        HttpConnectionPtr connection;
        QElapsedTimer since;
        std::chrono::milliseconds limit;
    };

    void remove(HttpConnection* connection);

    Options options_;
    std::map<QString, std::vector<Idle>> idle_;
};

}  // namespace zt
