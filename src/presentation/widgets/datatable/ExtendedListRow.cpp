/*
 * Provides one reusable painted list row: bind attaches a data row, ensureContent builds its cell
 * views, layout gives them rectangles, paint draws them, and cellAt and isOnDragHandle hit-test
 * them. dirty_ forces a rebuild of every cell, while staleCells_ marks single columns for a
 * partial rebuild. Hover runs a QVariantAnimation from 0 to hoverSteps; each step marks the row
 * dirty and emits repaintNeeded. ensureContent must run before layout, and layout before paint and
 * cellAt, which read the stored rectangles.
 */
#include "presentation/widgets/datatable/ExtendedListRow.h"

#include "core/log/LogService.h"

#include <QPainter>
#include <QPainterPath>

namespace zt {

ExtendedListRow::ExtendedListRow() {
    animation_.setStartValue(0);
    animation_.setEndValue(hoverSteps);
    animation_.setDuration(hoverAnimationMs);
    // Sets the value to 0, so hoverFraction reads 0 before any hover runs.
    animation_.setCurrentTime(0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this] {
        dirty_ = true;  // the foreground colour moves with the hover
        emit repaintNeeded(this);
    });
}

void ExtendedListRow::bind(ExtDataRowPtr row, int rowIndex, bool selected, bool hovered) {
    row_ = std::move(row);
    rowIndex_ = rowIndex;
    selected_ = selected;
    dirty_ = true;
    animation_.stop();
    animation_.setDirection(QAbstractAnimation::Forward);
    // Jumps straight to the end state without animating: a hovered row starts at hoverSteps, so
    // its fraction is 1.
    animation_.setCurrentTime(hovered ? hoverAnimationMs : 0);
}

void ExtendedListRow::unbind() {
    animation_.stop();
    animation_.setCurrentTime(0);
    row_.reset();
    // A recycled row keeps no cells or drag icon from its previous data row.
    cells_.clear();
    dragIcon_.reset();
    rowIndex_ = -1;
    dirty_ = true;
}

void ExtendedListRow::refresh(int rowIndex, bool selected) {
    rowIndex_ = rowIndex;
    selected_ = selected;
    // Cells are built with the selected flag, so a change of selection needs a full rebuild.
    dirty_ = true;
}

// Example: a value of half of hoverSteps gives 0.5.
double ExtendedListRow::hoverFraction() const { return animation_.currentValue().toInt() / double(hoverSteps); }

void ExtendedListRow::runHover(bool forward) {
    const auto direction = forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    const int value = animation_.currentValue().toInt();
    const bool atEnd = forward ? value >= hoverSteps : value <= 0;
    // A running animation only changes direction and goes on from its current value.
    if (animation_.state() == QAbstractAnimation::Running) {
        if (animation_.direction() != direction) animation_.setDirection(direction);
        return;
    }
    // Already at the end for this direction: nothing to run.
    if (atEnd) return;
    // The time is read before start, which resets the position for the chosen direction.
    const int time = animation_.currentTime();
    animation_.setDirection(direction);
    animation_.start();
    animation_.setCurrentTime(time);  // go on from the look shown now
}

QColor ExtendedListRow::background(const PanelThemeData& level2) const {
    return toQColor(lerpColor(level2.backgroundColor, level2.hover.color(), blend()));
}

QColor ExtendedListRow::foreground(const PanelThemeData& level2, const PanelThemeData& accent) const {
    return toQColor(lerpColor(level2.normal.color, accent.normal.color, blend()));
}

void ExtendedListRow::markCellsDirty(std::size_t firstColumn, std::size_t lastColumn) {
    // A dirty row rebuilds every cell anyway.
    if (dirty_) return;
    // Grows staleCells_, padding it with false, when cells outnumber it.
    if (staleCells_.size() < cells_.size()) staleCells_.resize(cells_.size(), false);
    // The range is inclusive and clipped. Example: columns 2 to 4 on a row with 3 cells mark only
    // column 2.
    for (std::size_t i = firstColumn; i <= lastColumn && i < staleCells_.size(); ++i) staleCells_[i] = true;
}

namespace {

ExtCellPtr buildListRowCell(ExtCellBuilder& builder, const QWidget* context, const ExtDataColumn& column,
                            const ExtDataRow& row, bool selected, const QColor& color) {
    // A builder that throws is logged, and the slot gets a null cell, which paint, layout and
    // cellAt skip.
    try {
        return builder.build(context, column, row, selected, color);
    } catch (const std::exception& error) {
        LogService::error(error, QStringLiteral("Building a table cell"));
    }
    return nullptr;
}

}  // namespace

void ExtendedListRow::ensureContent(ExtCellBuilder& builder, const QWidget* context,
                                    const std::vector<ExtDataColumnPtr>& columns, bool dragHandle,
                                    const QColor& color) {
    if (!row_) return;
    // A partial rebuild requires the same colour and the same column count as the last full build.
    if (!dirty_ && color == builtColor_ && cells_.size() == columns.size()) {
        // Only the cells whose values changed; their slots keep their places.
        for (std::size_t i = 0; i < staleCells_.size() && i < cells_.size(); ++i) {
            if (!staleCells_[i]) continue;
            cells_[i].cell = buildListRowCell(builder, context, *columns[i], *row_, selected_, color);
            staleCells_[i] = false;
        }
        return;
    }
    // A full rebuild also resets each rectangle, so layout must run again.
    cells_.clear();
    cells_.reserve(columns.size());
    for (const auto& column : columns)
        cells_.push_back({buildListRowCell(builder, context, *column, *row_, selected_, color), {}});
    staleCells_.assign(cells_.size(), false);
    dragIcon_ = dragHandle ? builder.buildDragIcon(color) : nullptr;
    builtColor_ = color;
    dirty_ = false;
}

double ExtendedListRow::naturalContentHeight() const {
    // The tallest cell or the drag icon sets the height; the result is 0 when there is neither.
    double height = dragIcon_ ? dragIcon_->naturalSize().height() : 0;
    for (const auto& slot : cells_)
        if (slot.cell) height = std::max(height, slot.cell->naturalSize().height());
    return height;
}

void ExtendedListRow::layout(const QRectF& content, const std::vector<ExtDataColumnPtr>& columns) {
    // Fixed and natural widths first; fillers share what is left.
    std::vector<double> widths(cells_.size(), 0);
    // Starts with the handle width, or with a leading gap when there is no handle.
    double used = dragIcon_ ? dragHandleWidth : gap;
    int fillers = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const ExtCellView* cell = cells_[i].cell.get();
        // A positive column width wins even over a filler cell.
        const double fixed = i < columns.size() ? columns[i]->width : -1;
        if (fixed > 0) widths[i] = fixed;
        else if (cell && cell->isFiller()) ++fillers;
        else if (cell) widths[i] = cell->naturalSize().width();
        used += widths[i] + gap;
    }
    // Clamped at 0, so fillers shrink to zero width rather than negative. Example: width 500, gap
    // 8, no handle, and columns of fixed 100, natural 80 and a filler give used = 8 + 108 + 88 + 8
    // = 212, so the filler gets 288.
    const double free = std::max(0.0, content.width() - used);
    double x = content.left();
    if (dragIcon_) {
        dragRect_ = QRectF(x, content.top(), dragHandleWidth, content.height());
        x += dragHandleWidth;
    } else {
        dragRect_ = QRectF();
        x += gap;
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const ExtCellView* cell = cells_[i].cell.get();
        const bool fixed = i < columns.size() && columns[i]->width > 0;
        // Reached only for a filler, so fillers is at least 1.
        if (!fixed && cell && cell->isFiller()) widths[i] = free / fillers;
        cells_[i].rect = QRectF(x, content.top(), widths[i], content.height());
        x += widths[i] + gap;
    }
}

void ExtendedListRow::paint(QPainter& painter, const QRectF& box, const QColor& background,
                            std::optional<QPointF> pointer, std::optional<QRectF> only) const {
    QPainterPath path;
    path.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, background);
    // Clipping to the rounded shape keeps cells out of the corners.
    painter.setClipPath(path, Qt::IntersectClip);
    const ExtCellPaintState state{pointer};
    if (dragIcon_) dragIcon_->paint(painter, dragRect_, state);
    for (const auto& slot : cells_) {
        // Cells outside `only` are skipped, which lets a partial repaint draw just that region.
        if (!slot.cell || slot.rect.width() <= 0 || (only && !only->intersects(slot.rect))) continue;
        // Each cell's clip is saved and restored, so clips do not accumulate from one cell to the
        // next.
        painter.save();
        painter.setClipRect(slot.rect, Qt::IntersectClip);
        slot.cell->paint(painter, slot.rect, state);
        painter.restore();
    }
    painter.restore();
}

ExtCellView* ExtendedListRow::cellAt(const QPointF& position, QRectF* rect) const {
    for (const auto& slot : cells_) {
        // Returns the first slot that contains the point; the rectangle is written only when
        // `rect` is given.
        if (slot.cell && slot.rect.contains(position)) {
            if (rect) *rect = slot.rect;
            return slot.cell.get();
        }
    }
    return nullptr;
}

bool ExtendedListRow::isOnDragHandle(const QPointF& position) const {
    return dragIcon_ && dragRect_.contains(position);
}

const ExtCellView* ExtendedListRow::cell(std::size_t column) const {
    // An index outside the cells yields null, and cellRect an empty rectangle.
    return column < cells_.size() ? cells_[column].cell.get() : nullptr;
}

QRectF ExtendedListRow::cellRect(std::size_t column) const {
    return column < cells_.size() ? cells_[column].rect : QRectF();
}

}  // namespace zt
