#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace zt {

class AssetNode;

// One known rate: an amount in the source's asset times rate is the amount in the neighbour's.
struct AssetConnection {
    const AssetNode* source = nullptr;
    double rate = 0;
};

// An asset code of the conversion graph with its connections, at most one per neighbour, kept
// in the order the neighbours were first connected.
class AssetNode {
public:
    explicit AssetNode(QString code) : code_(std::move(code)) {}

    const QString& code() const { return code_; }
    // Connects to the neighbour, replacing an earlier connection to it (which keeps its place);
    // answers whether anything changed.
    bool addConnection(const QString& neighbour, double rate);
    // The neighbours' codes and connections, in order.
    const std::vector<std::pair<QString, AssetConnection>>& connections() const { return connections_; }
    const AssetConnection* connectionTo(const QString& neighbour) const;

private:
    QString code_;
    std::vector<std::pair<QString, AssetConnection>> connections_;
    QHash<QString, std::size_t> index_;
};

}  // namespace zt
