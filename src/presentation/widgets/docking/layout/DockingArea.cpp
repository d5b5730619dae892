/*
 * Creates docking areas and keeps their place in a tree. Each area takes the given id or a new
 * automatic one, plus a random 64-bit key that views use to keep state. The controller sets
 * parent, pre-order index and layout id through updateHierarchy, and clears them with
 * resetLocationInLayout or dispose. Parent areas check their children at construction, and
 * dropAreaOf narrows an item or tabs area to its drop side.
 */
#include "presentation/widgets/docking/layout/DockingArea.h"

#include <QRandomGenerator>

#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {

DockingArea::DockingArea(DockingAreaKind kind, std::optional<DockingId> id, PaneSettings pane)
    : kind_(kind),
      id_(id ? std::move(*id) : newAutomaticDockingId()),
      pane_(pane),
      key_(QRandomGenerator::global()->generate64()) {}

void DockingArea::updateHierarchy(const std::shared_ptr<DockingParentArea>& parent, int index, qint64 layoutId) {
    // Disposal is final: a disposed area can never be numbered into a tree again.
    if (disposed_) throw DockingStateError(QStringLiteral("Disposed area"));
    parent_ = parent;
    index_ = index;
    layoutId_ = layoutId;
}

// Keeps the layout id and the disposed flag; the controller reads an index still at -1 after
// renumbering as "left the tree".
void DockingArea::resetLocationInLayout() {
    parent_.reset();
    index_ = -1;
}

void DockingArea::dispose() {
    parent_.reset();
    layoutId_ = -1;
    index_ = -1;
    disposed_ = true;
}

DockingParentArea::DockingParentArea(DockingAreaKind kind, std::optional<DockingId> id, PaneSettings pane,
                                     std::vector<DockingAreaPtr> children)
    : DockingArea(kind, std::move(id), pane), children_(std::move(children)) {
    for (const auto& child : children_) {
        if (!child) throw DockingArgumentError(QStringLiteral("DockingParentArea cannot have a missing child"));
        // For example, a row cannot directly hold another row, nor a tabs area another tabs area.
        if (child->kind() == kind)
            throw DockingArgumentError(QStringLiteral("DockingParentArea cannot have children of the same type"));
        if (child->disposed()) throw DockingArgumentError(QStringLiteral("DockingParentArea cannot have disposed child"));
    }
}

std::shared_ptr<DropArea> dropAreaOf(const DockingAreaPtr& area) {
    // Rows and columns never yield a drop area; for items and tabs areas the cast yields null if
    // the concrete type does not derive from DropArea.
    if (!area || (area->kind() != DockingAreaKind::item && area->kind() != DockingAreaKind::tabs)) return nullptr;
    return std::dynamic_pointer_cast<DropArea>(area);
}

}  // namespace zt
