/*
 * Places one child view per pane of a MultiSplitController along the chosen axis and draws the
 * draggable dividers between them. relayout turns the controller's lengths into whole-pixel
 * rectangles and records each pane's start. dividerRect, hit tests and painting all derive from
 * those starts, so relayout must run after any change to the size, the panes or the controller.
 * Each view's minimum size hint is passed to the controller as a floor. A drag sends the pointer's
 * movement to moveDivider, then relays out and emits panesChanged.
 */
#include "presentation/widgets/multi_split_view/MultiSplitView.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/drawing/ColorExtensions.h"
#include "presentation/theming/ThemeManager.h"

namespace zt {

namespace {

// A place along the view in whole pixels: from 0 to the largest widget length, whatever the
// panes' values (a pane of any size ends there; what is not a number is 0).
int splitPixel(double position) {
    if (!(position > 0)) return 0;
    return static_cast<int>(std::lround(std::min(position, maxPaneLength)));
}

}  // namespace

MultiSplitView::MultiSplitView(Qt::Orientation axis, QWidget* parent) : QWidget(parent), axis_(axis) {
    // Tracking delivers moves without a pressed button, so hovering a divider highlights it and
    // changes the cursor.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MultiSplitView::setPanes(MultiSplitController controller, const std::vector<QWidget*>& views) {
    for (const QPointer<QWidget>& old : views_)
        if (old && old->parentWidget() == this && std::find(views.begin(), views.end(), old.data()) == views.end()) {
            old->hide();
            old->setParent(nullptr);
        }
    controller_ = std::move(controller);
    views_.assign(views.begin(), views.end());
    for (QWidget* view : views) {
        if (!view) continue;
        if (view->parentWidget() != this) view->setParent(this);
        view->show();
    }
    // Old divider indices may not match the new panes, so any highlight or drag in progress is
    // dropped.
    highlighted_.reset();
    dragged_.reset();
    relayout();
}

double MultiSplitView::thickness() const { return ThemeManager::getMultiSplitViewThemeData(this).dividerThickness; }

void MultiSplitView::relayout() {
    const double divider = thickness();
    const std::vector<double> lengths = controller_.lengths(lengthOf(size()), divider, floors());
    starts_.assign(lengths.size(), 0);
    double position = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        // Whole pixels from the running position, so the panes and dividers tile the view.
        const int start = splitPixel(position);
        const int end = splitPixel(position + lengths[i]);
        // Starts are kept for every pane, placed here or not, since dividerRect reads them.
        starts_[i] = start;
        position += lengths[i] + divider;
        // A view taken elsewhere since (a maximised item) is no longer placed here.
        if (i >= views_.size() || !views_[i] || views_[i]->parentWidget() != this) continue;
        const QRect rect = axis_ == Qt::Horizontal ? QRect(start, 0, end - start, height()) : QRect(0, start, width(), end - start);
        views_[i]->setGeometry(rect);
    }
    update();
}

std::vector<double> MultiSplitView::floors() const {
    std::vector<double> out;
    out.reserve(views_.size());
    for (const QPointer<QWidget>& view : views_)
        out.push_back(view && view->parentWidget() == this ? std::max(0.0, lengthOf(view->minimumSizeHint())) : 0.0);
    return out;
}

bool MultiSplitView::event(QEvent* event) {
    // Qt posts a layout request when a child's size hints change, so the floors are read again.
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}

QRect MultiSplitView::dividerRect(size_t i) const {
    if (i + 1 >= starts_.size()) return {};
    const int end = starts_[i + 1];
    // A divider is the rounded thickness just before the next pane's start.
    const int start = end - static_cast<int>(std::lround(thickness()));
    return axis_ == Qt::Horizontal ? QRect(start, 0, end - start, height()) : QRect(0, start, width(), end - start);
}

std::optional<size_t> MultiSplitView::dividerAt(const QPoint& point) const {
    for (size_t i = 0; i + 1 < starts_.size(); ++i)
        if (dividerRect(i).contains(point)) return i;
    return std::nullopt;
}

void MultiSplitView::resizeEvent(QResizeEvent*) { relayout(); }

void MultiSplitView::paintEvent(QPaintEvent*) {
    const MultiSplitViewThemeData theme = ThemeManager::getMultiSplitViewThemeData(this);
    QPainter painter(this);
    for (size_t i = 0; i + 1 < starts_.size(); ++i)
        painter.fillRect(dividerRect(i), toQColor(highlighted_ == i ? theme.highlightedDividerColor : theme.dividerColor));
}

void MultiSplitView::setHighlighted(std::optional<size_t> divider) {
    // Mouse moves call this constantly; the early return spares a repaint and a cursor change when
    // nothing changed.
    if (highlighted_ == divider) return;
    highlighted_ = divider;
    if (divider) setCursor(axis_ == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    else unsetCursor();
    update();
}

void MultiSplitView::mousePressEvent(QMouseEvent* event) {
    const auto divider = dividerAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !divider) return QWidget::mousePressEvent(event);
    dragged_ = divider;
    dragOrigin_ = along(event->position());
    setHighlighted(divider);
}

void MultiSplitView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragged_) return setHighlighted(dividerAt(event->position().toPoint()));
    const double moved =
        controller_.moveDivider(*dragged_, along(event->position()) - dragOrigin_, lengthOf(size()), thickness(), floors());
    if (moved == 0) return;
    // The origin advances only by the distance actually moved, so after hitting a limit the
    // pointer must come back to where the limit was reached before the divider follows again.
    dragOrigin_ += moved;
    relayout();
    emit panesChanged();
}

void MultiSplitView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragged_) return QWidget::mouseReleaseEvent(event);
    dragged_.reset();
    setHighlighted(dividerAt(event->position().toPoint()));
}

void MultiSplitView::leaveEvent(QEvent*) {
    // During a drag the highlight stays even when the pointer leaves the view.
    if (!dragged_) setHighlighted(std::nullopt);
}

}  // namespace zt
