/*
 * Keeps one table's columns, rows, sort column, direction and selected row index, and keeps that
 * index on its row through every reorder, insert, removal and replacement. Whole sorts go through
 * sortRows, using either the comparator or one key per row. Large sorts instead go from
 * startOffThreadSort to gatherKeys (run in slices over several event-loop turns), then to
 * SortJob::run on a worker thread, then to finishOffThreadSort, which applies the new order only
 * if the rows, column and direction still match what was captured. sortsDone_ lets a job see that
 * a synchronous sort overtook it, and sortWanted_ holds a request made mid-job until
 * endOffThreadSort starts the next one.
 */
#include "presentation/widgets/datatable/ExtendedDataTableController.h"

#include "core/system/Prefetch.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace zt {

int ExtSortKey::compare(const ExtSortKey& a, const ExtSortKey& b) {
    if (a.number < b.number) return -1;
    if (b.number < a.number) return 1;
    // Reached only when neither number is less: either the numbers are equal, or at least one is
    // NaN, because every comparison with NaN is false.
    const bool aNan = std::isnan(a.number), bNan = std::isnan(b.number);
    if (aNan != bNan) return aNan ? 1 : -1;
    // Two empty texts compare equal without calling QString::compare.
    if (a.text.isEmpty() && b.text.isEmpty()) return 0;
    const int order = a.text.compare(b.text);
    // Folds QString::compare's result into -1, 0 or 1. QString::compare compares UTF-16 code
    // units, case-sensitively by default.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// A sort on a worker thread: the keys go there, the order of the rows comes back. The worker
// touches only the keys and the order; the rest is read on the interface thread.
struct ExtendedDataTableController::SortJob {
    // Each row's key paired with the row's index in rows_ when it was captured; run() turns these
    // indices into the new order.
    std::vector<std::pair<ExtSortKey, std::uint32_t>> keyed;
    // Filled by run(): order[k] is the old index of the row that moves to position k. It is handed
    // to rows_.reorder.
    std::vector<std::uint32_t> order;
    bool ascending = true;
    QString columnId;
    std::vector<const ExtDataRow*> rows;  // the rows the keys were taken from, in their order
    // The controller's sortsDone_ at the start; finishOffThreadSort drops the result if a whole
    // sort ran after that.
    std::uint64_t sortsDone = 0;
    // rows_.modificationCount() when gathering began; gatherKeys abandons the job if it differs at
    // a later slice.
    std::uint64_t modificationCount = 0;

    // Lets gatherKeys skip the worker thread for rows already in order. Equal neighbours count as
    // in order, so keys 1, 1, 2 ascending pass.
    bool inOrder() const {
        const bool up = ascending;
        return std::is_sorted(keyed.begin(), keyed.end(), [up](const auto& a, const auto& b) {
            const int order = ExtSortKey::compare(a.first, b.first);
            return up ? order < 0 : order > 0;
        });
    }

    // On the worker thread. Equal keys keep their rows' order: the index breaks ties.
    void run() {
        const bool up = ascending;
        std::sort(keyed.begin(), keyed.end(), [up](const auto& a, const auto& b) {
            const int order = ExtSortKey::compare(a.first, b.first);
            if (order != 0) return up ? order < 0 : order > 0;
            return a.second < b.second;
        });
        order.reserve(keyed.size());
        // Example: keyed (3,0), (1,1), (2,2) sorted ascending becomes (1,1), (2,2), (3,0), so
        // order is 1, 2, 0.
        for (const auto& entry : keyed) order.push_back(entry.second);
        keyed = {};  // the texts are released here, not on the interface thread
    }
};

ExtendedDataTableController::ExtendedDataTableController(QString sortColumnId, bool ascending,
                                                         ExtSortComparator onSort, QObject* parent)
    : QObject(parent), sortColumnId_(std::move(sortColumnId)), ascending_(ascending), onSort_(std::move(onSort)) {
    // Parented to the controller, so it is destroyed with it. Its finished signal arrives on the
    // controller's thread, which makes finishOffThreadSort run there.
    jobWatcher_ = new QFutureWatcher<void>(this);
    connect(jobWatcher_, &QFutureWatcher<void>::finished, this, [this] { finishOffThreadSort(); });
}

ExtendedDataTableController::~ExtendedDataTableController() = default;

// Does not re-sort; a new column list can change what sortColumn() finds, and that takes effect at
// the next sort.
void ExtendedDataTableController::setColumns(std::vector<ExtDataColumnPtr> columns) {
    columns_ = std::move(columns);
    notifyListeners();
}

// Matches by pointer identity.
int ExtendedDataTableController::columnIndex(const ExtDataColumn* column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].get() == column) return static_cast<int>(i);
    return -1;
}

// Erases, then inserts at `to` in the shortened list. For A, B, C, D, dragging A onto C gives B,
// C, A, D, and dragging D onto B gives A, D, B, C. Does not notify.
bool ExtendedDataTableController::moveColumn(const ExtDataColumn* dragged, const ExtDataColumn* target) {
    const int from = columnIndex(dragged);
    const int to = columnIndex(target);
    if (from < 0 || to < 0 || from == to) return false;
    // Copied out first, because erase destroys the element in the vector.
    ExtDataColumnPtr moving = columns_[static_cast<std::size_t>(from)];
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, std::move(moving));
    return true;
}

StreamSubscription ExtendedDataTableController::listenToRows(
    std::function<void(const ObservableEvent<ExtDataRowPtr>&)> callback) {
    return rows_.listen(std::move(callback));
}

void ExtendedDataTableController::setRows(std::vector<ExtDataRowPtr> rows) {
    // The selected row and its key are taken before replaceAll, because afterwards the index
    // points into the new rows.
    const ExtDataRowPtr selected = selectedRow();
    const QString key = selected && rowKey_ ? rowKey_(*selected) : QString();
    rows_.replaceAll(std::move(rows));
    selectedRowIndex_ = -1;
    if (selected) {
        // The same row object is looked for first; the key is the fallback for rows rebuilt as new
        // objects.
        selectedRowIndex_ = indexOfRow(selected.get());
        if (selectedRowIndex_ < 0 && rowKey_) {
            for (std::size_t i = 0; i < rows_.length(); ++i) {
                if (rowKey_(*rows_[i]) == key) {
                    selectedRowIndex_ = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    // Sorts and notifies; sortRows then finds the selected row again at its sorted index.
    update();
}

int ExtendedDataTableController::indexOfRow(const ExtDataRow* row, int hint) const {
    if (!row) return -1;
    const auto size = static_cast<int>(rows_.length());
    // The hint costs one comparison; on a miss the search falls back to a linear scan.
    if (hint >= 0 && hint < size && rows_[static_cast<std::size_t>(hint)].get() == row) return hint;
    for (int i = 0; i < size; ++i)
        if (rows_[static_cast<std::size_t>(i)].get() == row) return i;
    return -1;
}

void ExtendedDataTableController::insertRows(std::size_t index, std::vector<ExtDataRowPtr> rows) {
    const auto count = static_cast<int>(rows.size());
    rows_.insertAll(index, std::move(rows));
    // A selection at or after the insertion point shifts by the count. Example: selected 5, three
    // rows inserted at 5, selected becomes 8.
    if (selectedRowIndex_ >= static_cast<int>(index)) selectedRowIndex_ += count;
}

void ExtendedDataTableController::removeRows(std::size_t index, std::size_t count) {
    rows_.removeRange(index, count);
    const int first = static_cast<int>(index), end = static_cast<int>(index + count);
    // Example: removing 2 rows at 3 turns a selection of 6 into 4 and a selection of 4 into -1.
    if (selectedRowIndex_ >= end) selectedRowIndex_ -= static_cast<int>(count);
    else if (selectedRowIndex_ >= first) selectedRowIndex_ = -1;
}

// The selected index is left as it is, so a selection at this index now refers to the new row.
void ExtendedDataTableController::replaceRow(std::size_t index, ExtDataRowPtr row) { rows_.setAt(index, std::move(row)); }

void ExtendedDataTableController::rowChanged(std::size_t index) { rows_.markUpdated(index); }

// Binary search for the first row that sorts strictly after `row`. It assumes rows_ is sorted and
// does not contain `row`. Example: for keys 1, 2, 2, 3 and a row of 2, mid 2 compares equal and
// low becomes 3; mid 3 compares less and high becomes 3; the result is 3.
std::size_t ExtendedDataTableController::sortedPosition(const ExtDataRow& row) const {
    const ExtDataColumn* column = sortColumn();
    if (!onSort_ || !column) return rows_.length();
    std::size_t low = 0, high = rows_.length();
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (compare(*column, row, *rows_[mid]) < 0) high = mid;
        else low = mid + 1;
    }
    return low;
}

void ExtendedDataTableController::moveRow(std::size_t from, std::size_t to) {
    const ExtDataRowPtr selected = selectedRow();
    // The removal and the insertion are made while the rows' NotificationsLock is held.
    ObservableList<ExtDataRowPtr>::NotificationsLock lock(rows_);
    ExtDataRowPtr row = rows_.removeAt(from);
    // `to` is clamped to the shortened length, so a target past the end appends.
    rows_.insert(std::min(to, rows_.length()), std::move(row));
    if (selected) selectedRowIndex_ = indexOfRow(selected.get());
}

bool ExtendedDataTableController::inSortPlace(std::size_t index) const {
    const ExtDataColumn* column = sortColumn();
    if (!onSort_ || !column) return true;
    const ExtDataRow& row = *rows_[index];
    // Only the immediate neighbours are checked, and equal neighbours count as in place. Example:
    // for 1, 5, 3 at index 1, the check against 1 passes but 5 against 3 fails.
    if (index > 0 && compare(*column, *rows_[index - 1], row) > 0) return false;
    if (index + 1 < rows_.length() && compare(*column, row, *rows_[index + 1]) > 0) return false;
    return true;
}

void ExtendedDataTableController::moveToSortPlace(std::size_t index) {
    // The row is removed first so that sortedPosition searches a sorted list without it. Callers
    // restore the selection afterwards.
    ExtDataRowPtr row = rows_.removeAt(index);
    const std::size_t to = sortedPosition(*row);
    rows_.insert(to, std::move(row));
}

void ExtendedDataTableController::refreshRow(std::size_t index) {
    // The selected row is taken before any move so that it can be found again by identity.
    const ExtDataRowPtr selected = selectedRow();
    ObservableList<ExtDataRowPtr>::NotificationsLock lock(rows_);
    // Marked updated first, so the change is announced even when the row keeps its place.
    rows_.markUpdated(index);
    if (inSortPlace(index)) return;
    moveToSortPlace(index);
    if (selected) selectedRowIndex_ = indexOfRow(selected.get());
}

void ExtendedDataTableController::refreshCells(std::size_t index, const QStringList& columnIds) {
    // An index outside the rows is ignored.
    if (index >= rows_.length()) return;
    if (!inSortPlace(index)) return refreshRow(index);
    emit cellsChanged(index, columnIds);
}

void ExtendedDataTableController::replaceRowsWhole(std::vector<ExtDataRowPtr> rows, const QString& selectedKey) {
    rows_.replaceAll(std::move(rows));
    // The index is cleared before sorting; otherwise sortRows would treat whatever new row sits at
    // the old index as the selected one.
    selectedRowIndex_ = -1;
    sortRows();
    if (selectedKey.isEmpty() || !rowKey_) return;
    for (std::size_t i = 0; i < rows_.length(); ++i) {
        if (rowKey_(*rows_[i]) != selectedKey) continue;
        selectedRowIndex_ = static_cast<int>(i);
        break;
    }
}

void ExtendedDataTableController::applyRowsByKey(std::vector<ExtDataRowPtr> rows, const ExtRowsSame& same) {
    const ExtDataRowPtr selected = selectedRow();
    const QString selectedKey = selected && rowKey_ ? rowKey_(*selected) : QString();
    // Without a key builder, or with no rows shown yet, the rows are replaced whole.
    if (!rowKey_ || rows_.isEmpty()) return replaceRowsWhole(std::move(rows), selectedKey);

    QHash<QString, ExtDataRowPtr> fresh;
    fresh.reserve(static_cast<qsizetype>(rows.size()));
    for (const ExtDataRowPtr& row : rows) fresh.insert(rowKey_(*row), row);  // a repeated key: the last wins
    QSet<QString> shown;
    shown.reserve(static_cast<qsizetype>(rows_.length()));
    for (const ExtDataRowPtr& row : rows_) shown.insert(rowKey_(*row));
    std::vector<ExtDataRowPtr> added;
    QSet<QString> addedKeys;
    // New keys are collected in incoming order, once each, using the row that fresh keeps for that
    // key.
    for (const ExtDataRowPtr& row : rows) {
        const QString key = rowKey_(*row);
        if (shown.contains(key) || addedKeys.contains(key)) continue;
        addedKeys.insert(key);
        added.push_back(fresh.value(key));
    }
    // Mostly new rows: one whole replacement costs less than many single inserts.
    if (added.size() * 2 > rows.size() + 1) {
        std::vector<ExtDataRowPtr> whole;
        whole.reserve(rows.size());
        for (const ExtDataRowPtr& row : rows)
            if (fresh.value(rowKey_(*row)) == row) whole.push_back(row);
        return replaceRowsWhole(std::move(whole), selectedKey);
    }

    ObservableList<ExtDataRowPtr>::NotificationsLock lock(rows_);
    // Rows whose key is gone leave first, so every key still shown has a row in fresh.
    rows_.removeWhere([&](const ExtDataRowPtr& row) { return !fresh.contains(rowKey_(*row)); });
    QSet<const ExtDataRow*> changed;
    for (std::size_t i = 0; i < rows_.length(); ++i) {
        const ExtDataRowPtr next = fresh.value(rowKey_(*rows_[i]));
        // Without `same`, every remaining row is replaced and counted as changed.
        if (same && same(*rows_[i], *next)) continue;
        rows_.setAt(i, next);
        // Recorded by the new row's pointer, because setAt has just swapped it in.
        changed.insert(next.get());
    }
    // Changed rows out of order leave, until the rest is in order; then they go back in place.
    std::vector<ExtDataRowPtr> misplaced;
    // Passes repeat because removing one row can give another changed row new neighbours that it
    // is out of order with. The loop stops after a pass that removes nothing. Walking backwards
    // keeps the indices still to be visited valid after removeAt. Unchanged rows are never taken
    // out.
    for (bool again = !changed.isEmpty(); again;) {
        again = false;
        for (std::size_t i = rows_.length(); i-- > 0;) {
            if (!changed.contains(rows_[i].get()) || inSortPlace(i)) continue;
            misplaced.push_back(rows_.removeAt(i));
            again = true;
        }
    }
    // Misplaced rows join the new ones. Each goes in by binary search into the ordered remainder,
    // or at the end when there is no sort column.
    for (ExtDataRowPtr& row : misplaced) added.push_back(std::move(row));
    for (ExtDataRowPtr& row : added) {
        const std::size_t at = sortedPosition(*row);
        rows_.insert(at, std::move(row));
    }
    // Rows have moved, so the selection is found again by key.
    selectedRowIndex_ = -1;
    if (selectedKey.isEmpty()) return;
    for (std::size_t i = 0; i < rows_.length(); ++i) {
        if (rowKey_(*rows_[i]) != selectedKey) continue;
        selectedRowIndex_ = static_cast<int>(i);
        break;
    }
}

ExtDataRowPtr ExtendedDataTableController::selectedRow() const {
    // An index outside the rows, for example after an untracked list change, yields no row.
    if (selectedRowIndex_ < 0 || selectedRowIndex_ >= static_cast<int>(rows_.length())) return nullptr;
    return rows_[static_cast<std::size_t>(selectedRowIndex_)];
}

void ExtendedDataTableController::update() {
    sortRows();
    notifyListeners();
}

void ExtendedDataTableController::sort() {
    // Notifies only when sortRows ran, which requires a comparator.
    if (sortRows()) notifyListeners();
}

void ExtendedDataTableController::sortOffThread() {
    if (!sortsOffThread()) return sort();
    sortWanted_ = true;
    // While a job runs, the request is only recorded; endOffThreadSort starts it afterwards.
    if (!job_) startOffThreadSort();
}

bool ExtendedDataTableController::sortsOffThread() const {
    // Setting offThreadSortRows_ to 0 keeps every sort on this thread.
    return onSort_ && sortKey_ && offThreadSortRows_ > 0 && rows_.length() >= offThreadSortRows_ && sortColumn();
}

void ExtendedDataTableController::startOffThreadSort() {
    // This job satisfies any pending request. Everything it captures below lets later steps detect
    // changes to the sort or the rows.
    sortWanted_ = false;
    job_ = std::make_shared<SortJob>();
    job_->ascending = ascending_;
    job_->columnId = sortColumnId_;
    job_->sortsDone = sortsDone_;
    job_->modificationCount = rows_.modificationCount();
    job_->keyed.reserve(rows_.length());
    job_->rows.reserve(rows_.length());
    gatherKeys();
}

void ExtendedDataTableController::gatherKeys() {
    SortJob& job = *job_;
    if (job.sortsDone != sortsDone_) return endOffThreadSort();  // a sort() did it meanwhile
    const ExtDataColumn* column = sortColumn();
    // Checked on every slice, because the event loop runs between slices and can change the rows
    // or the sort.
    if (!column || job.columnId != sortColumnId_ || job.ascending != ascending_ ||
        job.modificationCount != rows_.modificationCount()) {
        sortWanted_ = true;  // the keys taken so far no longer fit
        return endOffThreadSort();
    }
    // The keys are taken a slice per turn of the event loop, so the interface keeps answering.
    QElapsedTimer slice;
    slice.start();
    const std::size_t count = rows_.length();
    // The keys taken so far equal the rows processed, so gathering resumes at that index.
    const std::size_t first = job.keyed.size();
    for (std::size_t i = first; i < count; ++i) {
        const std::size_t taken = i - first;
        // A slice ends after keySliceRows_ rows (unlimited by default) or, every 256 rows, once
        // more than keySliceNs (8 ms) has passed. Checking the clock only every 256 rows keeps the
        // timer cost low.
        if (taken == keySliceRows_ || (taken > 0 && taken % 256 == 0 && slice.nsecsElapsed() > keySliceNs)) {
            // The next slice runs only if this same job is still current; a job that was ended or
            // replaced is a different pointer or expired. Using `this` as the context drops the
            // call if the controller is destroyed.
            std::weak_ptr<SortJob> pending = job_;
            QTimer::singleShot(0, this, [this, pending] {
                if (!pending.expired() && pending.lock() == job_) gatherKeys();
            });
            return;
        }
        if (i + rowPrefetchDistance < count) prefetch(rows_[i + rowPrefetchDistance].get());
        const ExtDataRow& row = *rows_[i];
        // The index is stored as 32 bits alongside the key.
        job.keyed.emplace_back(sortKey_(job.ascending, *column, row), static_cast<std::uint32_t>(i));
        job.rows.push_back(&row);
    }
    // Rows already in order: no worker is started, listeners are notified as after a sort, and
    // sortsDone_ stays unchanged.
    if (job.inOrder()) {
        notifyListeners();
        return endOffThreadSort();
    }
    auto promise = std::make_shared<QPromise<void>>();
    // The future is attached before the task starts, so its finish cannot be missed.
    jobWatcher_->setFuture(promise->future());
    // The task holds its own shared_ptr, so the job outlives job_ being reset while it runs.
    QThreadPool::globalInstance()->start([worker = job_, promise] {
        promise->start();
        worker->run();
        promise->finish();
    });
}

void ExtendedDataTableController::finishOffThreadSort() {
    // Nothing is applied when the job was already ended.
    if (!job_) return;
    const SortJob& job = *job_;
    bool fits = job.sortsDone == sortsDone_ && job.columnId == sortColumnId_ && job.ascending == ascending_ &&
                job.rows.size() == rows_.length();
    // Compares each row by identity with the captured rows. This catches moves or replacements
    // that keep the count the same.
    for (std::size_t i = 0; fits && i < job.rows.size(); ++i) fits = rows_[i].get() == job.rows[i];
    if (fits) {
        const ExtDataRowPtr remembered = selectedRow();
        rows_.reorder(job.order);
        ++sortsDone_;
        // Row objects stayed the same, so the selection follows its row by identity.
        selectedRowIndex_ = remembered ? indexOfRow(remembered.get()) : -1;
        notifyListeners();
    } else if (job.sortsDone == sortsDone_) {
        sortWanted_ = true;  // the rows changed under the sort and nothing sorted them since
    }
    endOffThreadSort();
}

void ExtendedDataTableController::endOffThreadSort() {
    // job_ is cleared first so that startOffThreadSort and sortOffThread see no running job. A
    // pending request then runs off-thread if it still qualifies, else synchronously.
    job_.reset();
    if (!sortWanted_) return;
    if (sortsOffThread()) return startOffThreadSort();
    sortWanted_ = false;
    sort();
}

void ExtendedDataTableController::didUpdateWidget(const ExtendedDataTableController& old) {
    sortColumnId_ = old.sortColumnId_;
    ascending_ = old.ascending_;
    // This index refers to the old controller's rows; sortRows below keeps whichever row of this
    // controller sits at it.
    selectedRowIndex_ = old.selectedRowIndex_;
    sortRows();
}

const ExtDataColumn* ExtendedDataTableController::sortColumn() const {
    // The first column with that id; null when none matches.
    for (const auto& column : columns_)
        if (column->id == sortColumnId_) return column.get();
    return nullptr;
}

int ExtendedDataTableController::compare(const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) const {
    // For descending order the rows are swapped, so the comparator always answers in the ascending
    // sense. Example: for a descending sort, compare(a, b) returns onSort_(false, column, b, a).
    return ascending_ ? onSort_(ascending_, column, a, b) : onSort_(ascending_, column, b, a);
}

bool ExtendedDataTableController::sortRows() {
    if (!onSort_) return false;
    // Counted before sorting, so a running job sees the mismatch and drops its result.
    ++sortsDone_;
    sortWanted_ = false;  // a sort asked for while a job runs: done here
    const ExtDataRowPtr remembered = selectedRow();
    // An index that does not fit the rows is normalised to -1.
    if (!remembered) selectedRowIndex_ = -1;
    // Without a matching column every pair compares equal: the order stays as it is.
    if (const ExtDataColumn* column = sortColumn()) {
        if (sortKey_) {
            const bool ascending = ascending_;
            // Each row's key is built once, and the rows are then ordered by those keys.
            rows_.sortByKey([&](const ExtDataRowPtr& row) { return sortKey_(ascending, *column, *row); },
                            [ascending](const ExtSortKey& a, const ExtSortKey& b) {
                                const int order = ExtSortKey::compare(a, b);
                                return ascending ? order < 0 : order > 0;
                            });
        } else {
            rows_.sort([this, column](const ExtDataRowPtr& a, const ExtDataRowPtr& b) { return compare(*column, *a, *b) < 0; });
        }
    }
    // The previous index is the hint, which hits at once when the row did not move. Returns true
    // whenever a comparator exists, even without a matching column.
    if (remembered) selectedRowIndex_ = indexOfRow(remembered.get(), selectedRowIndex_);
    return true;
}

}  // namespace zt
