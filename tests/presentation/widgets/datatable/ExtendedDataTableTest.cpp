/*
 * Exercises ExtendedDataTable through TableHarness, with its controller, builder, header and list.
 * The tests cover sort taps, filters, selection and hover through refreshes, double taps, action
 * icons, row and column dragging, resizing, row view reuse for large row counts, in-place model
 * changes, cell refreshes, visibility listeners, context menus and moving state to a new
 * controller. The helpers drive real mouse and key events with QTest and then call settle(), so
 * that the table's queued work runs before the checks. The harness records selections, double
 * taps, hovers, leaves and reorders, and the tests compare them with the shown symbols and the
 * controller's state.
 */
#include "presentation/widgets/datatable/DataTableFixture.h"

#include "presentation/widgets/extended_textfield/ExtendedTextField.h"
#include "presentation/widgets/menu/MenuBuilder.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// A tap on a column's title box.
void tapTitle(TableHarness& h, const QString& id) {
    ExtColumnHeaderGroup* group = h.header()->group(id);
    ASSERT_NE(group, nullptr) << id.toStdString();
    ReorderableColumnCell* box = group->titleBox();
    ASSERT_NE(box, nullptr);
    // The click goes to the box's centre, which lies inside the title box itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    settle();
}

// Presses at `from` on the widget, moves in steps to `to` (in the same widget's coordinates)
// and releases there.
void drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // Each step covers a quarter of the way. From (0,0) to (40,0) the pointer passes x = 10, 20,
    // 30 and 40, so the widget sees it travel instead of jumping to the release point.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(widget, from + (to - from) * step / 4);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    settle();
}

void typeFilter(TableHarness& h, const QString& id, const QString& text) {
    auto* field = qobject_cast<ExtendedTextField*>(h.header()->group(id)->filterField());
    ASSERT_NE(field, nullptr);
    QLineEdit* edit = field->lineEdit();
    // Selecting everything first makes the typed text replace the old filter instead of adding to
    // it. For an empty text, Backspace deletes the selection and so clears the field.
    edit->selectAll();
    if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
    else QTest::keyClicks(edit, text);
    settle();
}

}  // namespace

TEST(ExtendedDataTable, WithoutRowsShowsTheHeaderOnly) {
    TableHarness h(true);
    EXPECT_EQ(h.list()->rowCount(), 0);
    EXPECT_EQ(h.list()->rowViewCount(), 0);
    EXPECT_EQ(h.builder->buildCalls, 0);
    EXPECT_EQ(h.header()->groups().size(), 3u) << "SYMBOL, NAME, PRICE; the untitled icon columns have none";
    EXPECT_GT(h.header()->height(), 0);
}

TEST(ExtendedDataTable, TappingTitlesSortsReversesAndKeepsTheDirection) {
    TableHarness h(true, quoteColumns(), quotes({"B", "C", "A"}));
    // With the harness's default SYMBOL ascending sort, the rows given as B, C, A show as A, B, C.
    EXPECT_EQ(h.shown(), QStringList({"A", "B", "C"}));
    auto arrowOf = [&](const QString& id) { return h.header()->group(id)->titleBox()->arrowIcon(); };
    EXPECT_EQ(arrowOf("SYMBOL"), Icons::arrowDownward) << "ascending shows the downward arrow";
    EXPECT_TRUE(arrowOf("NAME").isNull());

    tapTitle(h, "SYMBOL");  // the sort column: reverses
    EXPECT_FALSE(h.controller->ascending());
    EXPECT_EQ(h.shown(), QStringList({"C", "B", "A"}));
    EXPECT_EQ(arrowOf("SYMBOL"), Icons::arrowUpward);
    tapTitle(h, "SYMBOL");
    EXPECT_TRUE(h.controller->ascending()) << "twice returns to the first direction";

    tapTitle(h, "SYMBOL");  // descending again
    // Tapping a new column keeps the current direction, which here is descending.
    tapTitle(h, "PRICE");   // another column keeps the direction
    EXPECT_EQ(h.controller->sortColumnId(), "PRICE");
    EXPECT_FALSE(h.controller->ascending());
    EXPECT_EQ(h.shown(), QStringList({"A", "C", "B"})) << "prices 3, 2, 1";
    EXPECT_TRUE(arrowOf("SYMBOL").isNull());
    EXPECT_EQ(arrowOf("PRICE"), Icons::arrowUpward);

    // The handle answers a tap too.
    ExtColumnHeaderGroup* group = h.header()->group("PRICE");
    // handleRect is a QRectF, so its centre is rounded to a QPoint. This tap flips PRICE from
    // descending to ascending, just as a title tap does.
    QTest::mouseClick(group, Qt::LeftButton, {}, group->handleRect().center().toPoint());
    settle();
    EXPECT_TRUE(h.controller->ascending());
}

TEST(ExtendedDataTable, WithoutAComparatorATapOnlyRecordsTheColumn) {
    TableHarness h(false, quoteColumns(), quotes({"B", "C", "A"}));
    tapTitle(h, "NAME");
    tapTitle(h, "NAME");
    // The first tap moves the sort to NAME and keeps ascending. The second tap on the same column
    // reverses it. The row order stays B, C, A because nothing is sorted.
    EXPECT_EQ(h.controller->sortColumnId(), "NAME");
    EXPECT_FALSE(h.controller->ascending());
    EXPECT_EQ(h.shown(), QStringList({"B", "C", "A"}));
    for (auto* group : h.header()->groups()) EXPECT_TRUE(group->titleBox()->arrowIcon().isNull());
    EXPECT_EQ(h.header()->spacer()->width(), 16) << "the spacer stands above the drag handles";
    // Rows take their natural height: the tallest cell (the 16 px handle or a text line), the
    // row box's 2 px padding and the row padding.
    const double line = std::ceil(QFontMetricsF(ThemeManager::defaultTextStyle().font()).height());
    EXPECT_DOUBLE_EQ(h.list()->rowHeight(0), std::ceil(std::max(16.0, line) + 4 + 2));

    TableHarness sorted(true, quoteColumns(), quotes({"A"}));
    // With a comparator there are no drag handles, so the row is a fixed 26 px and the spacer only
    // 5 px.
    EXPECT_DOUBLE_EQ(sorted.list()->rowHeight(0), 26);
    EXPECT_EQ(sorted.header()->spacer()->width(), 5);
}

TEST(ExtendedDataTable, FiltersNarrowTheRowsAndClearingRestoresThem) {
    TableHarness h(true, quoteColumns(true), quotes({"BTCUSDT", "ETHUSDT", "ETHBTC", "SOLUSDT"}));
    typeFilter(h, "SYMBOL", "eth");
    // Filtering is case-insensitive here: "eth" keeps ETHUSDT and ETHBTC, shown in sorted order.
    EXPECT_EQ(h.shown(), QStringList({"ETHBTC", "ETHUSDT"}));
    typeFilter(h, "NAME", "btc");
    EXPECT_EQ(h.shown(), QStringList({"ETHBTC"})) << "every filtered column must match";
    typeFilter(h, "NAME", "");
    typeFilter(h, "SYMBOL", "");
    EXPECT_EQ(h.shown(), QStringList({"BTCUSDT", "ETHBTC", "ETHUSDT", "SOLUSDT"}));

    // Spaces are a filter text: the builder is asked (and this one trims, so all match).
    h.builder->columnFilterCalls = 0;
    typeFilter(h, "SYMBOL", "   ");
    EXPECT_GT(h.builder->columnFilterCalls, 0);
    EXPECT_EQ(h.builder->lastFilterText, "   ");
    EXPECT_EQ(h.shown().size(), 4);

    // The table-wide filter comes last.
    h.builder->hideEverything = true;
    h.controller->update();
    EXPECT_TRUE(h.shown().isEmpty());
}

TEST(ExtendedDataTable, FilterFieldsStandOnlyUnderTextColumns) {
    {
        TableHarness h(true, quoteColumns(true), quotes({"A"}));
        ASSERT_EQ(h.header()->filterFields().size(), 2u);
        EXPECT_NE(h.header()->group("SYMBOL")->filterField(), nullptr);
        EXPECT_EQ(h.header()->group("PRICE")->filterField(), nullptr);
        auto* field = qobject_cast<ExtendedTextField*>(h.header()->group("SYMBOL")->filterField());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->options().size, ExtendedTextFieldSize::small);
        EXPECT_TRUE(field->label().isEmpty());
        EXPECT_EQ(field->width(), 90 - 16);
        EXPECT_EQ(field->height(), 17);
        // A filter controller exists only for filterable columns, and it is made by the first
        // build, not when the column is declared.
        EXPECT_NE(h.controller->columns()[0]->filterController, nullptr) << "made by the first build";
        EXPECT_EQ(h.controller->columns()[2]->filterController, nullptr);
    }
    TableHarness plain(true, quoteColumns(false), quotes({"A"}));
    EXPECT_TRUE(plain.header()->filterFields().empty());
}

TEST(ExtendedDataTable, SelectionFollowsItsRowThroughSortAndRefresh) {
    TableHarness h(true, quoteColumns(), quotes({"B", "C", "A"}));
    QTest::mouseClick(h.list(), Qt::LeftButton, {}, h.rowCenter(1));  // B
    settle();
    ASSERT_EQ(h.selections.size(), 1u);
    // Each recorded selection pairs the row index with the symbol, here B at index 1.
    EXPECT_EQ(h.selections[0], std::make_pair(1, QString("B")));
    EXPECT_EQ(h.controller->selectedRowIndex(), 1);

    tapTitle(h, "SYMBOL");  // C B A
    // B keeps displayed position 1 after reversing to C, B, A, and moves to position 2 under the
    // descending price order.
    EXPECT_EQ(h.controller->selectedRowIndex(), 1);
    tapTitle(h, "PRICE");   // descending prices: A(3) C(2) B(1)
    EXPECT_EQ(h.shown(), QStringList({"A", "C", "B"}));
    EXPECT_EQ(h.controller->selectedRowIndex(), 2);
    EXPECT_TRUE(h.list()->rowViewAt(2)->isSelected()) << "the selected look is on B";

    // The new objects are distinct, yet the test expects the selection to find B among them. Once
    // no B remains, the index becomes -1 and no view keeps the selected look.
    h.controller->setRows(quotes({"D", "B", "E"}));  // a refresh with new row objects
    ASSERT_NE(h.controller->selectedRow(), nullptr);
    EXPECT_EQ(h.controller->selectedRow()->as<Quote>().symbol, "B");
    h.controller->setRows(quotes({"D", "E"}));
    EXPECT_EQ(h.controller->selectedRowIndex(), -1);
    settle();
    for (const auto& [position, view] : h.list()->rowViews()) EXPECT_FALSE(view->isSelected());
}

TEST(ExtendedDataTable, DoubleClickOnAnotherRowKeepsTheSelectionAndPassesThePreviousIndex) {
    TableHarness h(true, quoteColumns(), quotes({"A", "B", "C"}));
    // With a long tap delay, the first click waits for a possible second one, so the double click
    // is not taken as a selecting tap.
    h.list()->setTapDelayMs(10'000);  // a tap waits for a possible second one
    h.controller->setSelectedRowIndex(0);
    QTest::mouseDClick(h.list(), Qt::LeftButton, {}, h.rowCenter(2));
    settle();
    ASSERT_EQ(h.doubleTaps.size(), 1u);
    // The double tap reports the previously selected index 0 together with the tapped row C, and
    // it leaves the selection unchanged.
    EXPECT_EQ(h.doubleTaps[0], std::make_pair(0, QString("C")));
    EXPECT_EQ(h.controller->selectedRowIndex(), 0);
    EXPECT_TRUE(h.selections.empty());
}

TEST(ExtendedDataTable, ATapOnAnActionIconIsTheIconsNotTheRows) {
    TableHarness h(true, quoteColumns(), quotes({"A", "B"}));
    ExtendedListRow* view = h.list()->rowViewAt(1);
    ASSERT_NE(view, nullptr);
    // cellRect is in row coordinates, so it is shifted by the row box's top-left into list
    // coordinates. Cell 4 is the ACTION column.
    const QRectF icon = view->cellRect(4).translated(h.list()->boxRect(1).topLeft());
    EXPECT_GT(icon.left(), h.list()->width() / 2) << "the filler pushes the icons to the right end";
    QTest::mouseClick(h.list(), Qt::LeftButton, {}, icon.center().toPoint());
    settle();
    EXPECT_EQ(h.builder->actionTaps, 1);
    EXPECT_TRUE(h.selections.empty());
}

TEST(ExtendedDataTable, HoverLightsTheRowAndARowUnderAStillPointerStaysLitAcrossARefresh) {
    TableHarness h(true, quoteColumns(), quotes({"A", "B", "C"}));
    QTest::mouseMove(h.list(), h.rowCenter(1));
    settle();
    EXPECT_EQ(h.controller->hoveredRowIndex(), 1);
    EXPECT_EQ(h.hovers.value(0), "B");
    ExtendedListRow* view = h.list()->rowViewAt(1);
    EXPECT_EQ(view->hoverAnimation()->duration(), 140);
    EXPECT_EQ(view->hoverAnimation()->direction(), QAbstractAnimation::Forward);
    // Setting the animation time directly stands in for waiting 140 ms.
    view->hoverAnimation()->setCurrentTime(140);  // the animation has run
    EXPECT_DOUBLE_EQ(view->hoverFraction(), 1.0);
    view->hoverAnimation()->setCurrentTime(70);
    // The fraction advances in 30 steps, so 70 of 140 ms is step 15, or 0.5.
    EXPECT_DOUBLE_EQ(view->hoverFraction(), 15 / 30.0) << "30 steps";
    view->hoverAnimation()->setCurrentTime(140);

    // The middle row is replaced by a new object while the pointer stays still. Its new view is
    // expected to start fully lit, not to fade in again.
    h.controller->setRows(quotes({"A", "B2", "C"}));  // new objects, pointer still over the middle row
    settle();
    ExtendedListRow* fresh = h.list()->rowViewAt(1);
    EXPECT_EQ(fresh->row()->as<Quote>().symbol, "B2");
    EXPECT_DOUBLE_EQ(fresh->hoverFraction(), 1.0);
    EXPECT_DOUBLE_EQ(h.list()->rowViewAt(0)->hoverFraction(), 0.0);

    QTest::mouseMove(h.list(), h.rowCenter(2));
    settle();
    EXPECT_EQ(h.leaves.value(0), "B2");
    // Leaving a row plays its hover animation backwards, so the light fades out.
    EXPECT_EQ(h.list()->rowViewAt(1)->hoverAnimation()->direction(), QAbstractAnimation::Backward);
    EXPECT_EQ(h.controller->hoveredRowIndex(), 2);
}

TEST(ExtendedDataTable, DraggingRowZeroBelowRowTwoReordersThem) {
    TableHarness h(false, quoteColumns(), quotes({"0", "1", "2"}));
    // The target point is 2 px above the bottom edge of row 2, in its lower half, so the drop
    // lands after row 2.
    const QPoint below = h.rowCenter(2) + QPoint(0, static_cast<int>(h.list()->rowHeight(2) / 2) - 2);
    drag(h.list(), h.handlePoint(0), below);
    ASSERT_EQ(h.reorders.size(), 1u);
    // Reorders are reported as (from, insertion index before the move): moving row 0 after row 2
    // gives (0, 3) and the order 1, 2, 0.
    EXPECT_EQ(h.reorders[0], std::make_pair(0, 3));
    EXPECT_EQ(h.rows(), QStringList({"1", "2", "0"}));
    EXPECT_EQ(h.shown(), QStringList({"1", "2", "0"}));

    // A point 4 px above row 0's centre is in its upper half, so the row is inserted at index 0.
    drag(h.list(), h.handlePoint(2), h.rowCenter(0) - QPoint(0, 4));
    EXPECT_EQ(h.reorders.back(), std::make_pair(2, 0));
    EXPECT_EQ(h.rows(), QStringList({"0", "1", "2"}));

    // Outside the handle a press does not drag.
    drag(h.list(), h.rowCenter(0), below);
    EXPECT_EQ(h.reorders.size(), 2u);
}

TEST(ExtendedDataTable, UnderAFilterTheDraggedRowIsTheOneThatMoves) {
    TableHarness h(false, quoteColumns(true), quotes({"A1", "B", "A2", "C", "A3"}));
    typeFilter(h, "SYMBOL", "a");
    ASSERT_EQ(h.shown(), QStringList({"A1", "A2", "A3"}));
    const QPoint below = h.rowCenter(1) + QPoint(0, static_cast<int>(h.list()->rowHeight(1) / 2) - 2);
    drag(h.list(), h.handlePoint(0), below);  // A1 below A2
    ASSERT_EQ(h.reorders.size(), 1u);
    // Under the filter, the reported positions are displayed positions, not row indices.
    EXPECT_EQ(h.reorders[0], std::make_pair(0, 2)) << "displayed positions";
    EXPECT_EQ(h.shown(), QStringList({"A2", "A1", "A3"}));
    // A1 leaves index 0 and is placed right before A3, the next shown row. The hidden rows B and C
    // therefore end up ahead of A1 in the underlying order.
    EXPECT_EQ(h.rows(), QStringList({"B", "A2", "C", "A1", "A3"}));

    drag(h.list(), h.handlePoint(2), h.rowCenter(0) - QPoint(0, 4));  // A3 to the top
    EXPECT_EQ(h.shown(), QStringList({"A3", "A2", "A1"}));
}

TEST(ExtendedDataTable, ColumnsMoveByDroppingTitlesOnTitles) {
    struct Case {
        QString dragged, target;
        QStringList expected;
    };
    // Dropping on a title to the right places the dragged column after it, and dropping on one to
    // the left places it before. Dropping a column on itself changes nothing.
    const std::vector<Case> cases = {
        {"SYMBOL", "PRICE", {"NAME", "PRICE", "SYMBOL", "EXPAND", "ACTION"}},
        {"PRICE", "SYMBOL", {"PRICE", "SYMBOL", "NAME", "EXPAND", "ACTION"}},
        {"NAME", "NAME", {"SYMBOL", "NAME", "PRICE", "EXPAND", "ACTION"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dragged.toStdString() + " on " + c.target.toStdString());
        TableHarness h(true, quoteColumns(), quotes({"A", "B"}));
        ReorderableColumnCell* from = h.header()->group(c.dragged)->titleBox();
        ReorderableColumnCell* to = h.header()->group(c.target)->titleBox();
        const QPoint start = from->rect().center();
        // Every event of the drag is sent to `from`, so the target's centre is mapped through
        // global coordinates into `from`'s coordinates.
        const QPoint end = from->mapFromGlobal(to->mapToGlobal(to->rect().center()));
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        // A 12 px move starts the drag, and a floating copy of the title appears.
        QTest::mouseMove(from, start + QPoint(12, 0));
        ASSERT_NE(from->dragCopy(), nullptr) << "a copy follows the pointer";
        QTest::mouseMove(from, end);
        QTest::mouseRelease(from, Qt::LeftButton, {}, end);
        settle();
        EXPECT_EQ(h.columnIds(), c.expected);
        EXPECT_EQ(from->dragCopy(), nullptr);
        EXPECT_EQ(h.controller->sortColumnId(), "SYMBOL") << "a drag is not a tap";
        // Rows follow the new order: the first cell of a row is now the dragged or target column.
        ExtendedListRow* row = h.list()->rowViewAt(0);
        // The first cell of the first row is compared with a freshly built cell for whichever
        // column is now first, so the check holds in every case.
        EXPECT_EQ(row->cell(0)->text(), h.builder->build(nullptr, *h.controller->columns()[0], *row->row(), false, {})->text());
    }
}

TEST(ExtendedDataTable, FixedColumnsNeitherLeaveNorTakeAPlace) {
    for (const bool draggedFixed : {true, false}) {
        SCOPED_TRACE(draggedFixed ? "fixed column dragged" : "dropped on a fixed column");
        std::vector<ExtDataColumnPtr> columns = quoteColumns();
        (draggedFixed ? columns[0] : columns[2])->movable = false;  // SYMBOL, or PRICE
        TableHarness h(true, columns, quotes({"A", "B"}));
        ReorderableColumnCell* from = h.header()->group("SYMBOL")->titleBox();
        ReorderableColumnCell* to = h.header()->group("PRICE")->titleBox();
        const QPoint start = from->rect().center();
        const QPoint end = from->mapFromGlobal(to->mapToGlobal(to->rect().center()));
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        QTest::mouseMove(from, start + QPoint(12, 0));
        // A fixed column never produces a drag copy.
        EXPECT_EQ(from->dragCopy() != nullptr, !draggedFixed);
        QTest::mouseMove(from, end);
        QTest::mouseRelease(from, Qt::LeftButton, {}, end);
        settle();
        EXPECT_EQ(h.columnIds(), QStringList({"SYMBOL", "NAME", "PRICE", "EXPAND", "ACTION"}));
    }
}

TEST(ExtendedDataTable, ADragOnTheHandleResizesDownToThirtyTwoPixels) {
    TableHarness h(true, quoteColumns(), quotes({"A"}));
    ExtColumnHeaderGroup* group = h.header()->group("NAME");
    const QPoint handle = group->handleRect().center().toPoint();
    drag(group, handle, handle + QPoint(30, 0));
    EXPECT_DOUBLE_EQ(h.controller->columns()[1]->width, 150);
    // After the 30 px drag, the test expects the title box to be 12 px narrower than the column
    // and the row cells to be as wide as the column.
    EXPECT_EQ(h.header()->group("NAME")->titleBox()->width(), 150 - 12);
    EXPECT_DOUBLE_EQ(h.list()->rowViewAt(0)->cellRect(1).width(), 150) << "cells follow the header";
    EXPECT_EQ(h.controller->sortColumnId(), "SYMBOL") << "a resize is not a tap";

    // A drag 400 px to the left asks for a negative width, and the width is clamped to the table's
    // minimum column width.
    drag(group, group->handleRect().center().toPoint(), group->handleRect().center().toPoint() - QPoint(400, 0));
    EXPECT_DOUBLE_EQ(h.controller->columns()[1]->width, ExtendedDataTable::minimumColumnWidth);
    EXPECT_EQ(h.columnIds().value(1), "NAME") << "resizing does not move the column";
}

TEST(ExtendedDataTable, AnUntitledNaturalColumnHasNoHeaderCellButKeepsItsCells) {
    auto columns = quoteColumns();
    // An untitled NAME column of width 0 is inserted at index 1, and then the original NAME
    // column, now shifted to index 2, is removed.
    columns.insert(columns.begin() + 1, ExtDataColumn::make("NAME", "", 0));  // untitled, width 0
    columns.erase(columns.begin() + 2);
    TableHarness h(true, columns, quotes({"A"}));
    EXPECT_EQ(h.header()->group("NAME"), nullptr);
    ExtendedListRow* row = h.list()->rowViewAt(0);
    ASSERT_NE(row->cell(1), nullptr);
    EXPECT_EQ(row->cell(1)->text(), "A name");
    EXPECT_GT(row->cellRect(1).width(), 0) << "its natural width";

    // An untitled column with a width has an empty box of that width.
    auto boxed = quoteColumns();
    // Index 3 is EXPAND. With a width of 40, it gets a header box despite having no title.
    boxed[3]->width = 40;  // EXPAND
    TableHarness b(true, boxed, quotes({"A"}));
    ASSERT_NE(b.header()->group("EXPAND"), nullptr);
    EXPECT_EQ(b.header()->group("EXPAND")->titleBox()->width(), 40);

    // A resizable column narrower than the handle shows the handle only.
    auto narrow = quoteColumns();
    // PRICE is made narrower than its handle, so the header group keeps the handle and drops the
    // title box.
    narrow[2]->width = 10;
    TableHarness n(true, narrow, quotes({"A"}));
    EXPECT_EQ(n.header()->group("PRICE")->titleBox(), nullptr);
    EXPECT_FALSE(n.header()->group("PRICE")->handleRect().isNull());
}

TEST(ExtendedDataTable, WithManyRowsOnlyTheRowsInViewHaveViews) {
    std::vector<ExtDataRowPtr> many;
    many.reserve(100'000);
    // Symbols are zero-padded to six digits, so text order matches numeric order (42 becomes
    // "000042").
    for (int i = 0; i < 100'000; ++i) many.push_back(quote(QString::number(i).rightJustified(6, '0'), {}, i));
    TableHarness h(true, quoteColumns(), std::move(many));
    // The rows in view are the list height divided by the fixed row height, rounded up, plus one
    // for a row cut at either edge.
    const int inView = static_cast<int>(std::ceil(h.list()->height() / ExtendedDataTable::fixedRowHeight)) + 1;
    EXPECT_LE(h.list()->rowViewCount(), inView);
    EXPECT_GT(h.list()->rowViewCount(), 3);
    // This bound allows at most two builds for each of the five cells of each row in view.
    EXPECT_LE(h.builder->buildCalls, 2 * inView * 5) << "cells only for the rows in view";

    const int before = h.builder->buildCalls;
    for (int page = 0; page < 20; ++page) {
        h.list()->scrollBy(h.list()->height());
        QCoreApplication::processEvents();
    }
    EXPECT_LE(h.list()->rowViewCount(), inView);
    // After scrolling 20 pages, live and pooled views together stay within twice the rows in view,
    // so views are reused rather than made per row.
    EXPECT_LE(h.list()->rowViewCount() + h.list()->pooledRowViewCount(), 2 * inView) << "views are handed on";
    EXPECT_LE(h.builder->buildCalls - before, 20 * (inView + 1) * 5 * 2);
    const auto views = h.list()->rowViews();
    // The first live view must show the model's row at its recorded position.
    EXPECT_EQ(views.front().second->row(), h.table->displayedRows().item(views.front().first));
}

TEST(ExtendedDataTable, RowsChangedInPlaceReachTheViewWithoutARebuild) {
    TableHarness h(true, quoteColumns(true), quotes({"A", "C", "E"}));
    TesterFailures failures;
    // The tester reports model inconsistencies as warnings. TesterFailures collects them, and they
    // are checked at the end.
    QAbstractItemModelTester tester(&h.table->displayedRows(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // Filtering everything out and back first puts a filter cycle behind the model before the
    // rebuild count is taken.
    typeFilter(h, "SYMBOL", "x");  // nothing matches
    typeFilter(h, "SYMBOL", "");
    const int rebuilds = h.table->rebuildCount();
    auto b = quote("B");
    // sortedPosition puts B between A and C. Then C, now at index 2, is removed.
    h.controller->insertRows(h.controller->sortedPosition(*b), {b});
    h.controller->removeRows(2, 1);  // C
    settle();
    EXPECT_EQ(h.shown(), QStringList({"A", "B", "E"}));
    h.controller->replaceRow(0, quote("AA"));
    settle();
    EXPECT_EQ(h.shown(), QStringList({"AA", "B", "E"}));
    EXPECT_EQ(h.list()->rowViewAt(0)->cell(0)->text(), "AA");
    // Inserts, removals and replacements reach the view through the model, so the rebuild count
    // stays the same.
    EXPECT_EQ(h.table->rebuildCount(), rebuilds);

    // Through a filter: rows that do not match stay out, positions map to row indices.
    typeFilter(h, "SYMBOL", "a");
    EXPECT_EQ(h.shown(), QStringList({"AA"}));
    // EA goes to row index 3, then Z is inserted at row index 1, which pushes EA to index 4. Only
    // AA and EA match "a", so displayed position 1 maps to row index 4.
    h.controller->insertRows(3, {quote("EA")});
    h.controller->insertRows(1, {quote("Z")});
    settle();
    EXPECT_EQ(h.shown(), QStringList({"AA", "EA"}));
    EXPECT_EQ(h.table->rowIndexAt(1), 4);
    h.controller->replaceRow(1, quote("ZA"));  // now matches
    settle();
    // In-place changes keep the row order, so ZA shows between AA and EA. The later update() sorts
    // it to the end.
    EXPECT_EQ(h.shown(), QStringList({"AA", "ZA", "EA"}));

    // A rebuild after queued changes does not apply them twice.
    h.controller->insertRows(0, {quote("A0")});
    h.controller->update();
    settle();
    // After the rebuild, A0 appears once, which shows the queued insert was not replayed.
    EXPECT_EQ(h.shown(), QStringList({"A0", "AA", "EA", "ZA"}));
    EXPECT_TRUE(failures.messages.isEmpty()) << failures.messages.join('\n').toStdString();
}

// A value that moves often (a price tick) rebuilds only its own cells of the row in view, and
// the row moves only when it left its sort place.
TEST(ExtendedDataTable, ACellsRefreshRebuildsOnlyThoseCellsUnlessTheRowLeavesItsSortPlace) {
    TableHarness h(true, quoteColumns(), quotes({"A", "B", "C"}));
    h.controller->setSortColumnId("PRICE");
    h.controller->sort();
    // grab() renders the list, so its row views exist before the build counter is read.
    h.list()->grab();
    auto setPrice = [&](std::size_t index, double price) {
        std::any_cast<Quote&>(h.controller->rows()[index]->data).price = price;
    };
    const int rebuilds = h.table->rebuildCount();
    const int builds = h.builder->buildCalls;
    setPrice(1, 2.5);  // B, still between A and C
    h.controller->refreshCells(1, {QStringLiteral("PRICE")});
    h.list()->grab();
    // Exactly one cell build is counted: the PRICE cell of the one refreshed row.
    EXPECT_EQ(h.builder->buildCalls - builds, 1);
    EXPECT_EQ(h.list()->rowViewAt(1)->cell(2)->text(), "2.50");
    EXPECT_EQ(h.list()->rowViewAt(1)->cell(0)->text(), "B");
    EXPECT_EQ(h.table->displayedRows().data(h.table->displayedRows().index(1, 2)).toString(), "2.50");

    setPrice(0, 9);  // A, now the dearest
    h.controller->refreshCells(0, {QStringLiteral("PRICE")});
    settle();
    // A's new price moves it from first to last, and the rebuild count stays the same.
    EXPECT_EQ(h.shown(), QStringList({"B", "C", "A"}));
    h.list()->grab();
    EXPECT_EQ(h.list()->rowViewAt(2)->cell(2)->text(), "9.00");
    EXPECT_EQ(h.table->rebuildCount(), rebuilds);
}

TEST(ExtendedDataTable, VisibilityListenersHearRowsComingAndGoingAndOneFailureStopsNoOther) {
    TempSupportFolder support;
    std::vector<ExtDataRowPtr> rows;
    // Symbols R00 to R39 are two-digit padded, so they sort in numeric order.
    for (int i = 0; i < 40; ++i) rows.push_back(quote(QString("R%1").arg(i, 2, 10, QChar('0'))));
    TableHarness h(true, quoteColumns(), rows);
    std::map<QString, double> seen;
    QStringList keys;
    // This first listener always throws. The test expects the error in the support log and the
    // next listener to still be called.
    h.table->rowVisibilityListeners().push_back([](const ExtDataRowPtr&, const ExtRowVisibility&) {
        throw std::runtime_error("listener broke");
    });
    h.table->rowVisibilityListeners().push_back([&](const ExtDataRowPtr& row, const ExtRowVisibility& info) {
        seen[row->as<Quote>().symbol] = info.visibleFraction;
        keys << info.key;
    });
    h.list()->scrollBy(1);
    settle();
    EXPECT_GT(seen.size(), 3u);
    EXPECT_TRUE(keys.contains("VD_1_Bench_R01"));
    EXPECT_DOUBLE_EQ(seen["R01"], 1.0);
    // With 26 px rows, a 1 px scroll leaves 25/26 of R00 visible.
    EXPECT_NEAR(seen["R00"], 25 / 26.0, 1e-9) << "one pixel scrolled out";
    EXPECT_TRUE(support.logText().contains("listener broke"));

    // At the end of the scroll range, R01 is reported as 0 visible and R39 as fully visible.
    h.list()->setScrollOffset(h.list()->maximumScrollOffset());
    settle();
    EXPECT_DOUBLE_EQ(seen["R01"], 0.0) << "gone out of view";
    EXPECT_DOUBLE_EQ(seen["R39"], 1.0);
}

TEST(ExtendedDataTable, TheContextMenuIsBuiltForTheRowUnderThePointerOrForNone) {
    QStringList asked;
    ExtendedDataTableOptions options;
    // The builder is called with a null row when no row is under the pointer, which is recorded as
    // "none".
    options.contextMenubuilder = [&](QWidget*, MenuBuilder& builder, const ExtDataRowPtr& row) {
        asked << (row ? row->as<Quote>().symbol : QString("none"));
        builder.addMenuItem(Icons::close, TextId::cancelThisOrder, [] {});
    };
    TableHarness h(true, quoteColumns(), quotes({"A", "B"}), options);
    ASSERT_NE(h.table->menuLauncher(), nullptr);
    QTest::mouseClick(h.list(), Qt::RightButton, {}, h.rowCenter(1));
    settle();
    // This point is near the bottom of the list, below the two rows. The next click is at the
    // right end of the header. Both get the menu for no row.
    QTest::mouseClick(h.list(), Qt::RightButton, {}, QPoint(20, h.list()->height() - 5));
    settle();
    QTest::mouseClick(h.header(), Qt::RightButton, {}, QPoint(h.header()->width() - 5, 3));
    settle();
    EXPECT_EQ(asked, QStringList({"B", "none", "none"}));
    EXPECT_TRUE(h.selections.empty()) << "a secondary click does not select";
    // Any open menu is closed so that it does not catch the next presses.
    if (auto* menu = h.table->menuLauncher()->currentMenu()) menu->close();
    settle();

    // A long press on a row opens the row's menu; the release then does not tap.
    h.table->menuLauncher()->setLongPressMs(0);
    QTest::mousePress(h.list(), Qt::LeftButton, {}, h.rowCenter(0));
    settle();
    QTest::mouseRelease(h.list(), Qt::LeftButton, {}, h.rowCenter(0));
    settle();
    EXPECT_EQ(asked.value(3), "A");
    EXPECT_TRUE(h.selections.empty());
    if (auto* menu = h.table->menuLauncher()->currentMenu()) menu->close();
}

TEST(ExtendedDataTable, ANewControllerTakesWidthsOrderFiltersAndSortByColumnId) {
    TableHarness h(true, quoteColumns(true), quotes({"BTC", "ETH", "ETC"}));
    // The old controller gets NAME 200 px wide, PRICE moved first, a SYMBOL filter "et" and a
    // descending SYMBOL sort.
    h.controller->columns()[1]->width = 200;
    h.controller->moveColumn(h.controller->columns()[2].get(), h.controller->columns()[0].get());  // PRICE first
    typeFilter(h, "SYMBOL", "et");
    tapTitle(h, "SYMBOL");  // descending
    h.controller->setSelectedRowIndex(0);

    // The new controller starts sorted by PRICE ascending and has an extra column. The test
    // expects reconfigure to carry width, order, filter and sort over by column id.
    auto next = std::make_shared<ExtendedDataTableController>("PRICE", true, compareQuotes);
    auto columns = quoteColumns(true);
    columns.push_back(ExtDataColumn::make("EXTRA", "Extra", 40));
    next->setColumns(columns);
    next->setRows(quotes({"BTC", "ETH", "ETC"}));
    ExtendedDataTableOptions options;
    h.table->reconfigure(h.builder, next, [](const ExtDataRow& r) { return r.as<Quote>().symbol; }, options);
    settle();

    QStringList ids;
    for (const auto& c : next->columns()) ids << c->id;
    // The carried order is kept, and EXTRA, which is unknown to the old controller, goes at the
    // end.
    EXPECT_EQ(ids, QStringList({"PRICE", "SYMBOL", "NAME", "EXPAND", "ACTION", "EXTRA"}));
    EXPECT_DOUBLE_EQ(next->columns()[2]->width, 200);
    EXPECT_EQ(next->columns()[1]->filterText(), "et");
    EXPECT_EQ(next->sortColumnId(), "SYMBOL");
    EXPECT_FALSE(next->ascending());
    // The filter "et" keeps ETH and ETC, and the descending SYMBOL sort puts ETH first.
    EXPECT_EQ(h.shown(), QStringList({"ETH", "ETC"}));

    // The table now follows the new controller, so emptying the old one leaves the two rows shown.
    h.controller->setRows({});  // the old controller no longer drives the table
    settle();
    EXPECT_EQ(h.shown().size(), 2);
}
