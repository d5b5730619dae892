#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "presentation/widgets/docking/layout/DockingId.h"
#include "presentation/widgets/docking/layout/PaneSettings.h"

namespace zt {

class DockingArea;
class DockingParentArea;
class DockingController;
using DockingAreaPtr = std::shared_ptr<DockingArea>;

// A view the host hands to the layout (an item's panel, the content before a tab's title, a
// tab button); the docking views turn it into a widget.
using DockingHandle = std::shared_ptr<void>;

enum class DockingAreaKind { item, tabs, row, column };

// The side of a target area on which an item is dropped.
enum class DropPosition { top, bottom, left, right };

// An area of a docking tree; also a pane of its parent row or column.
class DockingArea : public std::enable_shared_from_this<DockingArea> {
public:
    virtual ~DockingArea() = default;
    DockingArea(const DockingArea&) = delete;
    DockingArea& operator=(const DockingArea&) = delete;

    DockingAreaKind kind() const { return kind_; }
    const DockingId& id() const { return id_; }
    const PaneSettings& pane() const { return pane_; }
    PaneSettings& pane() { return pane_; }
    const std::optional<double>& flex() const { return pane_.flex(); }
    const std::optional<double>& size() const { return pane_.size(); }
    const std::optional<double>& min() const { return pane_.min(); }
    const std::optional<double>& max() const { return pane_.max(); }

    // The identity number of the controller whose tree holds the area, -1 in none.
    qint64 layoutId() const { return layoutId_; }
    // The parent area; none for the root and for an area in no tree.
    std::shared_ptr<DockingParentArea> parent() const { return parent_.lock(); }
    // The pre-order position in the tree, the root being 1; -1 in no tree.
    int index() const { return index_; }
    bool disposed() const { return disposed_; }
    // A unique identity made at creation; views keep their state by it.
    quint64 key() const { return key_; }

protected:
    DockingArea(DockingAreaKind kind, std::optional<DockingId> id, PaneSettings pane);

private:
    friend class DockingController;
    void updateHierarchy(const std::shared_ptr<DockingParentArea>& parent, int index, qint64 layoutId);
    void resetLocationInLayout();
    void dispose();

    DockingAreaKind kind_;
    DockingId id_;
    PaneSettings pane_;
    qint64 layoutId_ = -1;
    std::weak_ptr<DockingParentArea> parent_;
    int index_ = -1;
    bool disposed_ = false;
    quint64 key_;
};

// An area with children: a row, a column or a tabs area.
class DockingParentArea : public DockingArea {
public:
    const std::vector<DockingAreaPtr>& children() const { return children_; }

protected:
    // Refuses a missing or disposed child and a child of the parent's own kind.
    DockingParentArea(DockingAreaKind kind, std::optional<DockingId> id, PaneSettings pane,
                      std::vector<DockingAreaPtr> children);

private:
    std::vector<DockingAreaPtr> children_;
};

// An area that takes drops and can be maximised: an item or a tabs area.
class DropArea {
public:
    virtual ~DropArea() = default;
    virtual DockingArea& area() = 0;
    const DockingArea& area() const { return const_cast<DropArea*>(this)->area(); }

    bool maximized() const { return maximized_; }
    // Absent or true: the view offers the maximise button.
    const std::optional<bool>& maximizable() const { return maximizable_; }

protected:
    DropArea(std::optional<bool> maximizable, bool maximized) : maximized_(maximized), maximizable_(maximizable) {}

private:
    friend class DockingController;
    bool maximized_;
    std::optional<bool> maximizable_;
};

// The area behind a drop area, as the tree holds it.
inline DockingAreaPtr areaOf(const std::shared_ptr<DropArea>& area) {
    return area ? area->area().shared_from_this() : nullptr;
}
// The drop area of an item or a tabs area; none for rows and columns.
std::shared_ptr<DropArea> dropAreaOf(const DockingAreaPtr& area);

}  // namespace zt
