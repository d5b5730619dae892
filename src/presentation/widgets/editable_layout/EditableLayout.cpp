/*
 * Hosts a grid of items in a scroll area whose viewport holds one EditableItemBox per visible
 * item. relayout() asks the renderer for the placements inside the scrolled window, creates
 * missing boxes through the builders, positions them and deletes boxes that fell out; scrolling,
 * resizing, pan updates and controller changes all run it. In edit mode, viewport pointer events
 * go to the supervisors on hover and press, and to the session's drag actions while the left
 * button is held. On release the actions write into the items, and the controller is told on a
 * later event-loop turn.
 */
#include "presentation/widgets/editable_layout/EditableLayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <unordered_set>

#include "presentation/widgets/editable_layout/DragActions.h"
#include "presentation/widgets/editable_layout/DragSupervisors.h"
#include "presentation/widgets/editable_layout/EditableLayoutController.h"

namespace zt {

EditableLayout::EditableLayout(EditableLayoutController& controller, ItemBuilder itemBuilder,
                               DecorationBuilder decorationBuilder, EditableLayoutSettings settings, QWidget* parent)
    : QAbstractScrollArea(parent),
      controller_(&controller),
      itemBuilder_(std::move(itemBuilder)),
      decorationBuilder_(std::move(decorationBuilder)),
      settings_(std::move(settings)),
      renderer_(controller, settings_, session_) {
    supervisors_.push_back(std::make_unique<DragMoveSupervisor>(settings_, session_));
    // Resize comes after move: onMouseMove keeps the last cursor given, so a resize cursor beats a
    // move cursor on the same item.
    supervisors_.push_back(std::make_unique<DragResizeSupervisor>(settings_, session_));
    viewport()->setMouseTracking(true);
    // The host's panel shows through between the items.
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One arrow click scrolls by one grid cell.
    horizontalScrollBar()->setSingleStep(settings_.pitch());
    verticalScrollBar()->setSingleStep(settings_.pitch());
    connect(&controller, &EditableLayoutController::changed, this, &EditableLayout::onControllerChanged);
}

EditableLayout::~EditableLayout() {
    if (!controller_) return;
    // Disconnected before notifying, so nothing the controller emits reaches this widget while it
    // is being destroyed.
    disconnect(controller_, nullptr, this, nullptr);
    controller_->notifyListeners();
}

QPoint EditableLayout::scrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

EditableItemBox* EditableLayout::boxFor(const EditableLayoutItem* item) const {
    auto it = boxes_.find(item);
    return it == boxes_.end() ? nullptr : it->second;
}

void EditableLayout::onControllerChanged() {
    session_.safeReset();
    viewport()->setCursor(session_.cursor);
    // Views are made anew: the list, the mode or an item may have changed.
    dropBoxes();
    relayout();
}

void EditableLayout::dropBoxes() {
    for (auto& [item, box] : boxes_) {
        box->hide();
        // deleteLater lets a box that is still emitting a signal finish before it goes.
        box->deleteLater();
    }
    boxes_.clear();
}

EditableItemBox* EditableLayout::obtainBox(const EditableLayoutItemPtr& item) {
    if (EditableItemBox* box = boxFor(item.get())) return box;
    QWidget* context = viewport();
    QWidget* view = itemBuilder_ ? itemBuilder_(context, item) : nullptr;
    EditableItemDecoration decoration = decorationBuilder_ ? decorationBuilder_(context, item) : EditableItemDecoration{};
    auto* box = new EditableItemBox(item, view, std::move(decoration), controller_->isEditing(), settings_, context);
    const EditableLayoutItem* key = item.get();
    connect(box, &EditableItemBox::closeRequested, this, [this, key] {
        if (controller_) controller_->removeItem(key);
    });
    boxes_.emplace(key, box);
    return box;
}

void EditableLayout::relayout() {
    // layingOut_ blocks re-entry: setting the scroll ranges can clamp a scroll bar's value, which
    // calls scrollContentsBy and so relayout.
    if (!controller_ || layingOut_) return;
    layingOut_ = true;
    updateScrollRanges();
    const auto placements = renderer_.layoutChildren(scrollOffset(), viewport()->size());
    std::unordered_set<const EditableLayoutItem*> placed;
    placed.reserve(placements.size());
    for (const EditableItemPlacement& placement : placements) {
        EditableItemBox* box = obtainBox(placement.item);
        box->setGeometry(placement.geometry);
        if (!box->isVisible()) box->show();
        placed.insert(placement.item.get());
    }
    // Views that left the window go.
    for (auto it = boxes_.begin(); it != boxes_.end();) {
        // Example: boxes for A, B and C with placements for B and C leave A hidden, scheduled for
        // deletion and erased.
        if (placed.count(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        it->second->deleteLater();
        it = boxes_.erase(it);
    }
    layingOut_ = false;
    viewport()->update();
}

void EditableLayout::updateScrollRanges() {
    const QSize extent = renderer_.scrollExtent(viewport()->size());
    // The range runs to the extent the renderer reports; a page step is one viewport.
    horizontalScrollBar()->setRange(0, extent.width());
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, extent.height());
    verticalScrollBar()->setPageStep(viewport()->height());
}

// Boxes are placed afresh from the scroll offset in relayout rather than shifted, so the deltas
// are not needed.
void EditableLayout::scrollContentsBy(int, int) { relayout(); }

void EditableLayout::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    renderer_.paint(painter, scrollOffset(), viewport()->size());
}

void EditableLayout::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

bool EditableLayout::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // While panning, hover is not evaluated, so cursors and zone flags stay as they were at
        // the press.
        if (panning_)
            onPanUpdate(mouse->position().toPoint());
        else
            onMouseMove(mouse->position().toPoint());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) onPanDown(mouse->position().toPoint());
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && panning_) {
            // A press and release without movement cancels, and the items keep their positions.
            if (panMoved_)
                onPanEnd();
            else
                onPanCancel();
        }
        event->accept();
        return true;
    }
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

void EditableLayout::onMouseMove(QPoint pointer) {
    if (!controller_ || !controller_->isEditing()) return;
    std::optional<Qt::CursorShape> chosen;
    for (const auto& item : controller_->items()) {
        EditableItemSession* itemSession = session_.findFor(item.get());
        if (!itemSession) continue;
        for (const auto& supervisor : supervisors_)
            if (auto cursor = supervisor->onMouseMove(*itemSession, pointer)) chosen = cursor;
    }
    session_.cursor = chosen.value_or(Qt::ArrowCursor);
    viewport()->setCursor(session_.cursor);
}

void EditableLayout::onPanDown(QPoint pointer) {
    if (!controller_ || !controller_->isEditing()) return;
    for (const auto& item : controller_->items()) {
        EditableItemSession* itemSession = session_.findFor(item.get());
        if (!itemSession) continue;
        for (const auto& supervisor : supervisors_) supervisor->onPanDown(*itemSession, pointer);
    }
    // Panning starts even when no action was pushed; the following moves then only relayout.
    panning_ = true;
    panMoved_ = false;
}

void EditableLayout::onPanUpdate(QPoint pointer) {
    if (!controller_ || !controller_->isEditing()) return;
    panMoved_ = true;
    // Each action recomputes its deltas from the drag start, not from the previous update.
    for (const auto& action : session_.actions) action->onPanUpdate(pointer, settings_);
    relayout();
}

void EditableLayout::onPanEnd() {
    if (!controller_ || !controller_->isEditing()) return;
    for (const auto& action : session_.actions) action->onPanEnd(settings_);
    // Shadows are written into the items before onPanCancel clears the deltas they are computed
    // from.
    onPanCancel();
    // After the next frame: the host learns of the moves, which were made in the items.
    EditableLayoutController* controller = controller_.data();
    // With the controller as context, the queued call is dropped if the controller is destroyed
    // first.
    QMetaObject::invokeMethod(controller, [controller] { controller->notifyListeners(); }, Qt::QueuedConnection);
}

void EditableLayout::onPanCancel() {
    panning_ = false;
    panMoved_ = false;
    session_.actions.clear();
    for (const auto& itemSession : session_.itemSessions()) {
        // Every item session is cleared, not only the ones that had actions.
        itemSession->dragStart.reset();
        itemSession->offsetDelta.reset();
        itemSession->sizeDelta.reset();
    }
    relayout();
}

}  // namespace zt
