#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "services/assets/AssetNode.h"

namespace zt {

// The known rates between asset codes. A conversion multiplies the rates along the shortest
// path (fewest edges) between two codes.
class AssetsGraph {
public:
    // Adds from → to at rate and to → from at 1 / rate. A rate that is not a positive finite
    // number, or an edge from a code to itself, adds nothing. Answers whether an edge changed.
    bool addEdge(const QString& from, const QString& to, double rate);

    // The connections from `from` to `to` in path order (breadth first, neighbours in the order
    // they were connected); empty when `to` cannot be reached or equals `from`.
    std::vector<AssetConnection> findShortestPath(const QString& from, const QString& to) const;
    // The product of the path's rates: 1 from a code to itself, not-a-number without a path.
    double findExchangeRate(const QString& from, const QString& to) const;

    const AssetNode* node(const QString& code) const;
    std::size_t size() const { return nodes_.size(); }

private:
    AssetNode& nodeOf(const QString& code);

    std::map<QString, std::unique_ptr<AssetNode>> nodes_;
};

}  // namespace zt
