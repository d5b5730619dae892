/*
 * Keeps each neighbour's connection in a vector, for ordered iteration, and the neighbour's
 * position in a hash, for lookup; entries are only appended or updated in place, so the two stay
 * in step.
 */
#include "services/assets/AssetNode.h"

namespace zt {

bool AssetNode::addConnection(const QString& neighbour, double rate) {
    auto it = index_.constFind(neighbour);
    if (it != index_.constEnd()) {
        AssetConnection& existing = connections_[*it].second;
        // An equal rate reports no change, so the caller can tell a real update from a repeat.
        if (existing.rate == rate) return false;
        existing.rate = rate;
        return true;
    }
    index_.insert(neighbour, connections_.size());
    connections_.push_back({neighbour, AssetConnection{this, rate}});
    return true;
}

const AssetConnection* AssetNode::connectionTo(const QString& neighbour) const {
    auto it = index_.constFind(neighbour);
    return it == index_.constEnd() ? nullptr : &connections_[*it].second;
}

}  // namespace zt
