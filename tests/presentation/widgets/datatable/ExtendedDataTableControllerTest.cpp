/*
 * Tests the ExtendedDataTableController directly, without a table: its whole and single-row
 * sorting, sorts on a worker thread, how the selected row survives changes, key-based row updates,
 * column moves and the style defaults. sortedController adds the Quote comparator and a row key
 * built from the symbol. offThreadController adds a sort key builder and moves sorts of two or
 * more rows to a worker, so those tests pump events until isSortingOffThread is false.
 * FollowedRows replays the controller's change events onto its own copy of the rows, to show that
 * the events alone rebuild the same order.
 */
#include "presentation/widgets/datatable/DataTableFixture.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// The symbols in the controller's current row order.
QStringList symbolsOf(const ExtendedDataTableController& c) {
    QStringList out;
    for (const auto& row : c.rows()) out << row->as<Quote>().symbol;
    return out;
}

std::shared_ptr<ExtendedDataTableController> sortedController(const QString& column = "SYMBOL", bool ascending = true) {
    auto c = std::make_shared<ExtendedDataTableController>(column, ascending, compareQuotes);
    c->setColumns(quoteColumns());
    // Keying rows by symbol lets the selection follow a row across new row objects.
    c->setRowKeyBuilder([](const ExtDataRow& r) { return r.as<Quote>().symbol; });
    return c;
}

}  // namespace

TEST(ExtendedDataTableController, DescendingPassesTheRowsSwappedSoComparatorsCompareAscending) {
    std::vector<std::pair<QString, QString>> calls;
    // Starts as true, so the later check proves the comparator was called with false.
    bool flagSeen = true;
    ExtendedDataTableController c("SYMBOL", false, [&](bool ascending, const ExtDataColumn& column, const ExtDataRow& a,
                                                      const ExtDataRow& b) {
        flagSeen = ascending;
        calls.emplace_back(a.as<Quote>().symbol, b.as<Quote>().symbol);
        return compareQuotes(ascending, column, a, b);
    });
    c.setColumns(quoteColumns());
    c.setRows(quotes({"B", "C", "A"}));
    // compareQuotes ignores the flag and compares ascending, yet B C A comes out as C B A, so the
    // controller reverses the result for a descending sort.
    EXPECT_EQ(symbolsOf(c), QStringList({"C", "B", "A"}));
    EXPECT_FALSE(flagSeen) << "the flag tells the direction";

    // No column with the sort id: every pair is equal and the order stays.
    c.setSortColumnId("NOT_A_COLUMN");
    c.setRows(quotes({"B", "C", "A"}));
    EXPECT_EQ(symbolsOf(c), QStringList({"B", "C", "A"}));
}

TEST(ExtendedDataTableController, WholeSortsTakeEachRowsKeyOnceToSortAndKeepEqualRowsInTheirOrder) {
    // Sixty rows at three prices, their symbols in the order given, and one without a price.
    std::vector<ExtDataRowPtr> rows;
    // Since 7i mod 3 equals i mod 3, prices cycle 1, 2, 3, giving 20 rows at each price.
    // Zero-padded symbols make string order match the insertion order, which equalsKeepOrder
    // relies on.
    for (int i = 0; i < 60; ++i) rows.push_back(quote(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), {}, 1 + (i * 7) % 3));
    // Inserting at index 30 gives 61 rows.
    rows.insert(rows.begin() + 30, quote("NAN", {}, std::nan("")));
    int comparisons = 0, keysTaken = 0;
    auto c = std::make_shared<ExtendedDataTableController>(
        "PRICE", true, [&](bool ascending, const ExtDataColumn& column, const ExtDataRow& a, const ExtDataRow& b) {
            ++comparisons;
            return compareQuotes(ascending, column, a, b);
        });
    c->setColumns(quoteColumns());
    // PRICE rows get a numeric key from the price. Other columns get a text key from the symbol.
    c->setSortKeyBuilder([&](bool, const ExtDataColumn& column, const ExtDataRow& row) {
        ++keysTaken;
        const Quote& q = row.as<Quote>();
        return column.id == "PRICE" ? ExtSortKey{q.price, {}} : ExtSortKey{0, q.symbol};
    });
    auto shown = [&] {
        std::vector<std::pair<double, QString>> out;
        for (const auto& row : c->rows()) out.emplace_back(row->as<Quote>().price, row->as<Quote>().symbol);
        return out;
    };
    // In each run of one price the symbols stay in their order before the sort.
    auto equalsKeepOrder = [](const std::vector<std::pair<double, QString>>& rows) {
        for (std::size_t i = 1; i < rows.size(); ++i)
            if (rows[i - 1].first == rows[i].first && rows[i - 1].second > rows[i].second) return false;
        return true;
    };
    c->setRows(rows);
    EXPECT_EQ(keysTaken, 61) << "once each, to look at the order and to sort";
    EXPECT_EQ(comparisons, 0) << "a whole sort compares keys, not rows";
    auto ascending = shown();
    EXPECT_EQ(ascending.front().first, 1);
    // The NaN row sorts after every number when ascending, and first when descending, as checked
    // further down.
    EXPECT_EQ(ascending.back().second, "NAN") << "no number sorts after every number";
    ascending.pop_back();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end(), [](auto& a, auto& b) { return a.first < b.first; }));
    EXPECT_TRUE(equalsKeepOrder(ascending));

    c->setAscending(false);
    c->sort();
    auto descending = shown();
    EXPECT_EQ(descending.front().second, "NAN");
    descending.erase(descending.begin());
    EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end(), [](auto& a, auto& b) { return a.first > b.first; }));
    EXPECT_TRUE(equalsKeepOrder(descending));

    // Rows in order already are only looked at.
    auto symbols = [&] {
        std::vector<QString> out;
        for (const auto& row : shown()) out.push_back(row.second);
        return out;
    };
    const std::vector<QString> before = symbols();
    keysTaken = 0;
    // The rows are already in descending order, so every key is still taken once but nothing
    // moves.
    c->sort();
    EXPECT_EQ(keysTaken, 61);
    EXPECT_EQ(symbols(), before);
    // Single rows still find their place by the comparator, after their equals.
    EXPECT_EQ(c->sortedPosition(*quote("NEW", {}, 2)), 41u);
    EXPECT_GT(comparisons, 0);
}

// A controller that sorts PRICE by key on a worker thread from two rows on.
std::shared_ptr<ExtendedDataTableController> offThreadController(int* keysTaken = nullptr) {
    auto c = std::make_shared<ExtendedDataTableController>("PRICE", true, compareQuotes);
    c->setColumns(quoteColumns());
    c->setSortKeyBuilder([keysTaken](bool, const ExtDataColumn& column, const ExtDataRow& row) {
        if (keysTaken) ++*keysTaken;
        const Quote& q = row.as<Quote>();
        return column.id == "PRICE" ? ExtSortKey{q.price, {}} : ExtSortKey{0, q.symbol};
    });
    // Sorts of two or more rows go to the worker.
    c->setOffThreadSortRows(2);
    return c;
}

std::vector<ExtDataRowPtr> pricedQuotes(const std::vector<std::pair<QString, double>>& prices) {
    std::vector<ExtDataRowPtr> rows;
    for (const auto& [symbol, price] : prices) rows.push_back(quote(symbol, {}, price));
    return rows;
}

TEST(ExtendedDataTableController, OffThreadSortsKeepTheRowsUntilTheOrderComesBackThenApplyItOnce) {
    auto c = offThreadController();
    c->setRows(pricedQuotes({{"A", 1}, {"B", 3}, {"C", 2}, {"D", 3}}));  // sorted here: A C B D
    c->setSelectedRowIndex(1);                                            // C
    QSignalSpy changed(c.get(), &ExtendedDataTableController::changed);
    c->setAscending(false);
    // Until the worker's order returns, the rows stay as they were and no changed signal fires.
    c->sortOffThread();
    EXPECT_TRUE(c->isSortingOffThread());
    EXPECT_EQ(symbolsOf(*c), QStringList({"A", "C", "B", "D"})) << "nothing moves before the order is back";
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(pumpUntil([&] { return !c->isSortingOffThread(); }));
    // In descending order B and D, both at 3, keep their order. The selection follows C to index
    // 2, and changed fires once.
    EXPECT_EQ(symbolsOf(*c), QStringList({"B", "D", "C", "A"})) << "equal prices keep their order";
    EXPECT_EQ(c->selectedRow()->as<Quote>().symbol, "C");
    EXPECT_EQ(changed.count(), 1);

    // Here the rows are already in order, so the sort takes both keys at once and emits changed
    // without starting the worker.
    int keys = 0;  // rows in order already: looked at, announced, nothing sorted
    auto inOrder = offThreadController(&keys);
    inOrder->setRows(pricedQuotes({{"A", 1}, {"B", 2}}));
    keys = 0;
    QSignalSpy told(inOrder.get(), &ExtendedDataTableController::changed);
    inOrder->sortOffThread();
    EXPECT_FALSE(inOrder->isSortingOffThread());
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(told.count(), 1);

    auto few = offThreadController();  // below the threshold the sort is done at once
    // Two rows are below the threshold of 10, so the sort happens synchronously.
    few->setOffThreadSortRows(10);
    few->setRows(pricedQuotes({{"A", 1}, {"B", 2}}));
    few->setAscending(false);
    few->sortOffThread();
    EXPECT_FALSE(few->isSortingOffThread());
    EXPECT_EQ(symbolsOf(*few), QStringList({"B", "A"}));
}

TEST(ExtendedDataTableController, AnOffThreadOrderThatNoLongerFitsIsDroppedAndTheRowsEndSorted) {
    struct Case {
        const char* name;
        // SIZE_MAX takes every key in one turn. A value of 2 takes keys two rows per turn, so a
        // change can land between turns.
        std::size_t sliceRows;  // rows of key taking per turn
        std::function<void(ExtendedDataTableController&)> meanwhile;
        QStringList expected;
    };
    // From A5 B4 C3 D2 E1 (sorted by symbol) a sort by price starts; then, before it is back:
    const Case cases[] = {
        {"a row goes in", SIZE_MAX, [](auto& c) { c.insertRows(0, {quote("F", {}, 0)}); }, {"F", "E", "D", "C", "B", "A"}},
        {"a row goes out", SIZE_MAX, [](auto& c) { c.removeRows(0, 1); }, {"E", "D", "C", "B"}},
        {"a row is replaced", SIZE_MAX, [](auto& c) { c.replaceRow(0, quote("G", {}, 9)); }, {"E", "D", "C", "B", "G"}},
        {"the direction turns", SIZE_MAX, [](auto& c) { c.setAscending(false), c.sortOffThread(); },
         {"A", "B", "C", "D", "E"}},
        {"a sort at once by symbol", SIZE_MAX, [](auto& c) { c.setSortColumnId("SYMBOL"), c.sort(); },
         {"A", "B", "C", "D", "E"}},
        {"a row goes in between slices", 2, [](auto& c) { c.insertRows(5, {quote("F", {}, 0)}); },
         {"F", "E", "D", "C", "B", "A"}},
        {"a price taken already changes", 2,
         [](auto& c) {
             // Changes the stored quote in place, then reports the change and starts a new
             // off-thread sort, so A at -1 ends up first.
             const_cast<Quote&>(c.rows()[0]->template as<Quote>()).price = -1;  // A
             c.rowChanged(0);
             c.sortOffThread();
         },
         {"A", "E", "D", "C", "B"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = offThreadController();
        c->setKeySliceRows(k.sliceRows);
        // Sorting by symbol first makes the rows A B C D E. The switch to PRICE does not sort, so
        // only the off-thread sort reorders them.
        c->setSortColumnId("SYMBOL");
        c->setRows(pricedQuotes({{"E", 1}, {"A", 5}, {"D", 2}, {"B", 4}, {"C", 3}}));
        c->setSortColumnId("PRICE");
        c->sortOffThread();
        ASSERT_TRUE(c->isSortingOffThread());
        k.meanwhile(*c);
        ASSERT_TRUE(pumpUntil([&] { return !c->isSortingOffThread(); }));
        EXPECT_EQ(symbolsOf(*c), k.expected);
    }

    auto gone = offThreadController();  // the table goes away while the worker sorts
    gone->setRows(pricedQuotes({{"B", 2}, {"A", 1}}));
    gone->setAscending(false);
    gone->sortOffThread();
    // Destroys the controller while the worker is still sorting. Pumping the posted events
    // afterwards must still succeed.
    gone.reset();
    EXPECT_TRUE(pumpPostedEvents());
}

TEST(ExtendedDataTableController, SortKeepsTheSelectedRowAndNotifies) {
    auto c = sortedController();
    c->setRows(quotes({"B", "A", "C"}));  // sorted: A B C
    c->setSelectedRowIndex(2);             // C
    QSignalSpy changed(c.get(), &ExtendedDataTableController::changed);
    c->setAscending(false);
    c->sort();
    EXPECT_EQ(symbolsOf(*c), QStringList({"C", "B", "A"}));
    // The selection stays on C, which moves from index 2 to index 0 in the descending order.
    EXPECT_EQ(c->selectedRowIndex(), 0);
    EXPECT_EQ(changed.count(), 1);

    // An index past the last row becomes no selection (-1) on the next sort.
    c->setSelectedRowIndex(7);  // outside the rows: no selection
    c->sort();
    EXPECT_EQ(c->selectedRowIndex(), -1);

    // Built without a comparator, so sort leaves B A unsorted and emits nothing.
    ExtendedDataTableController unsorted("SYMBOL", true);
    unsorted.setRows(quotes({"B", "A"}));
    QSignalSpy quiet(&unsorted, &ExtendedDataTableController::changed);
    unsorted.sort();
    EXPECT_EQ(quiet.count(), 0) << "without a comparator sort does nothing";
    EXPECT_EQ(symbolsOf(unsorted), QStringList({"B", "A"}));
}

TEST(ExtendedDataTableController, ReplacedRowsKeepTheSelectionByKeyOrDropIt) {
    auto c = sortedController();
    c->setRows(quotes({"A", "B", "C"}));
    c->setSelectedRowIndex(1);  // B
    // With symbol keys the new B object takes over the selection. "0" sorts before letters, giving
    // 0 B Z.
    c->setRows(quotes({"Z", "B", "0"}));  // new objects; B moves to index 1 of 0 B Z
    EXPECT_EQ(symbolsOf(*c), QStringList({"0", "B", "Z"}));
    ASSERT_NE(c->selectedRow(), nullptr);
    EXPECT_EQ(c->selectedRow()->as<Quote>().symbol, "B");
    c->setRows(quotes({"0", "A"}));  // B is gone
    EXPECT_EQ(c->selectedRowIndex(), -1);
    c->setRows({});
    EXPECT_EQ(c->selectedRowIndex(), -1);
}

TEST(ExtendedDataTableController, InPlaceChangesKeepTheSelectionOnItsRow) {
    auto c = sortedController();
    c->setRows(quotes({"B", "D", "F"}));
    c->setSelectedRowIndex(1);  // D
    auto a = quote("A");
    // A sorts before B, so it is inserted at 0 and the selected D moves from index 1 to 2.
    c->insertRows(c->sortedPosition(*a), {a});
    EXPECT_EQ(symbolsOf(*c), QStringList({"A", "B", "D", "F"}));
    EXPECT_EQ(c->selectedRowIndex(), 2);
    auto e = quote("E");
    // Among A B D F, E's place is between D and F, at 3.
    EXPECT_EQ(c->sortedPosition(*e), 3u);
    // Removing A and B moves D to 0. Moving F to 0 then puts D at 1. Removing D clears the
    // selection.
    c->removeRows(0, 2);
    EXPECT_EQ(c->selectedRowIndex(), 0);
    c->moveRow(0, 1);
    EXPECT_EQ(symbolsOf(*c), QStringList({"F", "D"}));
    EXPECT_EQ(c->selectedRowIndex(), 1);
    c->removeRows(1, 1);
    EXPECT_EQ(c->selectedRowIndex(), -1);
}

// A row list copied through the change events, as the table follows it.
struct FollowedRows {
    // Starts from a copy of the current rows, then applies each change at its index according to
    // its kind.
    explicit FollowedRows(ExtendedDataTableController& c) : rows(c.rows().toList()) {
        subscription = c.listenToRows([this](const ObservableEvent<ExtDataRowPtr>& event) {
            for (const auto& change : event.changes) {
                ++changes;
                if (change.kind == ListChangeKind::reset) ++resets;
                const auto at = rows.begin() + static_cast<std::ptrdiff_t>(change.index);
                switch (change.kind) {
                    case ListChangeKind::inserted: rows.insert(at, change.items.begin(), change.items.end()); break;
                    case ListChangeKind::removed: rows.erase(at, at + static_cast<std::ptrdiff_t>(change.count())); break;
                    case ListChangeKind::updated: std::copy(change.items.begin(), change.items.end(), at); break;
                    case ListChangeKind::reset: rows = change.items; break;
                }
            }
        });
    }
    std::vector<ExtDataRowPtr> rows;
    int changes = 0;
    int resets = 0;
    // Kept as a member so listening lasts as long as this object.
    StreamSubscription subscription;
};

TEST(ExtendedDataTableController, RowsAppliedByKeyChangeInPlaceAndStaySorted) {
    // Sorted by price, descending.
    auto c = sortedController("PRICE", false);
    // Rows with the same key count as unchanged only when both price and name match.
    auto sameQuote = [](const ExtDataRow& a, const ExtDataRow& b) {
        return a.as<Quote>().price == b.as<Quote>().price && a.as<Quote>().name == b.as<Quote>().name;
    };
    // The first rows come whole, sorted.
    c->applyRowsByKey({quote("A", {}, 1), quote("B", {}, 2), quote("C", {}, 3), quote("D", {}, 4), quote("E", {}, 5)},
                      sameQuote);
    EXPECT_EQ(symbolsOf(*c), QStringList({"E", "D", "C", "B", "A"}));
    c->setSelectedRowIndex(3);  // B
    const ExtDataRowPtr untouched = c->rows()[2];  // C
    // Lets the first apply's events pass before following starts, so FollowedRows begins from the
    // rows as they stand.
    test::settle();
    FollowedRows followed(*c);

    // E leaves, F arrives, B and D cross over each other, A's name changes, C stays the same.
    c->applyRowsByKey({quote("A", "renamed", 1), quote("B", {}, 4.5), quote("C", {}, 3), quote("D", {}, 1.5),
                       quote("F", {}, 2.5)},
                      sameQuote);
    // The new prices descending are B 4.5, C 3, F 2.5, D 1.5, A 1. E leaves because its key is
    // absent.
    EXPECT_EQ(symbolsOf(*c), QStringList({"B", "C", "F", "D", "A"}));
    EXPECT_EQ(c->rows()[1], untouched) << "an unchanged row keeps its object";
    ASSERT_TRUE(c->selectedRow());
    EXPECT_EQ(c->selectedRow()->as<Quote>().symbol, "B");
    EXPECT_EQ(c->rows()[4]->as<Quote>().name, "renamed");
    test::settle();
    // The update arrives as inserts, removes and updates, never as a reset.
    EXPECT_EQ(followed.resets, 0);
    EXPECT_EQ(followed.rows, c->rows().toList()) << "the changes rebuild the list in order";

    // The selected key leaves: nothing is selected.
    c->applyRowsByKey({quote("C", {}, 3), quote("F", {}, 2.5), quote("D", {}, 1.5), quote("A", "renamed", 1)}, sameQuote);
    EXPECT_EQ(c->selectedRowIndex(), -1);
    test::settle();
    EXPECT_EQ(followed.rows, c->rows().toList());
}

TEST(ExtendedDataTableController, DidUpdateWidgetTakesTheOldStateAndSortsQuietly) {
    auto old = sortedController("PRICE", false);
    old->setSelectedRowIndex(1);
    auto fresh = sortedController("SYMBOL", true);
    fresh->setRows(quotes({"A", "B", "C"}));  // prices 1 2 3
    QSignalSpy changed(fresh.get(), &ExtendedDataTableController::changed);
    // fresh takes the sort column and direction from old and re-sorts its rows by price descending
    // without emitting changed.
    fresh->didUpdateWidget(*old);
    EXPECT_EQ(fresh->sortColumnId(), "PRICE");
    EXPECT_FALSE(fresh->ascending());
    EXPECT_EQ(symbolsOf(*fresh), QStringList({"C", "B", "A"}));
    EXPECT_EQ(fresh->selectedRowIndex(), 1) << "B stays selected through the sort";
    EXPECT_EQ(changed.count(), 0);
}

TEST(ExtendedDataTableController, MovingAColumnTakesTheTargetsPlace) {
    auto idsAfter = [](int dragged, int target) {
        ExtendedDataTableController c;
        c.setColumns({ExtDataColumn::make("A", "A", 50), ExtDataColumn::make("B", "B", 50), ExtDataColumn::make("C", "C", 50)});
        const auto columns = c.columns();
        // The dragged column takes the target's index and the others shift, so 0 dropped on 2
        // gives B C A, and 2 dropped on 0 gives C A B.
        const bool moved = c.moveColumn(columns[static_cast<std::size_t>(dragged)].get(),
                                        columns[static_cast<std::size_t>(target)].get());
        QStringList ids;
        for (const auto& col : c.columns()) ids << col->id;
        return std::make_pair(moved, ids);
    };
    EXPECT_EQ(idsAfter(0, 2).second, QStringList({"B", "C", "A"}));
    EXPECT_EQ(idsAfter(2, 0).second, QStringList({"C", "A", "B"}));
    EXPECT_EQ(idsAfter(1, 0).second, QStringList({"B", "A", "C"}));
    EXPECT_FALSE(idsAfter(1, 1).first) << "a drop on itself changes nothing";

    ExtendedDataTableController c;
    c.setColumns({ExtDataColumn::make("A", "A", 50)});
    const auto foreign = ExtDataColumn::make("X", "X", 50);
    // false is returned both for a drop on itself and for a column that is not in this controller.
    EXPECT_FALSE(c.moveColumn(foreign.get(), c.columns()[0].get())) << "a column of another table is ignored";
}

TEST(ExtDataTableStyle, DefaultsAndCopyWith) {
    const ExtDataTableStyle style;
    EXPECT_EQ(style.padding, QMarginsF(2, 2, 2, 2));
    EXPECT_EQ(style.rowPadding, QMarginsF(5, 1, 12, 1));
    EXPECT_FALSE(style.backColor.has_value());
    // copyWith changes only the fields it is given and keeps every other field from the source.
    const auto copy = style.copyWith({.padding = QMarginsF(4, 4, 4, 4)});
    EXPECT_EQ(copy.padding, QMarginsF(4, 4, 4, 4));
    EXPECT_EQ(copy.rowPadding, style.rowPadding);
}
