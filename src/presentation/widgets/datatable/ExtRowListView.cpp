/*
 * The scrolling list body of an ExtendedDataTable. It shows the table's displayed-rows model by
 * binding pooled ExtendedListRow views only to the rows that fall inside the viewport. When the
 * controller has a comparator, every row has the fixed row height. Otherwise each row is measured
 * once it is laid out: unmeasured rows take estimate_ (the first height measured), and tops_ holds
 * prefix sums rebuilt lazily while offsetsDirty_ is set. Model signals, scrolling and resizing all
 * end in relayout, which syncs the views, may widen columns, updates the scroll bar and hover, and
 * schedules visibility reports. Pointer events drive hover callbacks, single taps deferred against
 * double taps, interactive cell taps, and reordering by a row's drag handle.
 */
#include "presentation/widgets/datatable/ExtRowListView.h"

#include "core/log/LogService.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/datatable/ExtendedDataTable.h"
#include "presentation/widgets/menu/MenuBuilder.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

namespace zt {

namespace {
// Width in px of the vertical scroll bar; it sits centred in the right row padding when that
// padding is wider.
constexpr double scrollBarWidth = 8;
// Band in px at the top and bottom edge where a row drag scrolls by half a fixed row on each
// pointer move.
constexpr int autoScrollMargin = 12;
}  // namespace

ExtRowListView::ExtRowListView(ExtendedDataTable* table, QWidget* parent)
    : ThemedWidget(parent), table_(table), bar_(new QScrollBar(Qt::Vertical, this)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bar_->setCursor(Qt::ArrowCursor);
    // One arrow step of the bar scrolls one fixed row height, even when row heights are measured.
    bar_->setSingleStep(static_cast<int>(ExtendedDataTable::fixedRowHeight));
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) { setScrollOffset(value); });
    tapTimer_.setSingleShot(true);
    // A single tap waits one double-click interval so that mouseDoubleClickEvent can stop the
    // timer and cancel it.
    tapTimer_.setInterval(QApplication::doubleClickInterval());
    connect(&tapTimer_, &QTimer::timeout, this, [this] { runTap(); });

    const auto& model = table_->displayedRows();
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset drops every measured height and clears measuredAny_, so the next measured row
        // sets the estimate again.
        if (!fixedHeights()) {
            heights_.assign(static_cast<std::size_t>(rowCount()), 0);
            measuredAny_ = false;
        }
        offsetsDirty_ = true;
        rowsChanged();
    });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // New rows get height 0, meaning unmeasured; e.g. first 2 and last 4 insert three zeros at
        // index 2, shifting later heights to keep them aligned with the model.
        if (!fixedHeights()) heights_.insert(heights_.begin() + first, static_cast<std::size_t>(last - first + 1), 0);
        offsetsDirty_ = true;
        rowsChanged();
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        // The erase runs only when the removed range lies inside heights_; ensureOffsets resizes
        // heights_ to the row count anyway.
        if (!fixedHeights() && last < static_cast<int>(heights_.size()))
            heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
        offsetsDirty_ = true;
        rowsChanged();
    });
    connect(&model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Rows of fixed height whose views keep their rows: only the changed cells are built
        // and painted again, nothing moves.
        if (fixedHeights() && refreshCellsInPlace(from, to)) return;
        // A view whose position now holds another row object is rebound, keeping its selection and
        // taking the controller's hover state.
        for (int p = from.row(); p <= to.row(); ++p) {
            if (ExtendedListRow* view = rowViewAt(p)) {
                const ExtDataRowPtr& row = table_->displayedRows().item(p);
                const int rowIndex = table_->rowIndexAt(p);
                if (view->row() != row)
                    view->bind(row, rowIndex, view->isSelected(), rowIndex == table_->controller().hoveredRowIndex());
                view->markDirty();
            }
            // Changed rows lose their measured height so they are measured again when next
            // prepared.
            if (!fixedHeights() && p < static_cast<int>(heights_.size())) heights_[static_cast<std::size_t>(p)] = 0;
        }
        offsetsDirty_ = true;
        rowsChanged();
    });
    styleScrollBar();
}

ExtRowListView::~ExtRowListView() = default;

// Runs the action and logs any exception under the given label instead of letting it escape, so
// one failing row or callback cannot stop painting, layout or event handling.
template <typename F>
void ExtRowListView::guarded(const char* what, F&& action) const {
    try {
        action();
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(what));
    } catch (...) {
        LogService::error(QStringLiteral("Unknown error"), QString::fromLatin1(what));
    }
}

// ---- geometry ----

int ExtRowListView::rowCount() const { return table_->displayedRows().rowCount(); }

// Heights are fixed exactly when the controller has a comparator; prepareView and mousePressEvent
// also use the comparator to leave out drag handles and row dragging.
bool ExtRowListView::fixedHeights() const { return table_->controller().hasComparator(); }

// Rebuilds prefix sums: tops_[i] is the content top of row i and tops_[n] the total height. E.g.
// heights {20, 0, 30} with estimate 24 give tops {0, 20, 44, 74}. With fixed heights nothing is
// stored.
void ExtRowListView::ensureOffsets() const {
    if (fixedHeights() || !offsetsDirty_) return;
    const auto n = static_cast<std::size_t>(rowCount());
    heights_.resize(n, 0);
    tops_.resize(n + 1);
    double top = 0;
    for (std::size_t i = 0; i < n; ++i) {
        tops_[i] = top;
        top += heights_[i] > 0 ? heights_[i] : estimate_;
    }
    tops_[n] = top;
    offsetsDirty_ = false;
}

// A measured height, or the estimate while the row has not been measured.
double ExtRowListView::rowHeight(int position) const {
    if (fixedHeights()) return ExtendedDataTable::fixedRowHeight;
    ensureOffsets();
    const double h = heights_[static_cast<std::size_t>(position)];
    return h > 0 ? h : estimate_;
}

double ExtRowListView::rowTop(int position) const {
    if (fixedHeights()) return position * ExtendedDataTable::fixedRowHeight;
    ensureOffsets();
    return tops_[static_cast<std::size_t>(position)];
}

// The top of the slot one past the last row, i.e. the full content height.
double ExtRowListView::contentHeight() const { return rowTop(rowCount()); }

// Widget coordinates: the content top shifted up by the scroll offset, over the full width.
QRectF ExtRowListView::itemRect(int position) const {
    return QRectF(0, rowTop(position) - offset_, width(), rowHeight(position));
}

// The row's box inside its row padding; hit testing and painting use this, so the padding between
// boxes hits no row.
QRectF ExtRowListView::boxRect(int position) const {
    return itemRect(position).marginsRemoved(table_->tableStyle().rowPadding);
}

// The slot under a content height, clamped to the rows.
static int slotAt(const ExtRowListView& list, double y, int count) {
    if (count == 0) return -1;
    int low = 0, high = count - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (list.rowTop(mid) <= y) low = mid;
        else high = mid - 1;
    }
    return low;
}

int ExtRowListView::positionAt(const QPointF& point) const {
    const int n = rowCount();
    const double y = point.y() + offset_;
    // Points above or below the content, or in padding, give -1.
    if (n == 0 || y < 0 || y >= contentHeight()) return -1;
    const int p = slotAt(*this, y, n);
    return boxRect(p).contains(point) ? p : -1;
}

int ExtRowListView::maximumScrollOffset() const {
    // E.g. content 250.3 px in a 100 px list: ceil gives 251, so offsets run 0 to 151; short
    // content gives 0.
    return std::max(0, static_cast<int>(std::ceil(contentHeight())) - height());
}

// Also the target of the scroll bar's valueChanged; clamping keeps offsets past the content out.
void ExtRowListView::setScrollOffset(int offset) {
    offset = std::clamp(offset, 0, maximumScrollOffset());
    if (offset == offset_) return;
    offset_ = offset;
    relayout();
}

void ExtRowListView::updateScrollBar() {
    const QMarginsF& padding = table_->tableStyle().rowPadding;
    // With the default right padding 12 the band is 12 px wide and the 8 px bar starts 2 px into
    // it.
    const double x = width() - std::max(padding.right(), scrollBarWidth) + (std::max(padding.right(), scrollBarWidth) - scrollBarWidth) / 2;
    bar_->setGeometry(static_cast<int>(x), 0, static_cast<int>(scrollBarWidth), height());
    // Blocks valueChanged so setting range and value here does not call setScrollOffset back.
    const QSignalBlocker blocker(bar_);
    bar_->setRange(0, maximumScrollOffset());
    bar_->setPageStep(std::max(1, height()));
    bar_->setValue(offset_);
    // The bar shows only when the content is taller than the list.
    bar_->setVisible(maximumScrollOffset() > 0);
}

// ---- row views ----

void ExtRowListView::rebuildRows() {
    // Every active view rebuilds its content on the next prepare, then the list lays out again.
    markRowsDirty();
    relayout();
}

void ExtRowListView::markRowsDirty() {
    for (auto& [position, view] : active_) view->markDirty();
}

void ExtRowListView::rowsChanged() {
    // Rows removed or shrunk can leave the offset past the new end; it is pulled back before
    // laying out.
    if (offset_ > maximumScrollOffset()) offset_ = maximumScrollOffset();
    relayout();
}

// Returns false when any in-view position now shows a different row object, and the caller then
// takes the full rebind path. Otherwise only the changed columns are marked dirty and repainted.
bool ExtRowListView::refreshCellsInPlace(const QModelIndex& from, const QModelIndex& to) {
    const auto& model = table_->displayedRows();
    for (int p = from.row(); p <= to.row(); ++p)
        if (ExtendedListRow* view = rowViewAt(p); view && view->row() != model.item(p)) return false;
    // Negative column indexes from the model are read as the first column.
    const auto first = static_cast<std::size_t>(std::max(0, from.column()));
    const auto last = static_cast<std::size_t>(std::max(0, to.column()));
    for (int p = from.row(); p <= to.row(); ++p) {
        ExtendedListRow* view = rowViewAt(p);
        if (!view) continue;  // out of view: built when it comes into view
        view->markCellsDirty(first, last);
        const QRectF box = boxRect(p);
        QRectF cells;
        for (std::size_t c = first; c <= last; ++c) cells |= view->cellRect(c);
        // An empty union of cell rects repaints the whole row instead.
        update(cells.isEmpty() ? itemRect(p).toAlignedRect() : cells.translated(box.topLeft()).toAlignedRect());
    }
    return true;
}

// Widens columns whose width is above 0 to fit the cells of the views in view, rounded up: e.g.
// width 80 with a natural cell width of 83.2 becomes 84. Widths only grow, and filler cells and
// natural-width columns are skipped.
bool ExtRowListView::growColumnsToCells() {
    const auto& columns = table_->controller().columns();
    bool grew = false;
    for (const auto& [position, view] : active_) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            ExtDataColumn& column = *columns[c];
            const ExtCellView* cell = view->cell(c);
            if (column.width <= 0 || !cell || cell->isFiller()) continue;
            const double need = std::ceil(cell->naturalSize().width());
            if (need <= column.width) continue;
            column.width = need;
            grew = true;
        }
    }
    if (grew) table_->relayoutColumns();  // lays this list out again, with the wider columns
    return grew;
}

// syncing_ stops reentry while views are synced, e.g. from views asking for a repaint. Views are
// synced first because growing reads their cells; the scroll bar follows because measuring may
// change the content height.
void ExtRowListView::relayout() {
    if (syncing_) return;
    syncRowViews();
    // relayoutColumns lays this list out again, so the rest of this pass is left to that call.
    if (table_->options().growColumnsToCells && growColumnsToCells()) return;
    updateScrollBar();
    // The hover is recomputed for a still pointer, because rows may have moved under it.
    if (pointer_ && !drag_.active) hoverAt(*pointer_, false);
    scheduleVisibility();
    update();
}

ExtendedListRow* ExtRowListView::acquireView() {
    // New views repaint their own row when asked, found by scanning active_; requests during a
    // sync are dropped because positions are not settled.
    return pool_.acquire([this] {
        auto view = std::make_unique<ExtendedListRow>();
        connect(view.get(), &ExtendedListRow::repaintNeeded, this, [this](ExtendedListRow* row) {
            if (syncing_) return;
            for (const auto& [position, v] : active_)
                if (v == row) update(itemRect(position).toAlignedRect());
        });
        return view;
    });
}

void ExtRowListView::prepareView(ExtendedListRow* view, int position) const {
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    const PanelThemeData& accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent);
    const auto& controller = table_->controller();
    // Builds the cells when needed, with drag handles only when there is no comparator.
    view->ensureContent(table_->cellBuilder(), table_, controller.columns(), !controller.hasComparator(),
                        view->foreground(level2, accent));
    const QRectF box = boxRect(position);
    const double pad = ExtendedListRow::boxPadding;
    // Cells are laid out inside the box inset by boxPadding on every side.
    view->layout(QRectF(pad, pad, box.width() - 2 * pad, box.height() - 2 * pad), controller.columns());
}

// The full item height for heights_: natural content plus box padding twice plus the row padding
// above and below, rounded up.
double ExtRowListView::measureRow(ExtendedListRow* view) const {
    const QMarginsF& padding = table_->tableStyle().rowPadding;
    return std::ceil(view->naturalContentHeight() + 2 * ExtendedListRow::boxPadding + padding.top() +
                     padding.bottom());
}

void ExtRowListView::syncRowViews() {
    syncing_ = true;
    // Views by the row they show: a row that stays in view keeps its view and its animation.
    ViewsByRow previous;
    // Views are keyed by row object, not by position, so a row that only moves keeps its view.
    for (const auto& [position, view] : active_) previous.emplace(view->row().get(), view);
    std::unordered_map<int, ExtendedListRow*> next;
    // Natural heights measured now can move rows in or out of view: lay out again then.
    for (int pass = 0; pass < 4; ++pass) {
        next = takeViewsInView(previous);
        releaseViews(previous);
        if (!prepareViews(next)) break;
        for (auto& [p, view] : next) previous.emplace(view->row().get(), view);
    }
    active_ = std::move(next);
    syncing_ = false;
}

std::unordered_map<int, ExtendedListRow*> ExtRowListView::takeViewsInView(ViewsByRow& previous) {
    std::unordered_map<int, ExtendedListRow*> next;
    const int n = rowCount();
    // Measured heights can shrink the content, so the offset is clamped before the range is taken.
    if (offset_ > maximumScrollOffset()) offset_ = maximumScrollOffset();
    if (n == 0 || height() <= 0) return next;
    const auto& model = table_->displayedRows();
    const auto& controller = table_->controller();
    // The range runs from the row at the top edge to the row at the last pixel row of the list.
    const int last = slotAt(*this, offset_ + height() - 1, n);
    for (int p = slotAt(*this, offset_, n); p <= last; ++p) {
        const ExtDataRowPtr& row = model.item(p);
        const int rowIndex = table_->rowIndexAt(p);
        const bool selected = rowIndex >= 0 && rowIndex == controller.selectedRowIndex();
        ExtendedListRow* view = nullptr;
        if (auto it = previous.find(row.get()); it != previous.end()) {
            view = it->second;
            previous.erase(it);
            // A reused view is refreshed only when its row index or selection changed.
            if (view->rowIndex() != rowIndex || view->isSelected() != selected) view->refresh(rowIndex, selected);
        } else {
            view = acquireView();
            view->bind(row, rowIndex, selected, rowIndex >= 0 && rowIndex == controller.hoveredRowIndex());
        }
        next.emplace(p, view);
    }
    return next;
}

void ExtRowListView::releaseViews(ViewsByRow& views) {
    for (auto& [row, view] : views) {
        // The view leaves without runHover(false) or a leave callback.
        if (view == hovered_) hovered_ = nullptr;  // gone from under the pointer, no leave
        view->unbind();
        pool_.release(view);
    }
    views.clear();
}

// Returns whether any stored height changed, so that syncRowViews knows whether to take another
// pass.
bool ExtRowListView::prepareViews(const std::unordered_map<int, ExtendedListRow*>& views) {
    bool heightChanged = false;
    for (const auto& [p, view] : views) {
        guarded("Building a table row", [&] { prepareView(view, p); });
        if (fixedHeights()) continue;
        const double h = measureRow(view);
        double& known = heights_[static_cast<std::size_t>(p)];
        if (known == h) continue;
        // After a reset the first height measured becomes the estimate for every unmeasured row.
        if (!measuredAny_) estimate_ = h;  // unmeasured rows are taken to look like the first one
        measuredAny_ = true;
        known = h;
        offsetsDirty_ = true;
        heightChanged = true;
    }
    return heightChanged;
}

// active_ is unordered; painting and visibility reports go top to bottom by position.
std::vector<std::pair<int, ExtendedListRow*>> ExtRowListView::rowViews() const {
    std::vector<std::pair<int, ExtendedListRow*>> out(active_.begin(), active_.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

ExtendedListRow* ExtRowListView::rowViewAt(int position) const {
    auto it = active_.find(position);
    return it == active_.end() ? nullptr : it->second;
}

// Null when the point is not on a row's box.
ExtDataRowPtr ExtRowListView::rowAtGlobal(const QPoint& globalPosition) const {
    const int p = positionAt(mapFromGlobal(QPointF(globalPosition)));
    return p < 0 ? nullptr : table_->displayedRows().item(p);
}

// ---- painting ----

void ExtRowListView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    const QRectF dirty = QRectF(event->rect());
    for (const auto& [position, view] : rowViews()) {
        const QRectF box = boxRect(position);
        // Only boxes touching the dirty rect are prepared and painted.
        if (!box.intersects(dirty)) continue;
        guarded("Painting a table row", [&] {
            prepareView(view, position);
            painter.save();
            // During a drag the source row stays faint in its slot while a copy follows the
            // pointer.
            if (drag_.active && position == drag_.from) painter.setOpacity(0.35);
            painter.translate(box.topLeft());
            std::optional<QPointF> local;
            // The pointer is passed for hover effects only when no drag is going on.
            if (pointer_ && !drag_.active) local = *pointer_ - box.topLeft();
            view->paint(painter, QRectF(QPointF(0, 0), box.size()), view->background(level2), local,
                        dirty.translated(-box.topLeft()));
            painter.restore();
        });
    }
    if (!drag_.active) return;
    // Where the row will land, and the row itself under the pointer.
    const QColor accent = ApplicationTheme::panelOf(this, PanelThemeLevel::accent).qbackground();
    // The drop line sits at the top of the insertion row, or at the content end when insertAt
    // equals the row count.
    const double lineY = drag_.insertAt < rowCount() ? rowTop(drag_.insertAt) - offset_ : contentHeight() - offset_;
    const QMarginsF& padding = table_->tableStyle().rowPadding;
    painter.fillRect(QRectF(padding.left(), lineY - 1, width() - padding.left() - padding.right(), 2), accent);
    if (ExtendedListRow* view = rowViewAt(drag_.from)) {
        const QRectF box = boxRect(drag_.from);
        painter.save();
        // Drawing at pointerY minus grabOffset keeps the point where the row was grabbed under the
        // pointer.
        painter.translate(box.left(), drag_.pointerY - drag_.grabOffset);
        painter.setOpacity(0.9);
        view->paint(painter, QRectF(QPointF(0, 0), box.size()), toQColor(level2.hover.color()), std::nullopt);
        painter.restore();
    }
}

void ExtRowListView::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    relayout();
}

void ExtRowListView::showEvent(QShowEvent* event) {
    ThemedWidget::showEvent(event);
    scheduleVisibility();
}

void ExtRowListView::hideEvent(QHideEvent* event) {
    ThemedWidget::hideEvent(event);
    scheduleVisibility();  // hidden rows are out of view
}

// A theme change restyles the bar and rebuilds every row's content.
void ExtRowListView::appearanceChanged() {
    styleScrollBar();
    rebuildRows();
}

void ExtRowListView::styleScrollBar() {
    const PanelThemeData& level2 = ApplicationTheme::panelOf(this, PanelThemeLevel::level2);
    QColor thumb = level2.normal.qcolor();
    // The thumb is the level2 colour at 45% opacity.
    thumb.setAlphaF(0.45f);
    bar_->setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 20px; }"
                                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                            .arg(static_cast<int>(scrollBarWidth))
                            .arg(QStringLiteral("rgba(%1, %2, %3, %4)")
                                     .arg(thumb.red())
                                     .arg(thumb.green())
                                     .arg(thumb.blue())
                                     .arg(thumb.alpha())));
}

// ---- pointer ----

void ExtRowListView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used as they are; otherwise one notch (120 angle units) scrolls
    // wheelScrollLines fixed rows, e.g. 3 rows with the usual setting.
    const int delta = !pixels.isNull() ? pixels.y()
                                       : event->angleDelta().y() * QApplication::wheelScrollLines() *
                                             static_cast<int>(ExtendedDataTable::fixedRowHeight) / 120;
    const int before = offset_;
    scrollBy(-delta);
    // Accepted only when the offset moved, so at either end the event is left for the parent.
    event->setAccepted(offset_ != before);
}

void ExtRowListView::mousePressEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    pointer_ = point;
    if (event->button() != Qt::LeftButton) {
        // No press state is recorded for these buttons.
        event->ignore();  // secondary presses reach the menu launcher
        return;
    }
    event->accept();
    pressPoint_ = point;
    pressPosition_ = positionAt(point);
    pressMoved_ = false;
    drag_ = RowDrag{};
    // A drag can only become pending without a comparator and when the press is on a row's drag
    // handle.
    if (pressPosition_ < 0 || table_->controller().hasComparator()) return;
    ExtendedListRow* view = rowViewAt(pressPosition_);
    const QRectF box = boxRect(pressPosition_);
    if (view && view->isOnDragHandle(point - box.topLeft())) {
        drag_.pending = true;
        drag_.from = pressPosition_;
        drag_.pressPoint = point;
        // grabOffset is the distance from the box top to the press.
        drag_.grabOffset = point.y() - box.top();
    }
}

void ExtRowListView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    pointer_ = point;
    if (event->buttons() & Qt::LeftButton) {
        const int distance = QApplication::styleHints()->startDragDistance();
        // Movement counts once the press has travelled the platform's drag distance, measured as a
        // Manhattan length.
        if ((point - pressPoint_).manhattanLength() >= distance) pressMoved_ = true;
        if (drag_.pending && !drag_.active && pressMoved_) {
            drag_.active = true;
            // Starting a drag ends the hover, with the leave callback.
            if (hovered_) leaveHovered(true);
        }
        if (drag_.active) {
            drag_.pointerY = point.y();
            // Auto-scroll runs on pointer moves only, half a fixed row per move within the edge
            // band.
            if (point.y() < autoScrollMargin) scrollBy(-static_cast<int>(ExtendedDataTable::fixedRowHeight) / 2);
            else if (point.y() > height() - autoScrollMargin) scrollBy(static_cast<int>(ExtendedDataTable::fixedRowHeight) / 2);
            // The drop slot is taken after scrolling so it matches the new offset.
            drag_.insertAt = insertPositionAt(point.y());
            update();
            return;
        }
    }
    hoverAt(point, true);
}

void ExtRowListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (drag_.active) {
        drag_.pointerY = event->position().y();
        drag_.insertAt = insertPositionAt(drag_.pointerY);
        finishRowDrag();
        return;
    }
    drag_ = RowDrag{};
    // The release that ends a double click must not start a tap as well.
    if (swallowRelease_) {
        swallowRelease_ = false;
        return;
    }
    // A long press opened the context menu: no tap.
    if (MenuLauncher* launcher = table_->menuLauncher(); launcher && launcher->currentMenu()) return;
    const QPointF point = event->position();
    const int p = positionAt(point);
    // A tap needs a release on the pressed row without movement in between.
    if (p < 0 || p != pressPosition_ || pressMoved_) return;
    ExtendedListRow* view = rowViewAt(p);
    if (!view) return;
    const QPointF local = point - boxRect(p).topLeft();
    QRectF cellRect;
    // Interactive cells take the tap at once; other taps select the row after the double-click
    // delay.
    if (ExtCellView* cell = view->cellAt(local, &cellRect); cell && cell->isInteractive()) {
        guarded("Table cell tap", [&] { cell->tap(local, cellRect); });
        return;
    }
    pendingTapRow_ = table_->displayedRows().item(p);
    pendingTapPosition_ = p;
    tapTimer_.start();
}

void ExtRowListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // The pending single tap is cancelled, so the row is not selected by this gesture.
    tapTimer_.stop();
    pendingTapRow_.reset();
    swallowRelease_ = true;
    const QPointF point = event->position();
    const int p = positionAt(point);
    if (p < 0) return;
    ExtendedListRow* view = rowViewAt(p);
    const QPointF local = point - boxRect(p).topLeft();
    QRectF cellRect;
    if (ExtCellView* cell = view ? view->cellAt(local, &cellRect) : nullptr; cell && cell->isInteractive()) {
        guarded("Table cell tap", [&] { cell->tap(local, cellRect); });
        return;
    }
    const ExtDataRowPtr row = table_->displayedRows().item(p);
    // The callback gets the controller's current selection, not an index taken from this row.
    if (const auto& callback = table_->options().onRowDoubleTap)
        guarded("Table row double tap", [&] { callback(table_->controller().selectedRowIndex(), row); });
}

void ExtRowListView::runTap() {
    const ExtDataRowPtr row = std::exchange(pendingTapRow_, nullptr);
    if (!row) return;
    auto& controller = table_->controller();
    // The position's row index is passed along with the row to indexOfRow; a negative result means
    // the row is gone from the controller and the tap is dropped.
    const int index = controller.indexOfRow(row.get(), table_->rowIndexAt(pendingTapPosition_));
    if (index < 0) return;
    controller.setSelectedRowIndex(index);
    if (const auto& callback = table_->options().onRowSelected)
        guarded("Table row tap", [&] { callback(index, row); });
}

void ExtRowListView::leaveEvent(QEvent* event) {
    ThemedWidget::leaveEvent(event);
    pointer_.reset();
    if (hovered_) leaveHovered(true);
    update();
}

// Moves the hover to the row under the point. With fromPointer set, onMouseHoverRow fires on each
// pointer move over a row, not only on entry.
void ExtRowListView::hoverAt(const QPointF& point, bool fromPointer) {
    const int p = positionAt(point);
    ExtendedListRow* view = p >= 0 ? rowViewAt(p) : nullptr;
    // Leaving the old row first keeps at most one view hovered.
    if (view != hovered_ && hovered_) leaveHovered(fromPointer);
    auto& controller = table_->controller();
    if (!view) {
        controller.setHoveredRowIndex(-1);
        return;
    }
    hovered_ = view;
    controller.setHoveredRowIndex(view->rowIndex());
    view->runHover(true);
    update(itemRect(p).toAlignedRect());
    // Layout changes under a still pointer move the look only; callbacks follow the pointer.
    if (!fromPointer) return;
    const ExtDataRowPtr row = view->row();
    if (const auto& callback = table_->options().onMouseHoverRow)
        guarded("Table row hover", [&] { callback(row); });
}

// Callers check that hovered_ is set; hovered_ is cleared before the callback runs.
void ExtRowListView::leaveHovered(bool notify) {
    ExtendedListRow* view = std::exchange(hovered_, nullptr);
    table_->controller().setHoveredRowIndex(-1);
    view->runHover(false);
    update();
    if (!notify) return;
    const ExtDataRowPtr row = view->row();
    if (const auto& callback = table_->options().onMouseLeaveRow)
        guarded("Table row leave", [&] { callback(row); });
}

// ---- reordering ----

int ExtRowListView::insertPositionAt(double y) const {
    const int n = rowCount();
    const double contentY = y + offset_;
    int low = 0, high = n;  // the first row whose middle is at or below the pointer
    while (low < high) {
        const int mid = (low + high) / 2;
        if (rowTop(mid) + rowHeight(mid) / 2 < contentY) low = mid + 1;
        else high = mid;
    }
    return low;
}

void ExtRowListView::finishRowDrag() {
    const int from = drag_.from, to = drag_.insertAt;
    // The drag state is cleared before reordering, so a relayout inside the reorder sees no drag.
    drag_ = RowDrag{};
    update();
    if (from < 0 || to < 0) return;
    guarded("Reordering table rows", [&] { table_->reorderDisplayedRows(from, to); });
}

// ---- visibility ----

void ExtRowListView::scheduleVisibility() {
    // Many layout changes are merged into one flush on the next event loop turn.
    if (visibilityScheduled_) return;
    visibilityScheduled_ = true;
    QTimer::singleShot(0, this, [this] { flushVisibility(); });
}

void ExtRowListView::flushVisibility() {
    visibilityScheduled_ = false;
    // With no listeners nothing is tracked, so listeners added later get fresh reports.
    if (table_->rowVisibilityListeners().empty()) {
        visibility_.clear();
        return;
    }
    std::unordered_map<const ExtDataRow*, std::pair<ExtDataRowPtr, double>> now;
    // A hidden list has an empty viewport, so every row reports a fraction of 0.
    const QRectF viewport = isVisible() ? QRectF(rect()) : QRectF();
    for (const auto& [position, view] : rowViews()) {
        const QRectF item = itemRect(position);
        const QRectF visible = item.intersected(viewport);
        const double fraction = item.height() > 0 && !visible.isEmpty() ? visible.height() / item.height() : 0;
        const ExtDataRowPtr& row = view->row();
        now[row.get()] = {row, fraction};
        auto before = visibility_.find(row.get());
        // A row is reported only when its fraction differs from the last one remembered.
        if (before != visibility_.end() && before->second.second == fraction) continue;
        ExtRowVisibility info;
        info.key = QStringLiteral("VD_%1_%2").arg(view->rowIndex()).arg(table_->rowKey(*row));
        info.size = item.size();
        info.visibleBounds = visible.isEmpty() ? QRectF() : visible.translated(-item.topLeft());
        info.visibleFraction = fraction;
        table_->deliverVisibility(row, info);
    }
    for (const auto& [key, entry] : visibility_) {
        // Rows that left the active views and were last seen partly visible get one report with an
        // empty size and a fraction of 0.
        if (now.count(key) || entry.second == 0) continue;
        ExtRowVisibility info;
        info.key = QStringLiteral("VD_%1_%2")
                       .arg(table_->controller().indexOfRow(entry.first.get()))
                       .arg(table_->rowKey(*entry.first));
        table_->deliverVisibility(entry.first, info);
    }
    // Only rows with a fraction above 0 are remembered for the next flush.
    std::erase_if(now, [](const auto& e) { return e.second.second == 0; });
    visibility_ = std::move(now);
}

}  // namespace zt
