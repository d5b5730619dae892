#pragma once

#include <QPoint>
#include <optional>

namespace zt {

class EditableLayoutSession;
struct EditableItemSession;
struct EditableLayoutSettings;

// Turns hover into cursors and a press into a drag action on one item.
class DragSupervisor {
public:
    DragSupervisor(const EditableLayoutSettings& settings, EditableLayoutSession& session)
        : settings_(settings), session_(session) {}
    virtual ~DragSupervisor() = default;

    // The cursor for the pointer over the item, or none; records the zones the pointer is in.
    virtual std::optional<Qt::CursorShape> onMouseMove(EditableItemSession& item, QPoint pointer) = 0;
    // Starts an action when the last hover left the item ready for one.
    virtual void onPanDown(EditableItemSession& item, QPoint pointer) = 0;

protected:
    const EditableLayoutSettings& settings_;
    EditableLayoutSession& session_;
};

// Moves: the close zone (the top-right 50 × header) shows a pointing hand; the item's inside,
// 10 px in from its visible edges, shows the move cursor.
class DragMoveSupervisor : public DragSupervisor {
public:
    using DragSupervisor::DragSupervisor;
    std::optional<Qt::CursorShape> onMouseMove(EditableItemSession& item, QPoint pointer) override;
    void onPanDown(EditableItemSession& item, QPoint pointer) override;
};

// Resizes: 10 px bands inside each visible edge.
class DragResizeSupervisor : public DragSupervisor {
public:
    using DragSupervisor::DragSupervisor;
    std::optional<Qt::CursorShape> onMouseMove(EditableItemSession& item, QPoint pointer) override;
    void onPanDown(EditableItemSession& item, QPoint pointer) override;
};

}  // namespace zt
