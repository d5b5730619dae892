/*
 * Owns one heap node per asset code, so the source pointers that connections hold stay valid as
 * codes are added. Each edge is stored in both directions with inverse rates. A rate is found by a
 * breadth-first search that records the connection first reaching each code, then walks those back
 * from the target.
 */
#include "services/assets/AssetsGraph.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <deque>
#include <limits>

namespace zt {

AssetNode& AssetsGraph::nodeOf(const QString& code) {
    auto& node = nodes_[code];
    // operator[] inserts an empty pointer for a new code, which is filled here.
    if (!node) node = std::make_unique<AssetNode>(code);
    return *node;
}

const AssetNode* AssetsGraph::node(const QString& code) const {
    auto it = nodes_.find(code);
    return it == nodes_.end() ? nullptr : it->second.get();
}

bool AssetsGraph::addEdge(const QString& from, const QString& to, double rate) {
    // Both directions are checked before either is inserted, so a rate whose inverse overflows
    // adds neither direction.
    if (from == to || !std::isfinite(rate) || rate <= 0) return false;
    const double inverse = 1 / rate;
    if (!std::isfinite(inverse)) return false;
    AssetNode& source = nodeOf(from);
    AssetNode& target = nodeOf(to);
    const bool forward = source.addConnection(to, rate);
    const bool backward = target.addConnection(from, inverse);
    return forward || backward;
}

std::vector<AssetConnection> AssetsGraph::findShortestPath(const QString& from, const QString& to) const {
    QHash<QString, AssetConnection> parents;
    QSet<QString> visited{from};
    std::deque<QString> queue{from};
    while (!queue.empty()) {
        const QString code = queue.front();
        queue.pop_front();
        if (code == to) break;
        const AssetNode* current = node(code);
        if (!current) continue;
        for (const auto& [neighbour, connection] : current->connections()) {
            if (visited.contains(neighbour)) continue;
            visited.insert(neighbour);
            parents.insert(neighbour, connection);
            queue.push_back(neighbour);
        }
    }
    std::vector<AssetConnection> path;
    // `from` never gets a parent, so the walk ends there; when `to` equals `from` or was never
    // reached, it has no parent and the path is empty.
    for (QString code = to; parents.contains(code);) {
        const AssetConnection connection = parents.value(code);
        path.insert(path.begin(), connection);
        code = connection.source->code();
    }
    return path;
}

double AssetsGraph::findExchangeRate(const QString& from, const QString& to) const {
    if (from == to) return 1;
    const auto path = findShortestPath(from, to);
    if (path.empty()) return std::numeric_limits<double>::quiet_NaN();
    double rate = 1;
    // Example: EUR→USD at 1.1 and USD→JPY at 150 give EUR→JPY 165.
    for (const auto& connection : path) rate *= connection.rate;
    return rate;
}

}  // namespace zt
