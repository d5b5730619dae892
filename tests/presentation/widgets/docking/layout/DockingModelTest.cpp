/*
 * Tests the docking model without widgets: how pane settings clamp and validate their values, what
 * the area constructors refuse, and how the controller numbers, finds and builds trees. It also
 * covers the controller's maximise, restore and selection notifications. Errors are caught with
 * raised, which gives the kind and message of what was thrown; the message is empty when nothing
 * was thrown, which is how the cases that should not fail are checked.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "DockingTestSupport.h"

namespace zt {
namespace {

using namespace docking_test;

TEST(DockingModel, PaneSettingsHoldTheirRules) {
    struct Case {
        const char* name;
        PaneValues given;
        PaneValues held;
        const char* error = "";
    };
    const double nan = std::nan("");
    // Clamping works on lengths only: a size of 1000 with a max of 800 holds 800, while a flex
    // below the minimum is kept. Flex is rounded to six places, so 0.1234567 holds 0.123457. A
    // size below a fractional minimum takes the minimum exactly, so that it reads back. Anything
    // past maxPaneLength is cut to it, and zero stays zero.
    const Case cases[] = {
        {"neither flex nor size: flex 1.0", {}, {.flex = 1.0}},
        // A weight is no length: the limits hold the size and leave the weight as given.
        {"a minimum leaves the default flex", {.min = 100}, {.flex = 1.0, .min = 100}},
        {"a weight below the minimum is kept", {.flex = 2.5, .min = 100, .max = 200}, {.flex = 2.5, .min = 100, .max = 200}},
        {"flex rounded to six decimals", {.flex = 0.1234567}, {.flex = 0.123457}},
        {"size held below the maximum", {.size = 1000, .max = 800}, {.size = 800.0, .max = 800}},
        {"size held at a minimum of more decimals: the minimum itself", {.size = 50, .min = 100.99999999999999},
         {.size = 100.99999999999999, .min = 100.99999999999999}},
        {"given at that minimum: kept, so that it reads back", {.size = 100.99999999999999, .min = 100.99999999999999},
         {.size = 100.99999999999999, .min = 100.99999999999999}},
        {"lengths and weights beyond the largest widget", {.size = 1e308, .min = 1e300, .max = DBL_MAX},
         {.size = maxPaneLength, .min = maxPaneLength, .max = maxPaneLength}},
        {"a weight beyond it", {.flex = 1e308}, {.flex = maxPaneLength}},
        {"zero is a value", {.size = 0, .min = 0, .max = 0}, {.size = 0.0, .min = 0, .max = 0}},
        {"flex and size", {.flex = 1, .size = 2}, {}, "A pane cannot have both flex and size."},
        {"negative", {.flex = -1}, {}, "Pane values must be finite and not negative."},
        {"infinite", {.size = INFINITY}, {}, "Pane values must be finite and not negative."},
        {"not a number", {.min = nan}, {}, "Pane values must be finite and not negative."},
        {"max below min", {.min = 5, .max = 4}, {}, "A pane's max cannot be below its min."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectations run inside the lambda, so they are checked only when the constructor
        // does not throw.
        const Raised r = raised([&] {
            PaneSettings pane(c.given);
            EXPECT_EQ(pane.flex(), c.held.flex);
            EXPECT_EQ(pane.size(), c.held.size);
            EXPECT_EQ(pane.min(), c.held.min);
            EXPECT_EQ(pane.max(), c.held.max);
        });
        EXPECT_EQ(r.message, QString::fromUtf8(c.error));
        // The error kind is checked only for the cases that should fail.
        if (*c.error) {
            EXPECT_EQ(r.kind, QStringLiteral("argument"));
        }
    }
    // With only limits given, the pane starts with the default flex. setSize replaces that flex
    // with a size clamped to the max, so 25.5 becomes 20 and flex becomes empty.
    PaneSettings dragged({.min = 10, .max = 20});
    dragged.setSize(25.5);
    EXPECT_EQ(dragged.size(), 20.0);
    EXPECT_EQ(dragged.flex(), std::nullopt);
}

TEST(DockingModel, AreasRefuseWhatATreeCannotHold) {
    auto a = item(QStringLiteral("a"));
    auto b = item(QStringLiteral("b"));
    auto c = item(QStringLiteral("c"));
    // A row given a row takes its children in its place.
    EXPECT_EQ(shape(DockingRow::create({DockingRow::create({a, b}), c})), QStringLiteral("R(a,b,c)"));
    EXPECT_EQ(shape(DockingColumn::create({DockingRow::create({a, b}), c})), QStringLiteral("C(R(a,b),c)"));

    DockingController controller;
    auto disposed = item(QStringLiteral("gone"));
    // Building from null disposes the tree built before it, which gives the disposed item the
    // cases below need.
    controller.buildFromRoot(disposed);
    controller.buildFromRoot(nullptr);
    ASSERT_TRUE(disposed->disposed());

    struct Case {
        const char* name;
        std::function<void()> make;
        QString kind;
        QString message;
    };
    // Each case gives the kind and message it must raise. Duplicate ids raise a state error, while
    // the rest raise argument errors.
    const Case cases[] = {
        {"column of one item", [&] { DockingColumn::create({a}); }, "argument", "Insufficient number of children"},
        {"row of one row of one... merged to one", [&] { DockingRow::create({c}); }, "argument", "Insufficient number of children"},
        {"empty tabs", [&] { DockingTabs::create({}); }, "argument", "DockingTabs cannot be empty"},
        {"disposed child of a row", [&] { DockingRow::create({a, disposed}); }, "argument", "DockingParentArea cannot have disposed child"},
        {"disposed tab", [&] { DockingTabs::create({disposed}); }, "argument", "DockingParentArea cannot have disposed child"},
        {"negative selected index", [&] { DockingTabs::create({a}, {.selectedIndex = -1}); }, "argument",
         "selectedIndex cannot be negative"},
        {"equal ids in a row", [&] { DockingRow::create({a, item(QStringLiteral("a"))}); }, "state",
         "The panes of a row or column must have distinct ids: a"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Raised r = raised(k.make);
        EXPECT_EQ(r.kind, k.kind);
        EXPECT_EQ(r.message, k.message);
    }
    // An automatic id never equals a text, even its own text form.
    auto automatic = DockingItem::create(nullptr);
    EXPECT_TRUE(automatic->id().isAutomatic());
    // An automatic id is not equal to an id made from its own text.
    EXPECT_NE(automatic->id(), DockingId(automatic->id().toString()));
    // The number is checked to stay below 2 to the power 62.
    EXPECT_LT(automatic->id().number(), quint64(1) << 62);
}

TEST(DockingModel, TheControllerNumbersFindsAndBuilds) {
    DockingController controller;
    EXPECT_TRUE(controller.layoutAreas().empty());
    // An empty controller has no areas and still stringifies to a header.
    EXPECT_EQ(controller.stringify(LayoutParserMixin()), QStringLiteral("V1:0:"));

    auto single = item(QStringLiteral("single"));
    controller.buildFromRoot(single);
    // The root is numbered 1 and has no parent, and it carries the controller's layout id.
    EXPECT_EQ(single->index(), 1);
    EXPECT_EQ(single->parent(), nullptr);
    EXPECT_EQ(single->layoutId(), controller.layoutId());
    EXPECT_EQ(controller.findDockingTabsWithItem(QStringLiteral("single")), nullptr);

    auto tabs = DockingTabs::create({item(QStringLiteral("b")), item(QStringLiteral("c"))}, {.id = QStringLiteral("t")});
    auto column = DockingColumn::create({item(QStringLiteral("d")), item(QStringLiteral("e"))});
    auto root = DockingRow::create({item(QStringLiteral("a")), tabs, column});
    controller.buildFromRoot(root);
    // Building a new tree disposes the previous root.
    EXPECT_TRUE(single->disposed());
    QStringList order;
    // Indexes follow a depth-first order, each parent before its children, starting at 1.
    for (const auto& area : controller.layoutAreas()) order << QStringLiteral("%1:%2").arg(area->index()).arg(shape(area).left(1));
    EXPECT_EQ(order.join(u' '), QStringLiteral("1:R 2:a 3:T 4:b 5:c 6:C 7:d 8:e"));
    EXPECT_EQ(tabs->item(1)->parent(), tabs);
    EXPECT_EQ(column->parent(), root);

    EXPECT_EQ(controller.findDockingItem(QStringLiteral("c")), tabs->item(1));
    // Only items are found by id, so the id of a tabs area finds nothing.
    EXPECT_EQ(controller.findDockingItem(QStringLiteral("t")), nullptr);  // not an item
    EXPECT_EQ(controller.findDockingTabsWithItem(QStringLiteral("c")), tabs);
    EXPECT_EQ(controller.findDockingTabsWithItem(QStringLiteral("d")), nullptr);
    EXPECT_EQ(tabs->indexOfItem(QStringLiteral("c")), 1);
    EXPECT_EQ(tabs->indexOfItem(QStringLiteral("x")), std::nullopt);
    // The first column in index order is the only column in the tree.
    EXPECT_EQ(controller.firstWhereOrNull([](const DockingArea& a) { return a.kind() == DockingAreaKind::column; }), column);

    // A tree with two maximised areas is refused before anything changes.
    auto first = item(QStringLiteral("m1"), {.maximized = true});
    const Raised r = raised([&] {
        // Two maximised items in one tree raise an error before the tree is installed, so the old
        // root stays and is not disposed.
        controller.buildFromRoot(DockingRow::create({first, item(QStringLiteral("m2"), {.maximized = true})}));
    });
    EXPECT_EQ(r.kind, QStringLiteral("argument"));
    EXPECT_EQ(r.message, QStringLiteral("Multiple maximized areas."));
    EXPECT_EQ(controller.root(), root);
    EXPECT_FALSE(tabs->disposed());

    // first is used again, which shows that the refused build did not consume it.
    controller.buildFromRoot(DockingRow::create({first, item(QStringLiteral("m2"))}));
    EXPECT_EQ(controller.maximizedArea()->area().id(), DockingId(QStringLiteral("m1")));
    controller.buildFromRoot(DockingRow::create({item(QStringLiteral("x")), item(QStringLiteral("y"))}));
    // A tree with no maximised area clears the maximised area recorded before.
    EXPECT_EQ(controller.maximizedArea(), nullptr);
}

TEST(DockingModel, MaximiseRestoreAndSelectionNotify) {
    DockingController controller;
    int notified = 0;
    QStringList order;
    // addListener returns a number that removeListener later takes.
    const int counter = controller.addListener([&] { ++notified; });
    controller.addListener([&] { order << QStringLiteral("second"); });
    auto a = item(QStringLiteral("a"));
    auto tabs = DockingTabs::create({item(QStringLiteral("b")), item(QStringLiteral("c"))});
    controller.buildFromRoot(DockingRow::create({a, tabs}));
    EXPECT_EQ(notified, 0);  // building never notifies

    // The second maximise of the same item does not notify.
    controller.maximizeDockingItem(a);
    controller.maximizeDockingItem(a);  // already maximised: nothing
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(controller.maximizedArea()->area().id(), a->id());
    // Maximising the tabs moves the flag from a to the tabs and notifies.
    controller.maximizeDockingTabs(tabs);
    EXPECT_FALSE(a->maximized());
    EXPECT_TRUE(tabs->maximized());
    EXPECT_EQ(notified, 2);
    controller.restore();
    controller.restore();  // always notifies
    EXPECT_FALSE(tabs->maximized());
    EXPECT_EQ(controller.maximizedArea(), nullptr);
    // notified is 4: one for the item, one for the tabs and two for the restores.
    EXPECT_EQ(notified, 4);
    // An index past the tabs' two items is stored as given, and the selection notifies.
    controller.selectDockingTabs(tabs, 7);
    EXPECT_EQ(tabs->selectedIndex(), 7);
    EXPECT_EQ(notified, 5);
    controller.removeListener(counter);
    controller.restore();
    // A removed listener is not called again.
    EXPECT_EQ(notified, 5);
    // The second listener saw all six notifications, including the one after the first listener
    // was removed.
    EXPECT_EQ(order.size(), 6);

    DockingController other;
    auto foreign = item(QStringLiteral("f"));
    auto foreignTabs = DockingTabs::create({item(QStringLiteral("g"))});
    other.buildFromRoot(DockingRow::create({foreign, foreignTabs}));
    // Any area from another controller's tree is refused, and so is an item that was never built
    // into a tree.
    EXPECT_EQ(raised([&] { controller.maximizeDockingItem(foreign); }).message, QStringLiteral("DockingItem does not belong to this layout."));
    EXPECT_EQ(raised([&] { controller.maximizeDockingTabs(foreignTabs); }).message, QStringLiteral("DockingTabs does not belong to this layout."));
    EXPECT_EQ(raised([&] { controller.selectDockingTabs(foreignTabs, 0); }).message, QStringLiteral("DockingTabs does not belong to this layout."));
    EXPECT_EQ(raised([&] { controller.selectDockingTabs(tabs, -1); }).message, QStringLiteral("selectedIndex cannot be negative"));
    EXPECT_EQ(raised([&] { controller.maximizeDockingItem(item(QStringLiteral("loose"))); }).kind, QStringLiteral("argument"));
}

}  // namespace
}  // namespace zt
