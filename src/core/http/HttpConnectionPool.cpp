/*
 * Keeps idle connections in a map from endpoint key to a list ordered oldest first. put appends a
 * connection and evicts the oldest when the list is full, and take pops from the back, so the most
 * recently returned connection is reused first. Each entry stores its own time limit, and an entry
 * that is past it or no longer reusable is dropped while take searches. The watch callback set in
 * put removes an entry by its pointer, and an endpoint whose list empties loses its map key.
 */
#include "core/http/HttpConnectionPool.h"

#include <algorithm>

namespace zt {

namespace {
// A connection is not reused this close to the end of the peer's keep-alive time, so that
// the peer does not close it while the request is on its way.
constexpr std::chrono::milliseconds keepAliveMargin{1000};
}  // namespace

HttpConnectionPool::HttpConnectionPool(Options options) : options_(options) {}

HttpConnectionPool::~HttpConnectionPool() = default;  // the deleter closes each connection first

HttpConnectionPtr HttpConnectionPool::take(const HttpEndpoint& endpoint) {
    auto found = idle_.find(endpoint.key());
    if (found == idle_.end()) return nullptr;
    std::vector<Idle>& list = found->second;
    HttpConnectionPtr taken;
    while (!list.empty() && !taken) {
        Idle last = std::move(list.back());
        list.pop_back();
        // Both sides are in milliseconds. A rejected entry is destroyed when last goes out of
        // scope, so the search also prunes stale connections.
        if (last.since.elapsed() < last.limit.count() && last.connection->isReusable()) taken = std::move(last.connection);
    }
    if (list.empty()) idle_.erase(found);
    return taken;
}

void HttpConnectionPool::put(HttpConnectionPtr connection) {
    if (!connection || !connection->isReusable() || options_.maxIdlePerEndpoint <= 0) return;
    std::chrono::milliseconds limit = options_.maxIdleTime;
    // For example, a pool limit of 30 s and a peer keep-alive of 5 s give a limit of 4000 ms.
    if (const auto peerLimit = connection->keepAliveTimeout()) limit = std::min(limit, *peerLimit - keepAliveMargin);
    // A peer keep-alive of one second or less leaves no usable time, so the connection is not
    // kept.
    if (limit.count() <= 0) return;
    // The pointer is taken before the move, because connection is empty afterwards.
    HttpConnection* raw = connection.get();
    std::vector<Idle>& list = idle_[connection->endpoint().key()];
    // The front holds the oldest entry, which is the one evicted.
    if (int(list.size()) >= options_.maxIdlePerEndpoint) list.erase(list.begin());
    Idle idle{std::move(connection), {}, limit};
    idle.since.start();
    list.push_back(std::move(idle));
    raw->watchIdle([this, raw] { remove(raw); });
}

int HttpConnectionPool::idleCount() const {
    int count = 0;
    for (const auto& [key, list] : idle_) count += int(list.size());
    return count;
}

void HttpConnectionPool::remove(HttpConnection* connection) {
    const auto found = idle_.find(connection->endpoint().key());
    if (found == idle_.end()) return;
    std::erase_if(found->second, [connection](const Idle& idle) { return idle.connection.get() == connection; });
    if (found->second.empty()) idle_.erase(found);
}

}  // namespace zt
