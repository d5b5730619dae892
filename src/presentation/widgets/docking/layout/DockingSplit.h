#pragma once

#include "presentation/widgets/docking/layout/DockingArea.h"

namespace zt {

struct DockingSplitOptions {
    std::optional<DockingId> id;  // none: an automatic id
    std::optional<double> flex;
    std::optional<double> size;
    std::optional<double> min;
    std::optional<double> max;
};

// Children side by side, left to right. A row given among the children is replaced by its own
// children; fewer than two children are refused, and so are two children of equal id.
class DockingRow final : public DockingParentArea {
public:
    static std::shared_ptr<DockingRow> create(const std::vector<DockingAreaPtr>& children, const DockingSplitOptions& options = {});
    DockingRow(std::vector<DockingAreaPtr> children, const DockingSplitOptions& options, PaneSettings pane);
};

// Children stacked top to bottom; otherwise as a row.
class DockingColumn final : public DockingParentArea {
public:
    static std::shared_ptr<DockingColumn> create(const std::vector<DockingAreaPtr>& children, const DockingSplitOptions& options = {});
    DockingColumn(std::vector<DockingAreaPtr> children, const DockingSplitOptions& options, PaneSettings pane);
};

// A row or a column of these children, as the kind says.
DockingAreaPtr makeDockingSplit(DockingAreaKind kind, const std::vector<DockingAreaPtr>& children,
                                const DockingSplitOptions& options = {});

}  // namespace zt
