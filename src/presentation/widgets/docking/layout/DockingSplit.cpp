/*
 * Builds rows and columns. Before construction, each child of the same kind is flattened into the
 * new parent, so a row never directly holds a row and a column never directly holds a column. Both
 * kinds share merged for that step and for the checks on child count and distinct ids.
 * makeDockingSplit only chooses which of the two to create.
 */
#include "presentation/widgets/docking/layout/DockingSplit.h"

#include <QSet>

#include "presentation/widgets/docking/layout/DockingErrors.h"

namespace zt {

namespace {

// The children with those of the same kind put in their place, checked as panes of one split.
std::vector<DockingAreaPtr> merged(DockingAreaKind kind, const std::vector<DockingAreaPtr>& given) {
    std::vector<DockingAreaPtr> children;
    children.reserve(given.size());
    for (const auto& child : given) {
        // A row given to a row gives up its children in its place, so row(A, row(B, C)) becomes
        // row(A, B, C). A column given to a row stays whole as one child.
        if (child && child->kind() == kind) {
            const auto& inner = static_cast<const DockingParentArea&>(*child).children();
            children.insert(children.end(), inner.begin(), inner.end());
        } else {
            children.push_back(child);
        }
    }
    // Counted after flattening. row(A) is refused, but row(row(A, B)) yields two children and
    // passes.
    if (children.size() < 2) throw DockingArgumentError(QStringLiteral("Insufficient number of children"));
    QSet<DockingId> ids;
    ids.reserve(static_cast<qsizetype>(children.size()));
    // Ids are compared with DockingId equality, so a text id and an automatic id never clash even
    // when their text forms match.
    for (const auto& child : children) {
        if (!child) continue;  // refused by the parent area
        if (ids.contains(child->id()))
            throw DockingStateError(QStringLiteral("The panes of a row or column must have distinct ids: ") + child->id().toString());
        ids.insert(child->id());
    }
    return children;
}

PaneSettings paneOf(const DockingSplitOptions& o) { return PaneSettings({o.flex, o.size, o.min, o.max}); }

}  // namespace

DockingRow::DockingRow(std::vector<DockingAreaPtr> children, const DockingSplitOptions& o, PaneSettings pane)
    : DockingParentArea(DockingAreaKind::row, o.id, pane, std::move(children)) {}

std::shared_ptr<DockingRow> DockingRow::create(const std::vector<DockingAreaPtr>& children, const DockingSplitOptions& o) {
    auto pane = paneOf(o);
    // merged runs before make_shared, so a refused list raises before any area is made.
    return std::make_shared<DockingRow>(merged(DockingAreaKind::row, children), o, pane);
}

DockingColumn::DockingColumn(std::vector<DockingAreaPtr> children, const DockingSplitOptions& o, PaneSettings pane)
    : DockingParentArea(DockingAreaKind::column, o.id, pane, std::move(children)) {}

std::shared_ptr<DockingColumn> DockingColumn::create(const std::vector<DockingAreaPtr>& children, const DockingSplitOptions& o) {
    auto pane = paneOf(o);
    return std::make_shared<DockingColumn>(merged(DockingAreaKind::column, children), o, pane);
}

DockingAreaPtr makeDockingSplit(DockingAreaKind kind, const std::vector<DockingAreaPtr>& children, const DockingSplitOptions& o) {
    if (kind == DockingAreaKind::row) return DockingRow::create(children, o);
    return DockingColumn::create(children, o);
}

}  // namespace zt
