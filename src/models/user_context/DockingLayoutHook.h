#pragma once

#include <QString>
#include <optional>

namespace zt {

// The live docking tree of a charting section, as the section's docking layout reaches it; the
// view that shows the section implements it.
class DockingLayoutHook {
public:
    virtual ~DockingLayoutHook() = default;
    // Empties the tree.
    virtual void clearTree() = 0;
    // Rebuilds the tree from layout text; a text that does not read raises and changes nothing.
    virtual void buildTree(const QString& layout) = 0;
    // The tree as layout text; none while no view shows the tree (the saved text then stays).
    virtual std::optional<QString> treeText() const = 0;
};

}  // namespace zt
