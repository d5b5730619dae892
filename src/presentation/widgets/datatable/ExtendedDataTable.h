#pragma once

#include "presentation/theming/ThemedWidget.h"
#include "presentation/widgets/datatable/ExtCellBuilder.h"
#include "presentation/widgets/datatable/ExtendedDataTableController.h"
#include "presentation/widgets/datatable/ListTableModel.h"

#include <QPointer>
#include <memory>

namespace zt {

class ExtDataTableHeader;
class ExtRowListView;
class MenuBuilder;
class MenuLauncher;

// The named arguments of a table.
struct ExtendedDataTableOptions {
    ExtDataTableStyle style;
    // Views placed after the last header cell, taking the remaining width.
    QWidget* headerRightContent = nullptr;
    // (old, new) displayed positions, after a row was dropped; new counts the dragged row.
    std::function<void(int oldIndex, int newIndex)> onReorder;
    // (index in rows, row), after a tap.
    std::function<void(int index, const ExtDataRowPtr& row)> onRowSelected;
    // (the controller's selectedRowIndex, row), after a double tap; the selection stays.
    std::function<void(int selectedIndex, const ExtDataRowPtr& row)> onRowDoubleTap;
    // When the pointer enters a row and on every move over it.
    std::function<void(const ExtDataRowPtr& row)> onMouseHoverRow;
    std::function<void(const ExtDataRowPtr& row)> onMouseLeaveRow;
    // Adds the context-menu entries for a row, or for no row (a null row) elsewhere.
    std::function<void(QWidget* context, MenuBuilder& builder, const ExtDataRowPtr& row)> contextMenubuilder;
    // Fixed-width columns grow to the widest cell in view, so that no value is cut.
    bool growColumnsToCells = false;
};

// The one table view of the application: a header row over a scrolling list of rows, sorted
// by a tapped column through the controller's comparator, filtered by text fields under the
// titles, with movable and resizable columns, a hover look and one selected row, and rows
// that can be dragged into a new order in tables without a comparator.
//
// Rows are virtualised: views exist for the rows in view only and are handed on as the list
// scrolls. The rows passing the filters are held in the generic ListTableModel; the rows'
// own change events (inserts, removals, updates) reach it in place, without a rebuild.
class ExtendedDataTable : public ThemedWidget {
    Q_OBJECT
public:
    using RowsModel = ListTableModel<ExtDataRowPtr>;

    ExtendedDataTable(std::shared_ptr<ExtCellBuilder> builder, std::shared_ptr<ExtendedDataTableController> controller,
                      ExtRowKeyBuilder rowKey, ExtendedDataTableOptions options = {}, QWidget* parent = nullptr);
    ~ExtendedDataTable() override;

    // The panel built the table again with another configuration: widths, column order and
    // filter texts go over to the new controller's columns by id, then sort column, direction
    // and selection.
    void reconfigure(std::shared_ptr<ExtCellBuilder> builder, std::shared_ptr<ExtendedDataTableController> controller,
                     ExtRowKeyBuilder rowKey, ExtendedDataTableOptions options);

    ExtendedDataTableController& controller() const { return *controller_; }
    ExtCellBuilder& cellBuilder() const { return *builder_; }
    const ExtendedDataTableOptions& options() const { return options_; }
    const ExtDataTableStyle& tableStyle() const { return options_.style; }
    QString rowKey(const ExtDataRow& row) const { return rowKey_ ? rowKey_(row) : QString(); }

    // Listeners of rows coming into and going out of view; a panel adds its own after it made
    // the table.
    std::vector<ExtRowVisibilityListener>& rowVisibilityListeners() { return rowVisibilityListeners_; }

    ExtDataTableHeader* header() const { return header_; }
    ExtRowListView* rowList() const { return list_; }
    MenuLauncher* menuLauncher() const { return launcher_; }

    // The rows passing the filters, in display order, and their indices in rows.
    const RowsModel& displayedRows() const { return *displayed_; }
    RowsModel& displayedRows() { return *displayed_; }
    int rowIndexAt(int position) const;
    int positionOfRowIndex(int rowIndex) const;

    // What every controller notice, filter change, column move and resize does.
    void rebuild();
    int rebuildCount() const { return rebuildCount_; }

    // From the header and the row list.
    void headerTapped(const ExtDataColumn& column);
    bool moveColumn(const ExtDataColumn* dragged, const ExtDataColumn* target);
    void setColumnWidth(ExtDataColumn& column, double width);
    // Header and rows laid out again for new column widths or order.
    void relayoutColumns();
    void filterTextChanged();
    void reorderDisplayedRows(int oldPosition, int newPosition);
    void deliverVisibility(const ExtDataRowPtr& row, const ExtRowVisibility& info);

    // A resize stops at this width.
    static constexpr double minimumColumnWidth = 32;
    // Rows of tables with a comparator are this tall.
    static constexpr double fixedRowHeight = 26;

protected:
    void appearanceChanged() override;

private:
    void attach(std::shared_ptr<ExtendedDataTableController> controller);
    void buildContent();
    void recomputeDisplayed();
    void applyRowsEvent(const ObservableEvent<ExtDataRowPtr>& event);
    void applyRowsChange(const ListChange<ExtDataRowPtr>& change);
    void applyCellsChange(std::size_t rowIndex, const QStringList& columnIds);
    bool passesFilters(const ExtDataRow& row) const;
    // The columns whose filter has a text.
    std::vector<const ExtDataColumn*> filteringColumns() const;
    bool passesFilters(const ExtDataRow& row, const std::vector<const ExtDataColumn*>& filtering) const;
    void syncModelColumns();

    std::shared_ptr<ExtCellBuilder> builder_;
    std::shared_ptr<ExtendedDataTableController> controller_;
    ExtRowKeyBuilder rowKey_;
    ExtendedDataTableOptions options_;
    std::vector<ExtRowVisibilityListener> rowVisibilityListeners_;

    std::unique_ptr<RowsModel> displayed_;
    std::vector<int> rowIndices_;  // of each displayed row, increasing
    std::uint64_t appliedSequence_ = 0;
    StreamSubscription rowsSubscription_;
    QMetaObject::Connection controllerConnection_;
    QMetaObject::Connection cellsConnection_;

    QWidget* content_ = nullptr;
    ExtDataTableHeader* header_ = nullptr;
    ExtRowListView* list_ = nullptr;
    MenuLauncher* launcher_ = nullptr;
    int rebuildCount_ = 0;
};

}  // namespace zt
