/*
 * Decides, per hovered item, which cursor to show and which drag zone the pointer is in, storing
 * the result in the item session's flags. A later press reads those flags to push a move or resize
 * action onto the session. Zones are measured on the item's pixel rect less the cell gap on the
 * right and bottom, which is its visible part.
 */
#include "presentation/widgets/editable_layout/DragSupervisors.h"

#include "presentation/widgets/editable_layout/DragActions.h"
#include "presentation/widgets/editable_layout/EditableLayoutSession.h"
#include "presentation/widgets/editable_layout/EditableLayoutSettings.h"

namespace zt {

namespace {
// Left and top edges inside, right and bottom edges outside.
bool insideHalfOpen(QPoint p, int left, int top, int right, int bottom) {
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
}
}  // namespace

std::optional<Qt::CursorShape> DragMoveSupervisor::onMouseMove(EditableItemSession& item, QPoint p) {
    const QRect& r = item.rect;
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    if (insideHalfOpen(p, right - 50, r.y(), right, r.y() + EditableLayoutSettings::headerHeight))
        return Qt::PointingHandCursor;
    const int gap = settings_.cellGap;
    // Example: rect (0, 0, 200, 100) and gap 8 give a move zone of x 10 to 181 and y 10 to 81.
    item.canMove = insideHalfOpen(p, r.x() + 10, r.y() + 10, right - gap - 10, bottom - gap - 10);
    if (item.canMove) return Qt::SizeAllCursor;
    return std::nullopt;
}

void DragMoveSupervisor::onPanDown(EditableItemSession& item, QPoint pointer) {
    if (!item.canMove) return;
    item.dragStart = pointer;
    session_.actions.push_back(std::make_unique<DragMoveAction>(session_, item));
}

std::optional<Qt::CursorShape> DragResizeSupervisor::onMouseMove(EditableItemSession& item, QPoint p) {
    const QRect& r = item.rect;
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width() - settings_.cellGap;
    const int bottom = r.y() + r.height() - settings_.cellGap;
    const int px = p.x();
    const int py = p.y();
    // With strict comparisons a band covers the 9 pixels strictly between an edge and 10 px in,
    // while the move zone starts at 10 px in, so the two never share a pixel.
    item.resizeLeft = left < px && px < left + 10 && top < py && py < bottom;
    item.resizeRight = right - 10 < px && px < right && top < py && py < bottom;
    item.resizeTop = top < py && py < top + 10 && left < px && px < right;
    item.resizeBottom = bottom - 10 < py && py < bottom && left < px && px < right;
    // Qt has one cursor per diagonal.
    if (item.resizeLeft && item.resizeTop) return Qt::SizeFDiagCursor;
    if (item.resizeLeft && item.resizeBottom) return Qt::SizeBDiagCursor;
    if (item.resizeRight && item.resizeTop) return Qt::SizeBDiagCursor;
    if (item.resizeRight && item.resizeBottom) return Qt::SizeFDiagCursor;
    // On an item narrow enough for both side bands, left is checked first and wins.
    if (item.resizeLeft || item.resizeRight) return Qt::SizeHorCursor;
    if (item.resizeTop || item.resizeBottom) return Qt::SizeVerCursor;
    return std::nullopt;
}

void DragResizeSupervisor::onPanDown(EditableItemSession& item, QPoint pointer) {
    // Only the flags from the last hover count; no zone test happens at the press itself.
    if (!item.resizeLeft && !item.resizeRight && !item.resizeTop && !item.resizeBottom) return;
    item.dragStart = pointer;
    session_.actions.push_back(std::make_unique<DragResizeAction>(
        session_, item, DragResizeAction::Edges{item.resizeLeft, item.resizeRight, item.resizeTop, item.resizeBottom}));
}

}  // namespace zt
