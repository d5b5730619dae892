/*
 * Tests ListTableModel, which shows row items through column descriptors that each give a header
 * and a value for each role. The model can follow an ObservableList. The list's changes reach the
 * model through posted events, so each test flushes the event queue before checking. They must
 * arrive as row inserts, removals and data changes, never as a reset, except for a sort. Each
 * follower takes the list's content when it starts following and then receives only the changes
 * made after that.
 */
#include "presentation/widgets/datatable/DataTableFixture.h"
#include "presentation/widgets/datatable/ListTableModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zt;
using zt::test::TesterFailures;

namespace {

// Changes from a followed list reach the model as posted events; several passes let events posted
// during one pass be delivered by the next.
void flushEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
}

struct ListQuote {
    QString symbol;
    double price;
};


std::vector<TableColumn<ListQuote>> listQuoteColumns() {
    return {{"SYMBOL", "Symbol", [](const ListQuote& q, int role) { return role == Qt::DisplayRole ? QVariant(q.symbol) : QVariant(); }},
            {"PRICE", "Price", [](const ListQuote& q, int role) {
                 if (role == Qt::DisplayRole) return QVariant(QString::number(q.price, 'f', 2));
                 if (role == Qt::UserRole) return QVariant(q.price);
                 return QVariant();
             }}};
}

// Reads the display text of column 0 for every row, giving the model's symbols in row order.
QStringList symbols(const ListTableModel<ListQuote>& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, 0)).toString();
    return out;
}

}  // namespace

TEST(ListTableModel, ColumnDescriptorsGiveHeaderAndCellValues) {
    TesterFailures failures;
    ListTableModel<ListQuote> model(listQuoteColumns());
    // The tester checks the model's invariants on every change and reports in Warning mode; the
    // test ends by requiring failures to hold no messages.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setItems({{"BTCUSDT", 64000.5}, {"ETHUSDT", 3100}});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Price");
    // Only sections 0 and 1 exist, so section 2 has no header; likewise row 5 below lies past the
    // two rows and yields an invalid value.
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "64000.50");
    EXPECT_EQ(model.data(model.index(1, 1), Qt::UserRole).toDouble(), 3100);
    EXPECT_FALSE(model.data(model.index(5, 0)).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0) << "a table has no children";
    EXPECT_TRUE(failures.messages.isEmpty()) << failures.messages.join('\n').toStdString();
}

// Inserts, removals and updates of a followed list arrive as row signals with their positions,
// never as a reset, so views keep their scroll position and selection.
TEST(ListTableModel, FollowsAnObservableListInPlaceUnderTheModelTester) {
    TesterFailures failures;
    ObservableList<ListQuote> list;
    list.add({"A", 1});
    list.add({"B", 2});
    ListTableModel<ListQuote> model(listQuoteColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.follow(list);
    EXPECT_EQ(symbols(model), QStringList({"A", "B"}));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Trace from A B: insert at 1 gives A X B (row 1 inserted), add gives A X B C (row 3). Under
    // the lock, removeAt(0) gives X B C (row 0 removed), setAt(0) gives Y B C (row 0 changed), and
    // insertAll(0) gives P Q Y B C (rows 0 to 1 inserted).
    list.insert(1, {"X", 9});
    list.add({"C", 3});
    {
        // The lock groups these three changes, yet each still reaches the model as its own row
        // signal, as the counts below require.
        ObservableList<ListQuote>::NotificationsLock lock(list);
        list.removeAt(0);
        list.setAt(0, {"Y", 10});
        list.insertAll(0, {{"P", 0}, {"Q", 0}});
    }
    EXPECT_EQ(symbols(model), QStringList({"A", "B"})) << "changes arrive from the event loop";
    flushEvents();
    EXPECT_EQ(symbols(model), QStringList({"P", "Q", "Y", "B", "C"}));
    // For rowsInserted and rowsRemoved, argument 1 is the first row and argument 2 the last;
    // dataChanged carries the top-left and bottom-right indexes.
    ASSERT_EQ(inserted.count(), 3);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[1][1].toInt(), 3);
    EXPECT_EQ(inserted[2][1].toInt(), 0);
    EXPECT_EQ(inserted[2][2].toInt(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), 1) << "every column of the row";
    EXPECT_EQ(reset.count(), 0);

    // Removing B and Q leaves P Y C; the descending sort then gives Y P C and is delivered as the
    // only reset.
    list.removeWhere([](const ListQuote& q) { return q.symbol == "B" || q.symbol == "Q"; });
    list.sort([](const ListQuote& a, const ListQuote& b) { return a.symbol > b.symbol; });
    flushEvents();
    EXPECT_EQ(symbols(model), QStringList({"Y", "P", "C"}));
    EXPECT_EQ(reset.count(), 1) << "a sort is a reset";
    EXPECT_TRUE(failures.messages.isEmpty()) << failures.messages.join('\n').toStdString();
}

TEST(ListTableModel, EachFollowerStartsFromTheContentItTookAndStopsWhenAsked) {
    ObservableList<ListQuote> list;
    list.add({"A", 1});
    ListTableModel<ListQuote> early(listQuoteColumns());
    early.follow(list);
    list.add({"B", 2});  // queued towards `early`
    ListTableModel<ListQuote> late(listQuoteColumns());
    late.follow(list);  // takes A and B now
    // The removal is queued for both followers, so each ends with B alone.
    list.removeAt(0);
    flushEvents();
    EXPECT_EQ(symbols(early), QStringList({"B"}));
    EXPECT_EQ(symbols(late), QStringList({"B"})) << "B is not inserted twice";

    // After stopFollowing, later changes reach only early.
    late.stopFollowing();
    list.add({"C", 3});
    flushEvents();
    EXPECT_EQ(symbols(late), QStringList({"B"}));
    EXPECT_EQ(symbols(early), QStringList({"B", "C"}));
}
