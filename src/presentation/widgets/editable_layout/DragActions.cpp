/*
 * Turns pointer movement into grid-cell moves and resizes of one item. Each pointer update saves
 * the current deltas and writes new pixel deltas measured from the drag start. settle() then
 * checks the cell rectangle they give against the item's limits, the grid origin and other items,
 * and restores the saved deltas when the check fails. getShadowCoordinates converts the deltas to
 * cells added to the item's stored position, which stays untouched until onPanEnd writes that
 * rectangle into the item.
 */
#include "presentation/widgets/editable_layout/DragActions.h"

#include <cmath>

#include "presentation/widgets/editable_layout/EditableLayoutSession.h"
#include "presentation/widgets/editable_layout/EditableLayoutSettings.h"

namespace zt {

int DragAction::cells(int pixels, const EditableLayoutSettings& settings) {
    // Example with a pitch of 40: 60 px is 1.5 and rounds to 2 cells, −60 px to −2, and 19 px to
    // 0.
    return static_cast<int>(std::round(static_cast<double>(pixels) / settings.pitch()));
}

void DragAction::constraintTransaction() {
    item_.savedOffsetDelta = item_.offsetDelta;
    item_.savedSizeDelta = item_.sizeDelta;
}

void DragAction::constraintTransactionRollback() {
    item_.offsetDelta = item_.savedOffsetDelta;
    item_.sizeDelta = item_.savedSizeDelta;
    // The saved copies are cleared only here; after an accepted update they stay until the next
    // update overwrites them.
    item_.savedOffsetDelta.reset();
    item_.savedSizeDelta.reset();
}

bool DragAction::constraintsCheck(const EditableLayoutSettings& settings) const {
    const QRect s = getShadowCoordinates(settings);
    const EditableLayoutItem& item = *item_.item;
    if (s.width() < item.minWidth || s.height() < item.minHeight) return false;
    if (item.maxWidth && s.width() > *item.maxWidth) return false;
    if (item.maxHeight && s.height() > *item.maxHeight) return false;
    if (s.left() < 0 || s.top() < 0) return false;
    // The exclusive right and bottom are computed by hand because QRect::right() and bottom() are
    // one less.
    const int right = s.left() + s.width();
    const int bottom = s.top() + s.height();
    for (const auto& other : session_.itemSessions()) {
        // The dragged item is skipped by its session, so it never collides with itself.
        if (other.get() == &item_) continue;
        const EditableLayoutItem& o = *other->item;
        if (o.x < right && o.right() > s.left() && o.y < bottom && o.bottom() > s.top()) return false;
    }
    return true;
}

void DragAction::settle(const EditableLayoutSettings& settings) {
    item_.invalid = !constraintsCheck(settings);
    if (item_.invalid) constraintTransactionRollback();
}

void DragMoveAction::onPanUpdate(QPoint pointer, const EditableLayoutSettings& settings) {
    constraintTransaction();
    // Without a drag start the delta is zero. Example: start (100, 100), pointer (190, 100) and
    // pitch 40 give 90 px, which is 2 cells to the right.
    item_.offsetDelta = pointer - item_.dragStart.value_or(pointer);
    settle(settings);
}

QRect DragMoveAction::getShadowCoordinates(const EditableLayoutSettings& settings) const {
    const QPoint offset = item_.offsetDelta.value_or(QPoint());
    const EditableLayoutItem& item = *item_.item;
    return {item.x + cells(offset.x(), settings), item.y + cells(offset.y(), settings), item.width, item.height};
}

void DragMoveAction::onPanEnd(const EditableLayoutSettings& settings) {
    const QRect shadow = getShadowCoordinates(settings);
    item_.item->x = shadow.left();
    item_.item->y = shadow.top();
}

void DragResizeAction::onPanUpdate(QPoint pointer, const EditableLayoutSettings& settings) {
    constraintTransaction();
    const QPoint d = pointer - item_.dragStart.value_or(pointer);
    QPoint offset;
    QPoint size;
    if (edges_.right) {
        size.setX(d.x());
    } else if (edges_.left) {
        offset.setX(d.x());
        size.setX(-d.x());
    }
    if (edges_.bottom) {
        size.setY(d.y());
    } else if (edges_.top) {
        offset.setY(d.y());
        size.setY(-d.y());
    }
    item_.offsetDelta = offset;
    item_.sizeDelta = size;
    settle(settings);
}

QRect DragResizeAction::getShadowCoordinates(const EditableLayoutSettings& settings) const {
    const QPoint offset = item_.offsetDelta.value_or(QPoint());
    const QPoint size = item_.sizeDelta.value_or(QPoint());
    const EditableLayoutItem& item = *item_.item;
    return {item.x + cells(offset.x(), settings), item.y + cells(offset.y(), settings),
            item.width + cells(size.x(), settings), item.height + cells(size.y(), settings)};
}

void DragResizeAction::onPanEnd(const EditableLayoutSettings& settings) {
    const QRect shadow = getShadowCoordinates(settings);
    item_.item->x = shadow.left();
    item_.item->y = shadow.top();
    item_.item->width = shadow.width();
    item_.item->height = shadow.height();
}

}  // namespace zt
