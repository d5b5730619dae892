#pragma once

#include "core/collection/ObservableList.h"
#include "presentation/widgets/datatable/ExtDataTableTypes.h"

#include <QObject>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class QFutureWatcher;

namespace zt {

// Compares two rows in ascending sense for a column (negative, zero or positive). The
// controller swaps the rows when the direction is descending; the flag is for information.
using ExtSortComparator = std::function<int(bool ascending, const ExtDataColumn& column, const ExtDataRow& first,
                                            const ExtDataRow& second)>;

// A row's sort key for a column, in ascending sense: a number, then a text compared by
// character codes. Taken once per row when the rows are sorted, so a sort of many rows reads
// each row once; it must order rows as the comparator does.
struct ExtSortKey {
    double number = 0;
    QString text;

    // Negative, zero or positive. Not-a-number sorts after every number, equal to itself.
    static int compare(const ExtSortKey& a, const ExtSortKey& b);
};
using ExtSortKeyBuilder = std::function<ExtSortKey(bool ascending, const ExtDataColumn& column, const ExtDataRow& row)>;

// The state of one ExtendedDataTable: its columns, its rows, the sort column and direction,
// the selected and the hovered row. Panels make one per table and keep it for their life;
// every `changed` rebuilds the table. Rows changed in place (insertRows, removeRows,
// replaceRow, rowChanged) reach the table through the rows' own events, without a rebuild.
class ExtendedDataTableController : public QObject {
    Q_OBJECT
public:
    explicit ExtendedDataTableController(QString sortColumnId = {}, bool ascending = true,
                                         ExtSortComparator onSort = {}, QObject* parent = nullptr);
    ~ExtendedDataTableController() override;

    // Columns, in display order.
    const std::vector<ExtDataColumnPtr>& columns() const { return columns_; }
    void setColumns(std::vector<ExtDataColumnPtr> columns);
    int columnIndex(const ExtDataColumn* column) const;
    // Moves the dragged column to the target's place; the columns between shift towards the
    // old place. False (nothing changes) for a column of another table or a drop on itself.
    bool moveColumn(const ExtDataColumn* dragged, const ExtDataColumn* target);

    // Rows, in display order (sorted when there is a comparator).
    const ObservableList<ExtDataRowPtr>& rows() const { return rows_; }
    StreamSubscription listenToRows(std::function<void(const ObservableEvent<ExtDataRowPtr>&)> callback);
    // Replaces the rows: the selection follows the selected row by its key while it is still
    // there, else nothing is selected; then update.
    void setRows(std::vector<ExtDataRowPtr> rows);
    // The index of the row (by identity), looked up first at the hint; -1 when absent.
    int indexOfRow(const ExtDataRow* row, int hint = -1) const;

    // Changes in place; the selection follows its row. No rebuild: call update to re-sort.
    void insertRows(std::size_t index, std::vector<ExtDataRowPtr> rows);
    void removeRows(std::size_t index, std::size_t count);
    void replaceRow(std::size_t index, ExtDataRowPtr row);
    void rowChanged(std::size_t index);
    // Whether two rows of one key show the same values.
    using ExtRowsSame = std::function<bool(const ExtDataRow& shown, const ExtDataRow& fresh)>;
    // Takes a new set of rows by their keys, as removals, updates and inserts, so the table keeps
    // its scroll and the selection follows its key: rows whose key is gone leave, rows that
    // `same` finds changed are replaced (and moved when they left their sort place), rows of new
    // keys go in at their sort place (at the end without a sort column). Without rows yet, or
    // when most rows are new, the rows are replaced whole and sorted. No rebuild.
    void applyRowsByKey(std::vector<ExtDataRowPtr> rows, const ExtRowsSame& same);
    // The row at the index changed in place: announced, and moved when it left its sort place.
    void refreshRow(std::size_t index);
    // Only these columns of the row at the index changed: while the row keeps its sort place
    // only those cells are announced (cellsChanged), else as refreshRow.
    void refreshCells(std::size_t index, const QStringList& columnIds);
    // Where the row would go in the current sort (after its equals); the end without a comparator.
    std::size_t sortedPosition(const ExtDataRow& row) const;
    // Takes the row at `from` out and puts it at `to` (an index of the shortened list).
    void moveRow(std::size_t from, std::size_t to);

    const QString& sortColumnId() const { return sortColumnId_; }
    void setSortColumnId(QString id) { sortColumnId_ = std::move(id); }
    bool ascending() const { return ascending_; }
    void setAscending(bool ascending) { ascending_ = ascending; }
    int selectedRowIndex() const { return selectedRowIndex_; }
    void setSelectedRowIndex(int index) { selectedRowIndex_ = index; }
    int hoveredRowIndex() const { return hoveredRowIndex_; }
    void setHoveredRowIndex(int index) { hoveredRowIndex_ = index; }
    // The selected row, or none when the index lies outside the rows.
    ExtDataRowPtr selectedRow() const;

    bool hasComparator() const { return static_cast<bool>(onSort_); }
    const ExtSortComparator& onSort() const { return onSort_; }
    // With a key builder, whole sorts take each row's key once and order the rows by their keys;
    // the comparator still places single rows.
    void setSortKeyBuilder(ExtSortKeyBuilder builder) { sortKey_ = std::move(builder); }

    // The key of a row (set by the table from its row key builder); the selection follows it
    // when the rows are replaced.
    void setRowKeyBuilder(ExtRowKeyBuilder builder) { rowKey_ = std::move(builder); }

    // Sorts, then notifies.
    void update();
    // Without a comparator nothing happens. Otherwise sorts the rows in place; the selection
    // follows its row; then notifies.
    void sort();
    // As sort(), but with a key builder and at least offThreadSortRows rows the keys are taken
    // here, a slice per turn of the event loop, and sorted on a worker thread: the rows keep their
    // order until the sorted order is applied (then notifies). A sort asked for meanwhile runs
    // after it; a result that no longer fits the rows (moved, added or removed, or the sort
    // column or direction changed) is dropped, and sorted again unless a sort() did it meanwhile.
    void sortOffThread();
    // Whether a sort runs on a worker thread.
    bool isSortingOffThread() const { return static_cast<bool>(job_); }
    static constexpr std::size_t defaultOffThreadSortRows = 10'000;
    // The longest a slice of key taking holds the interface thread, and at most how many rows
    // it takes (all by default).
    static constexpr qint64 keySliceNs = 8'000'000;
    void setKeySliceRows(std::size_t rows) { keySliceRows_ = std::max<std::size_t>(1, rows); }
    void setOffThreadSortRows(std::size_t rows) { offThreadSortRows_ = rows; }
    // Takes sort column, direction and selection from the controller this one replaces, and
    // sorts without notifying.
    void didUpdateWidget(const ExtendedDataTableController& old);
    // Notifies the listeners (the table rebuilds).
    void notifyListeners() { emit changed(); }

signals:
    void changed();
    void cellsChanged(std::size_t index, const QStringList& columnIds);

private:
    struct SortJob;

    bool sortRows();
    bool sortsOffThread() const;
    void startOffThreadSort();
    void gatherKeys();
    void finishOffThreadSort();
    void endOffThreadSort();
    // Whether the row at the index stands in order with its neighbours.
    bool inSortPlace(std::size_t index) const;
    void moveToSortPlace(std::size_t index);
    void replaceRowsWhole(std::vector<ExtDataRowPtr> rows, const QString& selectedKey);
    const ExtDataColumn* sortColumn() const;
    int compare(const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) const;

    std::vector<ExtDataColumnPtr> columns_;
    ObservableList<ExtDataRowPtr> rows_;
    QString sortColumnId_;
    bool ascending_;
    int selectedRowIndex_ = -1;
    int hoveredRowIndex_ = -1;
    ExtSortComparator onSort_;
    ExtSortKeyBuilder sortKey_;
    ExtRowKeyBuilder rowKey_;

    std::size_t offThreadSortRows_ = defaultOffThreadSortRows;
    std::size_t keySliceRows_ = SIZE_MAX;
    std::shared_ptr<SortJob> job_;
    QFutureWatcher<void>* jobWatcher_ = nullptr;
    bool sortWanted_ = false;   // asked for while a job runs
    std::uint64_t sortsDone_ = 0;  // whole sorts done here, on the rows as they were then
};

}  // namespace zt
