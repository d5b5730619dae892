/*
 * Lays out widgets on a grid of fixed column tracks plus one content-sized last column, with rows
 * of fixed height. placements_ and items_ are parallel lists, where index i of each describes the
 * same child, and every add and take updates both together. addPlacement resolves a missing column
 * start through firstFreeColumn. columnTrackWidths derives the track widths from the children's
 * size hints, cellRect turns a placement into a rectangle using those widths, and setGeometry
 * sizes each child inside its cell.
 */
#include "presentation/widgets/LayoutGrid.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <cmath>

namespace zt {

LayoutGrid::LayoutGrid(int rowCount, Options options, QWidget* parent)
    : QLayout(parent), rowCount_(std::max(0, rowCount)), options_(options) {
    // Negative counts become 0, so there is always at least the one content track.
    options_.columns = std::max(0, options_.columns);
    setContentsMargins(0, 0, 0, 0);
}

LayoutGrid::~LayoutGrid() {
    while (!items_.isEmpty()) delete items_.takeLast();
}

int LayoutGrid::firstFreeColumn(int row, int span, int rowSpan) const {
    const int tracks = columnTrackCount();
    // Starts are tried left to right. With 6 tracks, a span of 2, and tracks 0 to 1 taken in an
    // overlapping row, the result is 2.
    for (int start = 0; start + span <= tracks; ++start) {
        bool free = true;
        for (const auto& p : placements_) {
            const int pStart = p.columnStart.value_or(0);
            const bool rowsOverlap = p.rowStart < row + rowSpan && row < p.rowStart + p.rowSpan;
            const bool colsOverlap = pStart < start + span && start < pStart + p.columnSpan;
            if (rowsOverlap && colsOverlap) {
                free = false;
                break;
            }
        }
        if (free) return start;
    }
    // When nothing fits, the last possible start is used even if it overlaps; a span wider than
    // the grid gives 0.
    return std::max(0, tracks - span);
}

void LayoutGrid::addPlacement(LayoutGridPlacement placement) {
    if (!placement.child) return;
    // Spans below 1 are raised to 1, so every cell covers at least one track and one row.
    placement.columnSpan = std::max(1, placement.columnSpan);
    placement.rowSpan = std::max(1, placement.rowSpan);
    if (!placement.columnStart)
        placement.columnStart = firstFreeColumn(placement.rowStart, placement.columnSpan, placement.rowSpan);
    if (parentWidget() && placement.child->parentWidget() != parentWidget())
        placement.child->setParent(parentWidget());
    addChildWidget(placement.child);
    placements_.push_back(placement);
    // The item is appended at the same index as its placement.
    items_.append(new QWidgetItem(placement.child));
    invalidate();
}

std::vector<double> LayoutGrid::columnTrackWidths() const {
    std::vector<double> widths(static_cast<size_t>(columnTrackCount()), options_.columnSize);
    const int last = options_.columns;
    const auto spannedWidth = [&](int start, int end) {
        double w = 0;
        // Each track is counted with the gap after it, so callers subtract one gap for the inner
        // width.
        for (int c = start; c < end; ++c) w += widths[static_cast<size_t>(c)] + options_.columnGap;
        return w;
    };
    // A fixed track is never narrower than columnSize, and widens when a cell lying in fixed
    // tracks only would be cut (a longer translation of a label): the last track of that cell
    // takes the difference, so the rows below stay aligned. Narrow cells are served first.
    std::vector<int> fixedCells;
    for (int i = 0; i < items_.size(); ++i) {
        const auto& p = placements_[static_cast<size_t>(i)];
        const int start = std::clamp(p.columnStart.value_or(0), 0, last);
        if (start + p.columnSpan <= last && !items_[i]->isEmpty()) fixedCells.push_back(i);
    }
    std::stable_sort(fixedCells.begin(), fixedCells.end(), [&](int a, int b) {
        return placements_[static_cast<size_t>(a)].columnSpan < placements_[static_cast<size_t>(b)].columnSpan;
    });
    for (int i : fixedCells) {
        const auto& p = placements_[static_cast<size_t>(i)];
        const int start = std::clamp(p.columnStart.value_or(0), 0, last);
        const int end = start + p.columnSpan;
        const double have = spannedWidth(start, end) - options_.columnGap;
        const double need = items_[i]->sizeHint().width();
        // With columnSize 45 and gap 4, a two-track cell has 94 pixels. A hint of 110 widens its
        // last track by 16, to 61, and later cells see the widened width.
        if (need > have) widths[static_cast<size_t>(end - 1)] += need - have;
    }
    // The last track is as wide as the widest cell that reaches into it, less the fixed tracks
    // and gaps that cell also spans.
    double content = 0;
    for (int i = 0; i < items_.size(); ++i) {
        const auto& p = placements_[static_cast<size_t>(i)];
        const int start = std::clamp(p.columnStart.value_or(0), 0, last);
        if (start + p.columnSpan <= last) continue;
        if (items_[i]->isEmpty()) continue;
        // With columns 5, a cell starting at track 3 spans two fixed tracks worth (45 + 4) * 2 =
        // 98. A hint of 150 therefore needs 52.
        const double need = items_[i]->sizeHint().width() - spannedWidth(start, last);
        content = std::max(content, need);
    }
    // With no such cell the last track is 0 wide.
    widths.back() = content;
    return widths;
}

QRectF LayoutGrid::cellRect(const LayoutGridPlacement& p) const {
    // The widths are recomputed on every call.
    const auto widths = columnTrackWidths();
    // Out-of-range starts are pulled into the grid, and the end covers at least one track.
    const int start = std::clamp(p.columnStart.value_or(0), 0, columnTrackCount() - 1);
    const int end = std::clamp(start + p.columnSpan, start + 1, columnTrackCount());
    double x = 0;
    for (int c = 0; c < start; ++c) x += widths[static_cast<size_t>(c)] + options_.columnGap;
    double w = 0;
    for (int c = start; c < end; ++c) w += widths[static_cast<size_t>(c)];
    w += (end - start - 1) * options_.columnGap;
    // With rowSize 26 and rowGap 6, rowStart 2 gives y = 64, and rowSpan 2 gives h = 58.
    const double y = p.rowStart * (options_.rowSize + options_.rowGap);
    const double h = p.rowSpan * options_.rowSize + (p.rowSpan - 1) * options_.rowGap;
    return {x, y, w, h};
}

void LayoutGrid::addItem(QLayoutItem* item) {
    // Items come in through addPlacement; a bare item takes the next free cell of the first row.
    if (auto* w = item->widget()) {
        items_.append(item);
        // The bare item gets column span 1, row 0, the first free column of row 0, and row span 1.
        LayoutGridPlacement p{w, 1, 0, firstFreeColumn(0, 1, 1), 1};
        placements_.push_back(p);
        invalidate();
        return;
    }
    // Items without a widget are not kept; the layout owns what it is given, so it deletes them.
    delete item;
}

QLayoutItem* LayoutGrid::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* LayoutGrid::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    // The placement is erased at the same index to keep both lists parallel; the caller takes
    // ownership of the returned item.
    placements_.erase(placements_.begin() + index);
    invalidate();
    return items_.takeAt(index);
}

int LayoutGrid::count() const { return static_cast<int>(items_.size()); }

QSize LayoutGrid::sizeHint() const {
    const auto widths = columnTrackWidths();
    double w = 0;
    for (double width : widths) w += width;
    w += (static_cast<double>(widths.size()) - 1) * options_.columnGap;
    // Height is rowCount rows with gaps only between them; 0 rows give 0.
    const double h = rowCount_ > 0 ? rowCount_ * options_.rowSize + (rowCount_ - 1) * options_.rowGap : 0;
    const QMargins m = contentsMargins();
    return {static_cast<int>(std::ceil(w)) + m.left() + m.right(),
            static_cast<int>(std::ceil(h)) + m.top() + m.bottom()};
}

// The minimum equals the hint, so the grid never shrinks below its tracks.
QSize LayoutGrid::minimumSize() const { return sizeHint(); }

void LayoutGrid::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    for (int i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty()) continue;
        const QRectF cell = cellRect(placements_[static_cast<size_t>(i)]).translated(area.topLeft());
        const QSize hint = item->sizeHint();
        // A widget grows to the cell width if it expands horizontally or has a growing policy
        // other than Preferred; any other widget keeps its hint width, capped at the cell.
        const bool grows = item->expandingDirections() & Qt::Horizontal ||
                           (item->widget() && item->widget()->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag &&
                            item->widget()->sizePolicy().horizontalPolicy() != QSizePolicy::Preferred);
        const double width = grows ? cell.width() : std::min<double>(hint.width(), cell.width());
        const double height = std::min<double>(hint.height(), cell.height());
        // The child is centred vertically: a 20-pixel hint in a 26-pixel row starts 3 pixels down.
        const double top = cell.top() + (cell.height() - height) / 2;
        item->setGeometry(QRect(static_cast<int>(std::round(cell.left())), static_cast<int>(std::round(top)),
                                static_cast<int>(std::round(width)), static_cast<int>(std::round(height))));
    }
}

}  // namespace zt
