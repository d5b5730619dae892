/*
 * Joins a controller's rows and columns to a header over a virtualised row list, with an optional
 * context-menu launcher around both. The constructor attaches the controller, sorts it once,
 * builds the views and rebuilds. A rebuild filters every controller row into the ListTableModel
 * and keeps rowIndices_, the increasing row index of each displayed position. After that, the
 * controller's row events are applied to the model in place, using sequence numbers to skip
 * changes the last rebuild already covered. Cell changes repaint single cells, or pass the whole
 * row back to the controller while a filter is active; header taps, column moves and resizes, and
 * row drops also go through the controller.
 */
#include "presentation/widgets/datatable/ExtendedDataTable.h"

#include "core/log/LogService.h"
#include "core/system/Prefetch.h"
#include "presentation/widgets/datatable/ExtDataTableHeader.h"
#include "presentation/widgets/datatable/ExtFilterTextController.h"
#include "presentation/widgets/datatable/ExtRowListView.h"
#include "presentation/widgets/menu/MenuBuilder.h"

#include <QVBoxLayout>
#include <algorithm>

namespace zt {

// Without a filter controller the text is empty, so filteringColumns never picks such a column.
QString ExtDataColumn::filterText() const { return filterController ? filterController->text() : QString(); }

namespace {

// Runs an action from a signal, subscription or listener callback and logs any exception under the
// given label, so the failure does not propagate to the caller.
template <typename F>
void guarded(const char* what, F&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        LogService::error(error, QString::fromLatin1(what));
    } catch (...) {
        LogService::error(QStringLiteral("Unknown error"), QString::fromLatin1(what));
    }
}

// The new columns in the order the old ones had: columns found in both take the old order
// among themselves, new columns keep their places.
std::vector<ExtDataColumnPtr> inOldOrder(const std::vector<ExtDataColumnPtr>& fresh,
                                         const std::vector<ExtDataColumnPtr>& old) {
    // Linear search by id; -1 marks a column the old list did not have.
    auto oldIndex = [&](const ExtDataColumnPtr& c) {
        for (std::size_t i = 0; i < old.size(); ++i)
            if (old[i]->id == c->id) return static_cast<int>(i);
        return -1;
    };
    std::vector<ExtDataColumnPtr> common;
    for (const auto& c : fresh)
        if (oldIndex(c) >= 0) common.push_back(c);
    // Example: old [a,b,c], fresh [c,x,a]: common [c,a] sorts by old index to [a,c].
    std::stable_sort(common.begin(), common.end(), [&](const auto& a, const auto& b) { return oldIndex(a) < oldIndex(b); });
    std::vector<ExtDataColumnPtr> out;
    std::size_t next = 0;
    // Each slot of a common column takes the next common column in old order, so new columns keep
    // their indices: the example gives [a,x,c].
    for (const auto& c : fresh) out.push_back(oldIndex(c) >= 0 ? common[next++] : c);
    return out;
}

}  // namespace

ExtendedDataTable::ExtendedDataTable(std::shared_ptr<ExtCellBuilder> builder,
                                     std::shared_ptr<ExtendedDataTableController> controller, ExtRowKeyBuilder rowKey,
                                     ExtendedDataTableOptions options, QWidget* parent)
    : ThemedWidget(parent),
      builder_(std::move(builder)),
      rowKey_(std::move(rowKey)),
      options_(std::move(options)),
      displayed_(std::make_unique<RowsModel>()) {
    // Must come first: the next lines and buildContent dereference controller_.
    attach(std::move(controller));
    if (!controller_->columns().empty()) controller_->sort();  // before the views exist: no rebuild yet
    // Creates header_ and list_, which rebuild dereferences. Until header_ is set, the
    // controller's changed notice is ignored.
    buildContent();
    rebuild();
}

ExtendedDataTable::~ExtendedDataTable() {
    // Cancelled first so that no row event reaches a table being destroyed.
    rowsSubscription_.cancel();
    disconnect(controllerConnection_);
}

void ExtendedDataTable::buildContent() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(options_.style.padding.toMargins());
    outer->setSpacing(0);

    content_ = new QWidget();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ExtDataTableHeader(this);
    auto* headerBox = new QVBoxLayout();
    // The header shares the rows' padding so its cells line up with the row boxes.
    headerBox->setContentsMargins(options_.style.rowPadding.toMargins());
    headerBox->addWidget(header_);
    column->addLayout(headerBox);
    list_ = new ExtRowListView(this);
    // Stretch 1: the list takes all the height the header leaves.
    column->addWidget(list_, 1);

    if (options_.contextMenubuilder) {
        launcher_ = static_cast<MenuLauncher*>(MenuBuilder::launchOnRightClickOrLongPress(
            content_, [this](QWidget* context, MenuBuilder& builder) {
                // The row whose box holds the menu's opening position; null elsewhere, or while
                // launcher_ is not set yet.
                ExtDataRowPtr row = launcher_ ? list_->rowAtGlobal(launcher_->openPosition()) : nullptr;
                if (options_.contextMenubuilder) options_.contextMenubuilder(context, builder, row);
                return builder.entries;
            }));
        list_->installEventFilter(launcher_);  // the rows' own presses reach the launcher too
        // The launcher takes content_'s place in the outer layout.
        outer->addWidget(launcher_);
    } else {
        outer->addWidget(content_);
    }
}

void ExtendedDataTable::attach(std::shared_ptr<ExtendedDataTableController> controller) {
    // Same controller: the connections and subscription stay as they are.
    if (controller_ == controller) return;
    // The old controller's notices must stop reaching this table before the new ones are wired.
    disconnect(controllerConnection_);
    disconnect(cellsConnection_);
    rowsSubscription_.cancel();
    controller_ = std::move(controller);
    controller_->setRowKeyBuilder(rowKey_);
    controllerConnection_ = connect(controller_.get(), &ExtendedDataTableController::changed, this, [this] {
        if (header_) rebuild();
    });
    cellsConnection_ = connect(controller_.get(), &ExtendedDataTableController::cellsChanged, this,
                               [this](std::size_t index, const QStringList& columnIds) {
                                   // A failing change is logged, and later notices are still
                                   // applied.
                                   guarded("Following table cells", [&] { applyCellsChange(index, columnIds); });
                               });
    rowsSubscription_ = controller_->listenToRows([this](const ObservableEvent<ExtDataRowPtr>& event) {
        guarded("Following table rows", [&] { applyRowsEvent(event); });
    });
}

void ExtendedDataTable::reconfigure(std::shared_ptr<ExtCellBuilder> builder,
                                    std::shared_ptr<ExtendedDataTableController> controller, ExtRowKeyBuilder rowKey,
                                    ExtendedDataTableOptions options) {
    const std::shared_ptr<ExtendedDataTableController> old = controller_;
    if (controller != old) {
        // Widths and filter controllers pass over by column id; a new column's own filter
        // controller wins over the old one.
        for (const auto& column : controller->columns()) {
            for (const auto& before : old->columns()) {
                if (before->id != column->id) continue;
                column->width = before->width;
                if (!column->filterController) column->filterController = before->filterController;
            }
        }
        // No signals from the new controller while it is reordered; the rebuild at the end covers
        // the change.
        QSignalBlocker quiet(controller.get());
        controller->setColumns(inOldOrder(controller->columns(), old->columns()));
    }
    // Called even when the controller is unchanged, with the old one as argument.
    controller->didUpdateWidget(*old);
    builder_ = std::move(builder);
    rowKey_ = std::move(rowKey);
    QWidget* oldRight = options_.headerRightContent;
    options_ = std::move(options);
    // The replaced header content is deleted only later, from the event loop, not while this call
    // may still be using it.
    if (oldRight && oldRight != options_.headerRightContent) oldRight->deleteLater();
    // With the same controller, attach returns at once and keeps its connections.
    attach(std::move(controller));
    rebuild();
}

void ExtendedDataTable::rebuild() {
    // Counts rebuilds and column relayouts alike.
    ++rebuildCount_;
    header_->rebuild();
    // Marked before the model reset, so the reset layout builds cells anew.
    list_->markRowsDirty();
    recomputeDisplayed();  // the model's reset lays the rows out again
}

void ExtendedDataTable::appearanceChanged() {
    syncModelColumns();  // titles in the new language
    rebuild();
    ThemedWidget::appearanceChanged();
}

// ---- displayed rows ----

bool ExtendedDataTable::passesFilters(const ExtDataRow& row) const { return passesFilters(row, filteringColumns()); }

std::vector<const ExtDataColumn*> ExtendedDataTable::filteringColumns() const {
    std::vector<const ExtDataColumn*> out;
    // A column filters only with a filter type and a non-empty text.
    for (const auto& column : controller_->columns())
        if (column->filterType != ExtDataFilterType::none && !column->filterText().isEmpty()) out.push_back(column.get());
    return out;
}

bool ExtendedDataTable::passesFilters(const ExtDataRow& row, const std::vector<const ExtDataColumn*>& filtering) const {
    for (const ExtDataColumn* column : filtering)
        if (!builder_->filterIncludeColumn(*column, row)) return false;
    return builder_->filterIncludeRow(row);
}

void ExtendedDataTable::syncModelColumns() {
    std::vector<RowsModel::Column> columns;
    for (const auto& column : controller_->columns()) {
        ExtDataColumn* raw = column.get();
        columns.push_back({column->id, column->title.resolve(this), [this, raw](const ExtDataRowPtr& row, int role) {
                               // Only the display role has a value: the built cell's text, or an
                               // empty variant when no cell is built.
                               if (role != Qt::DisplayRole) return QVariant();
                               ExtCellPtr cell = builder_->build(this, *raw, *row, false, QColor());
                               return cell ? QVariant(cell->text()) : QVariant();
                           }});
    }
    displayed_->setColumns(std::move(columns));
}

void ExtendedDataTable::recomputeDisplayed() {
    const auto& rows = controller_->rows();
    std::vector<ExtDataRowPtr> shown;
    // Walks every controller row and keeps the ones that pass; rowIndices_ gets their indices in
    // increasing order, as the binary searches below need.
    shown.reserve(rows.length());
    rowIndices_.clear();
    rowIndices_.reserve(rows.length());
    // Computed once for the whole walk instead of once per row.
    const std::vector<const ExtDataColumn*> filtering = filteringColumns();
    // If a filter throws, the rows kept so far are still displayed.
    guarded("Filtering table rows", [&] {
        const std::size_t count = rows.length();
        for (std::size_t i = 0; i < count; ++i) {
            // The rows lie scattered in memory: the next ones are fetched while this one is read.
            if (i + rowPrefetchDistance < count) prefetch(rows[i + rowPrefetchDistance].get());
            const ExtDataRowPtr& row = rows[i];
            if (!passesFilters(*row, filtering)) continue;
            shown.push_back(row);
            rowIndices_.push_back(static_cast<int>(i));
        }
    });
    // Later row changes with a sequence up to this one are skipped by applyRowsEvent.
    appliedSequence_ = rows.sequence();
    const auto& columns = controller_->columns();
    const auto& modelColumns = displayed_->columns();
    // Model columns are compared by id and order only; titles are refreshed explicitly in
    // appearanceChanged.
    const bool sameColumns = modelColumns.size() == columns.size() &&
                             std::equal(columns.begin(), columns.end(), modelColumns.begin(),
                                        [](const auto& c, const auto& m) { return c->id == m.id; });
    if (!sameColumns) syncModelColumns();
    displayed_->setItems(std::move(shown));
}

void ExtendedDataTable::applyRowsEvent(const ObservableEvent<ExtDataRowPtr>& event) {
    for (const auto& change : event.changes) {
        if (change.sequence <= appliedSequence_) continue;  // already in the last rebuild
        applyRowsChange(change);
        // Advanced per change, so a change is applied at most once.
        appliedSequence_ = change.sequence;
    }
}

void ExtendedDataTable::applyRowsChange(const ListChange<ExtDataRowPtr>& change) {
    const int at = static_cast<int>(change.index);
    const int count = static_cast<int>(change.count());
    // The first displayed position whose row index is at least rowIndex; correct only while
    // rowIndices_ stays increasing.
    auto firstFrom = [this](int rowIndex) {
        return static_cast<int>(std::lower_bound(rowIndices_.begin(), rowIndices_.end(), rowIndex) - rowIndices_.begin());
    };
    switch (change.kind) {
        case ListChangeKind::inserted: {
            // Example: rowIndices_ [0,2,5] and 2 rows inserted at 2 give [0,4,7]; position = 1
            // and, if both rows pass, [2,3] go in: [0,2,3,4,7].
            for (int& i : rowIndices_)
                if (i >= at) i += count;
            const int position = firstFrom(at);
            std::vector<ExtDataRowPtr> shown;
            std::vector<int> indices;
            for (int k = 0; k < count; ++k) {
                if (!passesFilters(*change.items[static_cast<std::size_t>(k)])) continue;
                shown.push_back(change.items[static_cast<std::size_t>(k)]);
                indices.push_back(at + k);
            }
            rowIndices_.insert(rowIndices_.begin() + position, indices.begin(), indices.end());
            displayed_->insertItems(position, std::move(shown));
            break;
        }
        case ListChangeKind::removed: {
            // Bounds are taken on the old indices before the shift. Example: [0,2,5,7] with 2 rows
            // removed at 2: first 1, last 2, erase gives [0,5,7], the shift gives [0,3,5], and the
            // model loses one item.
            const int first = firstFrom(at), last = firstFrom(at + count);
            rowIndices_.erase(rowIndices_.begin() + first, rowIndices_.begin() + last);
            for (int& i : rowIndices_)
                if (i >= at + count) i -= count;
            displayed_->removeItems(first, last - first);
            break;
        }
        // An updated row may enter or leave the display on its new values; position is where it
        // stands or would go.
        case ListChangeKind::updated:
            for (int k = 0; k < count; ++k) {
                const ExtDataRowPtr& row = change.items[static_cast<std::size_t>(k)];
                const int rowIndex = at + k;
                const int position = firstFrom(rowIndex);
                // Shown only when the lower bound lands on exactly this row index.
                const bool shown = position < static_cast<int>(rowIndices_.size()) && rowIndices_[static_cast<std::size_t>(position)] == rowIndex;
                const bool passes = passesFilters(*row);
                if (shown && passes) {
                    displayed_->setItem(position, row);
                } else if (shown) {
                    rowIndices_.erase(rowIndices_.begin() + position);
                    displayed_->removeItems(position, 1);
                } else if (passes) {
                    rowIndices_.insert(rowIndices_.begin() + position, rowIndex);
                    displayed_->insertItems(position, std::vector<ExtDataRowPtr>(1, row));
                }
            }
            break;
        case ListChangeKind::reset:
            // A reset rebuilds from scratch, which also resets appliedSequence_ to the rows'
            // sequence.
            list_->markRowsDirty();
            recomputeDisplayed();
            break;
    }
}

void ExtendedDataTable::applyCellsChange(std::size_t rowIndex, const QStringList& columnIds) {
    // A filter may take the row in or out on its new values: the whole row's path decides.
    for (const auto& column : controller_->columns()) {
        if (column->filterType != ExtDataFilterType::none && !column->filterText().isEmpty())
            return controller_->rowChanged(rowIndex);
    }
    // A row hidden by the filters has no cell to repaint.
    const int position = positionOfRowIndex(static_cast<int>(rowIndex));
    if (position < 0) return;
    const auto& columns = controller_->columns();
    // Only the listed column ids are refreshed, located by their current column index.
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        if (columnIds.contains(columns[static_cast<std::size_t>(c)]->id)) displayed_->refreshCell(position, c);
}

int ExtendedDataTable::rowIndexAt(int position) const {
    // -1 outside the displayed range.
    return position >= 0 && position < static_cast<int>(rowIndices_.size()) ? rowIndices_[static_cast<std::size_t>(position)] : -1;
}

int ExtendedDataTable::positionOfRowIndex(int rowIndex) const {
    // Binary search; -1 when the filters hide the row.
    auto it = std::lower_bound(rowIndices_.begin(), rowIndices_.end(), rowIndex);
    return it != rowIndices_.end() && *it == rowIndex ? static_cast<int>(it - rowIndices_.begin()) : -1;
}

// ---- header and row actions ----

void ExtendedDataTable::headerTapped(const ExtDataColumn& column) {
    guarded("Sorting a table", [&] {
        // Tapping the current sort column flips the direction; another column keeps the current
        // direction.
        if (controller_->sortColumnId() == column.id) controller_->setAscending(!controller_->ascending());
        controller_->setSortColumnId(column.id);
        controller_->sortOffThread();
        if (controller_->isSortingOffThread()) header_->rebuild();  // the arrow turns at once
    });
}

bool ExtendedDataTable::moveColumn(const ExtDataColumn* dragged, const ExtDataColumn* target) {
    // When the controller refuses the move, nothing is rebuilt.
    if (!controller_->moveColumn(dragged, target)) return false;
    // The model's columns follow the new order.
    syncModelColumns();
    relayoutColumns();
    return true;
}

void ExtendedDataTable::setColumnWidth(ExtDataColumn& column, double width) {
    // Example: a drag to 20 sets 32; an unchanged width skips the relayout.
    const double w = std::max(minimumColumnWidth, width);
    if (w == column.width) return;
    column.width = w;
    relayoutColumns();
}

void ExtendedDataTable::relayoutColumns() {
    // Widths and order do not change which rows pass the filters: header and rows only.
    ++rebuildCount_;
    header_->rebuild();
    list_->rebuildRows();
}

// A filter text changes which rows pass, so a full rebuild is needed.
void ExtendedDataTable::filterTextChanged() { rebuild(); }

void ExtendedDataTable::reorderDisplayedRows(int oldPosition, int newPosition) {
    const int shown = static_cast<int>(rowIndices_.size());
    // newPosition may equal the shown count, which means a drop after the last row.
    if (oldPosition < 0 || oldPosition >= shown || newPosition < 0 || newPosition > shown) return;
    // The callback gets the displayed positions before the controller moves the row.
    if (options_.onReorder) guarded("Table reorder", [&] { options_.onReorder(oldPosition, newPosition); });
    // Displayed positions become row indices, so the dragged row moves even when filters hide
    // some rows: it goes before the row shown at the new position (or after the last shown).
    const int from = rowIndices_[static_cast<std::size_t>(oldPosition)];
    const int before = newPosition < shown ? rowIndices_[static_cast<std::size_t>(newPosition)] : rowIndices_.back() + 1;
    // Example: shown indices [1,4,6,9] and a drag from position 0 to 3 give from 1 and before 9,
    // so to is 8, and the row lands just before row 9 once its own removal shifts the rest. From 3
    // to 0 gives from 9 and to 1.
    const int to = from < before ? before - 1 : before;
    if (from != to) controller_->moveRow(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    // Rebuilt even when the row stayed in place.
    rebuild();
}

void ExtendedDataTable::deliverVisibility(const ExtDataRowPtr& row, const ExtRowVisibility& info) {
    const auto listeners = rowVisibilityListeners_;  // a listener may add or remove listeners
    for (const auto& listener : listeners) {
        // Empty listeners are skipped.
        if (!listener) continue;
        // A throwing listener is logged, and the remaining ones are still called.
        guarded("Row visibility listener", [&] { listener(row, info); });
    }
}

}  // namespace zt
