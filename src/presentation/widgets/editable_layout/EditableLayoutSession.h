#pragma once

#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "models/user_context/EditableLayoutItem.h"

namespace zt {

class DragAction;

// Edit state of one item; never stored.
struct EditableItemSession {
    explicit EditableItemSession(EditableLayoutItemPtr item) : item(std::move(item)) {}

    EditableLayoutItemPtr item;
    // The item's full cell rectangle in the viewport, set at every layout.
    QRect rect;
    // Pointer position when the drag began, in the viewport.
    std::optional<QPoint> dragStart;
    // How far the pointer moved the top-left corner and changed the size, in px.
    std::optional<QPoint> offsetDelta;
    std::optional<QPoint> sizeDelta;
    // The deltas before the current pointer update, for rollback.
    std::optional<QPoint> savedOffsetDelta;
    std::optional<QPoint> savedSizeDelta;
    // The last pointer update was refused.
    bool invalid = false;
    // The pointer lies on that edge band, or in the move zone, at the last hover.
    bool resizeLeft = false;
    bool resizeRight = false;
    bool resizeTop = false;
    bool resizeBottom = false;
    bool canMove = false;
};

// Transient edit state of one grid view, kept for the view's whole life.
class EditableLayoutSession {
public:
    EditableLayoutSession();
    ~EditableLayoutSession();

    // At most one per item, made during layout, in the order they were made.
    const std::vector<std::unique_ptr<EditableItemSession>>& itemSessions() const { return itemSessions_; }
    // The moves and resizes in progress.
    std::vector<std::unique_ptr<DragAction>> actions;
    Qt::CursorShape cursor = Qt::ArrowCursor;

    // The session of that very item, or none.
    EditableItemSession* findFor(const EditableLayoutItem* item) const;
    // The session of the item, made and appended when it has none.
    EditableItemSession& obtainFor(const EditableLayoutItemPtr& item);
    // Empties both lists and restores the arrow.
    void reset();
    // Resets only when no action is in progress.
    void safeReset();

private:
    std::vector<std::unique_ptr<EditableItemSession>> itemSessions_;
    std::unordered_map<const EditableLayoutItem*, EditableItemSession*> byItem_;
};

}  // namespace zt
