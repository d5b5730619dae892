/*
 * Tests TabbedViewController directly, without widgets. It covers reordering by slot, inserting
 * and removing with the selection kept by index, silent rebuilds, and the error types thrown for
 * bad indexes. The helpers build one tab per character of a string. They read the controller back
 * as a string of tab texts, as the selected text, and as a check that every tab's index field
 * matches its position. A QSignalSpy on changed counts notifications, so each case also states
 * whether an operation must notify once or stay silent.
 */
#include "presentation/widgets/tabbed_view/TabbedViewController.h"
#include "presentation/widgets/tabbed_view/TabbedViewErrors.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zt;

namespace {

// One tab per character, so "ABCD" gives four tabs, A to D.
std::vector<TabDataPtr> tabsNamed(const QString& names) {
    std::vector<TabDataPtr> tabs;
    for (QChar c : names) tabs.push_back(TabData::make({.text = QString(c)}));
    return tabs;
}

QString tabOrder(const TabbedViewController& c) {
    QString s;
    for (const TabDataPtr& t : c.tabs()) s += t->text;
    return s;
}

QString selectedTabText(const TabbedViewController& c) {
    // "-" stands for no selection.
    return c.selectedIndex() ? c.tabs()[size_t(*c.selectedIndex())]->text : QString("-");
}

// After any change, each tab's own index field must equal its position in tabs().
bool tabsNumbered(const TabbedViewController& c) {
    for (int i = 0; i < c.length(); ++i)
        if (c.tabs()[size_t(i)]->index != i) return false;
    return true;
}

}  // namespace

TEST(TabbedViewController, ReorderMovesToTheSlotAndTheSelectionFollowsItsTab) {
    // The value to is a slot between tabs, not a tab. Moving A (0) to slot 0 or 1 leaves ABCD and
    // stays silent; slot 2 gives BACD and slot 4 the end. Out-of-range slots clamp: -5 moves C to
    // the front (CABD) and 9 moves B to the end (ACDB).
    struct Case {
        int from, to;
        QString expected;
        bool notifies;
    } cases[] = {
        {0, 1, "ABCD", false}, {0, 0, "ABCD", false}, {0, 2, "BACD", true}, {0, 4, "BCDA", true},
        {3, 0, "DABC", true},  {2, -5, "CABD", true}, {1, 9, "ACDB", true},
    };
    for (const Case& c : cases) {
        // Every starting selection is tried, and afterwards the selection must still name the same
        // tab.
        for (QChar selected : QString("ABCD")) {
            SCOPED_TRACE(QString("(%1, %2) selected %3").arg(c.from).arg(c.to).arg(selected).toStdString());
            TabbedViewController controller(tabsNamed("ABCD"));
            controller.setSelectedIndex(int(selected.unicode() - 'A'));
            QSignalSpy spy(&controller, &TabbedViewController::changed);
            controller.reorderTab(c.from, c.to);
            EXPECT_EQ(tabOrder(controller), c.expected);
            EXPECT_EQ(selectedTabText(controller), QString(selected));
            // changed fires once, and only when the order really changes.
            EXPECT_EQ(spy.count(), c.notifies ? 1 : 0);
            EXPECT_TRUE(tabsNumbered(controller));
        }
    }
}

TEST(TabbedViewController, InsertAndRemoveKeepTheIndexNotTheTab) {
    TabbedViewController empty;
    // A fresh controller with no tabs has no selection, and the first inserted tab becomes
    // selected.
    EXPECT_FALSE(empty.selectedIndex());
    QSignalSpy emptySpy(&empty, &TabbedViewController::changed);
    auto first = TabData::make({.text = "A"});
    empty.insertTab(0, first);
    EXPECT_EQ(empty.selectedIndex(), 0);
    EXPECT_EQ(empty.removeTab(0), first);
    // removeTab returns the tab it took out and marks it with index -1.
    EXPECT_EQ(first->index, -1);
    EXPECT_FALSE(empty.selectedIndex());
    // One notification for the insert and one for the remove.
    EXPECT_EQ(emptySpy.count(), 2);

    // The selection keeps its number, not its tab. With C selected at 2, removing A leaves 2 past
    // the end of BC, so it falls back to 0. With B selected at 1, removing A leaves index 1, which
    // now names C.
    struct Case {
        const char* name;
        QChar selected;
        int removeAt;      // -1: insert "X" at 0 instead
        QString order;
        QString selectedAfter;
    } cases[] = {
        {"selected C, remove A: past the end, back to 0", 'C', 0, "BC", "B"},
        {"selected B, remove A: the index stays, now C", 'B', 0, "BC", "C"},
        {"remove the selected tab: 0", 'B', 1, "AC", "A"},
        {"remove after the selected one", 'A', 2, "AB", "A"},
        {"insert before the selection: the index stays", 'B', -1, "XABC", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabbedViewController controller(tabsNamed("ABC"));
        controller.setSelectedIndex(int(c.selected.unicode() - 'A'));
        QSignalSpy spy(&controller, &TabbedViewController::changed);
        if (c.removeAt < 0)
            controller.insertTab(0, TabData::make({.text = "X"}));
        else
            controller.removeTab(c.removeAt);
        EXPECT_EQ(tabOrder(controller), c.order);
        EXPECT_EQ(selectedTabText(controller), c.selectedAfter);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(tabsNumbered(controller));
    }
}

TEST(TabbedViewController, RebuildIsSilentAndTabsChangesAndReselectionNotify) {
    TabbedViewController controller(tabsNamed("AB"));
    QSignalSpy spy(&controller, &TabbedViewController::changed);
    auto old = controller.tabs()[0];
    // rebuild swaps in new tabs and a selection without emitting changed.
    controller.rebuild(tabsNamed("XYZ"), 2);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(tabOrder(controller), "XYZ");
    EXPECT_EQ(controller.selectedIndex(), 2);
    old->notify();  // no longer listened to
    EXPECT_EQ(spy.count(), 0);
    // A notify() from a current tab is forwarded as one changed signal.
    controller.tabs()[1]->notify();
    EXPECT_EQ(spy.count(), 1);
    controller.setSelectedIndex(2);  // the same index notifies again
    EXPECT_EQ(spy.count(), 2);

    // 5 is out of range for one tab, yet rebuild throws nothing and ends on 0.
    controller.rebuild(tabsNamed("Q"), 5);
    EXPECT_EQ(controller.selectedIndex(), 0);  // a single tab is always selected
    controller.rebuild({}, -1);
    EXPECT_EQ(controller.selectedIndex(), -1);  // kept as given
    // Neither rebuild emitted changed.
    EXPECT_EQ(spy.count(), 2);
}

TEST(TabbedViewController, ErrorsCarryTheirTextsAndChangeNothing) {
    TabbedViewController controller(tabsNamed("ABC"));
    controller.setSelectedIndex(1);
    QSignalSpy spy(&controller, &TabbedViewController::changed);
    // -1 and the length 3 are the first indexes out of range on each side.
    for (int bad : {-1, 3}) {
        try {
            controller.setSelectedIndex(bad);
            ADD_FAILURE() << "selectedIndex " << bad;
        } catch (const TabIndexError& e) {
            // TabIndexError carries the argument name, the message, the length and the bad index.
            EXPECT_EQ(e.name(), "tabIndex");
            EXPECT_EQ(e.message(), "Index out of range");
            EXPECT_EQ(e.length(), 3);
            EXPECT_EQ(e.index(), bad);
        }
        EXPECT_THROW(controller.removeTab(bad), TabIndexError);
    }
    // insertTab accepts 0 through the length 3, so 4 and -1 throw RangeError.
    EXPECT_THROW(controller.insertTab(4, TabData::make()), RangeError);
    EXPECT_THROW(controller.insertTab(-1, TabData::make()), RangeError);
    try {
        // Index 3 is past the last tab, so the error names oldIndex.
        controller.reorderTab(3, 0);
        ADD_FAILURE() << "reorder from 3";
    } catch (const TabbedViewArgumentError& e) {
        EXPECT_STREQ(e.what(), "Index out of range.");
        EXPECT_EQ(e.name(), "oldIndex");
    }
    TabbedViewController none;
    try {
        // With no tabs, the state error is thrown rather than an index error, even though 0 is
        // also out of range.
        none.reorderTab(0, 1);
        ADD_FAILURE() << "reorder without tabs";
    } catch (const TabbedViewStateError& e) {
        EXPECT_STREQ(e.what(), "There are no tabs.");
    }
    // None of the failed calls changed the order, the selection or the signal count.
    EXPECT_EQ(tabOrder(controller), "ABC");
    EXPECT_EQ(controller.selectedIndex(), 1);
    EXPECT_EQ(spy.count(), 0);
}
