/*
 * Checks how the controller changes its tree: moving, adding and removing items. The Tree helper
 * builds a controller from layout text, one change is applied, and the result is compared as the
 * short form from shape() and, where it matters, as the whole written text. A table-driven test
 * walks the drop and removal rules. Another checks that items keep their identity while replaced
 * parents are disposed. A third checks that every refused call raises an argument error and, when
 * no listener fired, leaves the tree as it was. The last shows that a change which would nest the
 * tree past 64 levels is refused.
 */
#include <gtest/gtest.h>

#include "DockingTestSupport.h"

namespace zt {
namespace {

using namespace docking_test;

// A controller over a tree read from layout text; new parents get the automatic ids 1, 2, 3 ...
struct Tree {
    // countingIds makes parents created by later changes take automatic ids 1, 2, 3 in creation
    // order, which the expected texts rely on, as in "area id: 1". The text is read at
    // construction, so a malformed setup throws here.
    explicit Tree(const QString& text) : controller(countingIds()) {
        AreaBuilderMixin builder;
        controller.buildFromLayout(builder, text, LayoutParserMixin());
    }
    // Looks up an item by id. When none is found it records a non-fatal failure naming the id and
    // still returns the null pointer.
    DockingItemPtr operator[](const char* id) const {
        auto found = controller.findDockingItem(QString::fromUtf8(id));
        EXPECT_TRUE(found) << id;
        return found;
    }
    // The cast does not check the kind, so the id passed must belong to a tabs area. When nothing
    // matches, the null result stays null.
    DockingTabsPtr tabs(const char* id) const {
        return std::static_pointer_cast<DockingTabs>(
            controller.firstWhereOrNull([&](const DockingArea& a) { return a.id() == DockingId(QString::fromUtf8(id)); }));
    }
    // Writes the current tree with the default parser settings. It is used both to compare whole
    // texts and to check that a refused change altered nothing.
    QString text() const { return controller.stringify(LayoutParserMixin()); }
    DockingController controller;
};

// Row r of weight 2.0, minimum 10 and maximum 900 holding A by weight and B by a fixed size of 200
// with minimum 50. Fields after the id length and id are weight, size, min, max, then children or
// the maximized flag.
const QString rowAB = QStringLiteral("V1:3:1(R;1;r;2.0;;10.0;900.0;2,3),2(I;1;A;1.0;;;;F),3(I;1;B;;200.0;50.0;;F)");
const QString rowABC = QStringLiteral("V1:4:1(R;1;r;2.0;;1.0;900.0;2,3,4),2(I;1;A;1.0;;;;F),3(I;1;B;1.0;;;;F),4(I;1;C;1.0;;;;F)");
// A root row with an empty id holds the tabs t, which show tab 2 (C) of A, B and C, and the item X
// beside them.
const QString tabsABC = QStringLiteral(
    "V1:6:1(R;0;;1.0;;;;2,6),2(T;1;t;1.0;;;;F;2;3,4,5),3(I;1;A;1.0;;;;F),4(I;1;B;1.0;;;;F),5(I;1;C;1.0;;;;F),6(I;1;X;1.0;;;;F)");
// Tabs t of weight 3.0 showing tab 0 of A and B, beside X.
const QString tabsAB = QStringLiteral(
    "V1:5:1(R;0;;1.0;;;;2,5),2(T;1;t;3.0;;;;F;0;3,4),3(I;1;A;1.0;;;;F),4(I;1;B;1.0;;;;F),5(I;1;X;1.0;;;;F)");
// A row of A (size 105, minimum 100), T by weight, and O (size 200, minimum 100).
const QString sizedRow = QStringLiteral(
    "V1:4:1(R;0;;1.0;;;;2,3,4),2(I;1;A;;105.0;100.0;;F),3(I;1;T;1.0;;;;F),4(I;1;O;;200.0;100.0;;F)");
// Tabs t holding only A, beside B and C.
const QString singleTab = QStringLiteral(
    "V1:5:1(R;0;;1.0;;;;2,4,5),2(T;1;t;1.0;;;;F;0;3),3(I;1;A;1.0;;;;F),4(I;1;B;1.0;;;;F),5(I;1;C;1.0;;;;F)");

// One row of the change table. It holds the setup text, the change applied to a fresh Tree, the
// expected shape, and optionally the whole expected text; a null text skips that comparison.
struct ChangeCase {
    const char* name;
    QString setup;
    std::function<void(Tree&)> change;
    QString shape;
    QString text = QString();  // the whole text, where what the new areas inherit matters
};

// Covers side drops building rows and columns, index drops building or reordering tabs, what new
// parents inherit in weight, length and limits, how the selected tab follows moves, and removals
// collapsing parents down to a single item or an empty tree.
TEST(LayoutChanges, DropAndRemovalRules) {
    using P = DropPosition;
    // moveItem takes either a drop index or a side position. An index on a plain item wraps the
    // target and the dragged item in tabs: index 0 on B gives T0(A,B), index 1 gives T0(B,A).
    // Inserting before the shown tab shifts the selection, so X at 0 in T2(A,B,C) gives
    // T3(X,A,B,C), still showing C.
    const ChangeCase cases[] = {
        // A weighted item beside a sized one: the new row weighs 1.0 (its minimum holds its
        // length, not its weight).
        {"row [A, B], A right of B: B's new row replaces the old one", rowAB,
         [](Tree& t) { t.controller.moveItem(t["A"], t["B"], std::nullopt, P::right); }, "R(B,A)",
         "V1:3:1(R;10;area id: 1;1.0;;50.0;;2,3),2(I;1;B;;200.0;50.0;;F),3(I;1;A;1.0;;;;F)"},
        // Two sized items: they share the length the target had.
        {"a sized item below a sized one: the new column keeps the target's length", sizedRow,
         [](Tree& t) { t.controller.moveItem(t["O"], t["A"], std::nullopt, P::bottom); }, "R(C(A,O),T)",
         "V1:5:1(R;10;area id: 2;1.0;;;;2,5),2(C;10;area id: 1;;105.0;100.0;;3,4),3(I;1;A;;105.0;100.0;;F),"
         "4(I;1;O;;200.0;100.0;;F),5(I;1;T;1.0;;;;F)"},
        {"a weighted item below a sized one: a new column of the default weight", sizedRow,
         [](Tree& t) { t.controller.moveItem(t["T"], t["A"], std::nullopt, P::top); }, "R(C(T,A),O)",
         "V1:5:1(R;10;area id: 2;1.0;;;;2,5),2(C;10;area id: 1;1.0;;100.0;;3,4),3(I;1;T;1.0;;;;F),"
         "4(I;1;A;;105.0;100.0;;F),5(I;1;O;;200.0;100.0;;F)"},
        {"rows and columns rebuilt by a drop keep their weight or length",
         QStringLiteral("V1:6:1(R;1;r;;900.0;;;2,5,6),2(C;1;c;;105.0;100.0;;3,4),3(I;1;A;1.0;;;;F),4(I;1;B;1.0;;;;F),"
                        "5(I;1;T;1.0;;;;F),6(I;1;O;1.0;;;;F)"),
         [](Tree& t) { t.controller.moveItem(t["O"], t["T"], 0, std::nullopt); }, "R(C(A,B),T0(O,T))",
         "V1:7:1(R;10;area id: 3;;900.0;;;2,5),2(C;10;area id: 1;;105.0;100.0;;3,4),3(I;1;A;1.0;;;;F),"
         "4(I;1;B;1.0;;;;F),5(T;10;area id: 2;1.0;;;;F;0;6,7),6(I;1;O;1.0;;;;F),7(I;1;T;1.0;;;;F)"},
        {"row [A, B, C], A right of B: the inner row merges into the old row's copy", rowABC,
         [](Tree& t) { t.controller.moveItem(t["A"], t["B"], std::nullopt, P::right); }, "R(B,A,C)",
         "V1:4:1(R;10;area id: 2;2.0;;1.0;900.0;2,3,4),2(I;1;B;1.0;;;;F),3(I;1;A;1.0;;;;F),4(I;1;C;1.0;;;;F)"},
        {"top of an item: a column", rowABC, [](Tree& t) { t.controller.moveItem(t["A"], t["B"], std::nullopt, P::top); }, "R(C(A,B),C)"},
        {"bottom of an item", rowABC, [](Tree& t) { t.controller.moveItem(t["A"], t["B"], std::nullopt, P::bottom); }, "R(C(B,A),C)"},
        {"left of an item", rowABC, [](Tree& t) { t.controller.moveItem(t["C"], t["A"], std::nullopt, P::left); }, "R(C,A,B)"},
        {"index 0 on an item: tabs with the target's settings", rowAB,
         [](Tree& t) { t.controller.moveItem(t["A"], t["B"], 0, std::nullopt); }, "T0(A,B)",
         "V1:3:1(T;10;area id: 1;;200.0;50.0;;F;0;2,3),2(I;1;A;1.0;;;;F),3(I;1;B;;200.0;50.0;;F)"},
        {"index 1 on an item", rowAB, [](Tree& t) { t.controller.moveItem(t["A"], t["B"], 1, std::nullopt); }, "T0(B,A)"},
        {"tabs [A, B, C] showing C: C on B", tabsABC, [](Tree& t) { t.controller.moveItem(t["C"], t.tabs("t"), 1, std::nullopt); },
         "R(T1(A,C,B),X)"},
        {"A to the end", tabsABC, [](Tree& t) { t.controller.moveItem(t["A"], t.tabs("t"), 3, std::nullopt); }, "R(T1(B,C,A),X)"},
        {"C on A", tabsABC, [](Tree& t) { t.controller.moveItem(t["C"], t.tabs("t"), 0, std::nullopt); }, "R(T0(C,A,B),X)"},
        {"A onto its own place", tabsABC, [](Tree& t) { t.controller.moveItem(t["A"], t.tabs("t"), 1, std::nullopt); }, "R(T2(A,B,C),X)"},
        {"X into the tabs keeps the shown tab", tabsABC, [](Tree& t) { t.controller.moveItem(t["X"], t.tabs("t"), 0, std::nullopt); },
         "T3(X,A,B,C)"},
        {"the shown tab leaves: the first shows", tabsABC,
         [](Tree& t) { t.controller.moveItem(t["C"], t["X"], std::nullopt, P::right); }, "R(T0(A,B),X,C)"},
        {"another tab leaves: the shown one stays", tabsABC,
         [](Tree& t) { t.controller.moveItem(t["A"], t["X"], std::nullopt, P::right); }, "R(T1(B,C),X,A)"},
        {"tabs [A, B], B elsewhere: A alone, the tabs id gone", tabsAB,
         [](Tree& t) { t.controller.moveItem(t["B"], t["X"], std::nullopt, P::right); }, "R(A,X,B)",
         "V1:4:1(R;10;area id: 2;1.0;;;;2,3,4),2(I;1;A;1.0;;;;F),3(I;1;X;1.0;;;;F),4(I;1;B;1.0;;;;F)"},
        {"side drop on a tabs area: the new split keeps the area's weight", tabsAB,
         [](Tree& t) { t.controller.moveItem(t["X"], t.tabs("t"), std::nullopt, P::bottom); }, "C(T0(A,B),X)",
         "V1:5:1(C;10;area id: 1;3.0;;;;2,5),2(T;1;t;3.0;;;;F;0;3,4),3(I;1;A;1.0;;;;F),4(I;1;B;1.0;;;;F),5(I;1;X;1.0;;;;F)"},
        {"side drop of a sized item on a sized tabs area: the new split keeps its length and limits",
         QStringLiteral("V1:5:1(C;0;;1.0;;;;2,5),2(T;1;t;;200.0;100.0;;F;0;3,4),3(I;1;A;1.0;;;;F),4(I;1;B;1.0;;;;F),"
                        "5(I;1;X;;350.0;100.0;;F)"),
         [](Tree& t) { t.controller.moveItem(t["X"], t.tabs("t"), std::nullopt, P::left); }, "R(X,T0(A,B))",
         "V1:5:1(R;10;area id: 1;;200.0;100.0;;2,3),2(I;1;X;;350.0;100.0;;F),3(T;1;t;;200.0;100.0;;F;0;4,5),"
         "4(I;1;A;1.0;;;;F),5(I;1;B;1.0;;;;F)"},
        {"a tab beside its own tabs area", tabsABC,
         [](Tree& t) { t.controller.moveItem(t["A"], t.tabs("t"), std::nullopt, P::left); }, "R(A,T1(B,C),X)"},
        {"a single-item tabs area not involved gives its item", singleTab,
         [](Tree& t) { t.controller.moveItem(t["C"], t["B"], std::nullopt, P::left); }, "R(A,C,B)"},
        {"the only tab dropped elsewhere takes its tabs area along", singleTab,
         [](Tree& t) { t.controller.moveItem(t["A"], t["C"], 0, std::nullopt); }, "R(B,T0(A,C))"},
        {"a new item on a one-tab area keeps the area's id", singleTab,
         [](Tree& t) { t.controller.addItemOn(1, item(QStringLiteral("N")), t.tabs("t")); }, "R(T0(A,N),B,C)",
         "V1:6:1(R;10;area id: 1;1.0;;;;2,5,6),2(T;1;t;1.0;;;;F;0;3,4),3(I;1;A;1.0;;;;F),4(I;1;N;1.0;;;;F),"
         "5(I;1;B;1.0;;;;F),6(I;1;C;1.0;;;;F)"},
        {"a new item beside an item", rowAB, [](Tree& t) { t.controller.addItemOn(0, item(QStringLiteral("N")), t["A"]); },
         "R(T0(N,A),B)"},
        {"removing the shown last tab keeps the index", tabsABC, [](Tree& t) { t.controller.removeItem(t["C"]); }, "R(T2(A,B),X)"},
        {"removing from a sized row: flex 1.0 and no settings",
         QStringLiteral("V1:4:1(R;1;r;;300.0;10.0;;2,3,4),2(I;1;A;1.0;;;;F),3(I;1;B;1.0;;;;F),4(I;1;C;1.0;;;;F)"),
         [](Tree& t) { t.controller.removeItem(t["C"]); }, "R(A,B)",
         "V1:3:1(R;10;area id: 1;1.0;;;;2,3),2(I;1;A;1.0;;;;F),3(I;1;B;1.0;;;;F)"},
        {"removing a one-tab area's item", singleTab, [](Tree& t) { t.controller.removeItem(t["A"]); }, "R(B,C)"},
        {"removing by an id no item has still replaces every parent",
         QStringLiteral("V1:6:1(R;1;r;2.0;;;;2,4),2(T;2;t1;1.0;;;;F;0;3),3(I;1;A;1.0;;;;F),4(C;1;c;;80.0;;;5,6),"
                        "5(I;1;X;1.0;;;;F),6(I;1;Y;1.0;;;;F)"),
         [](Tree& t) { t.controller.removeItemByIds({QStringLiteral("nobody")}); }, "R(A,C(X,Y))",
         "V1:5:1(R;10;area id: 2;1.0;;;;2,3),2(I;1;A;1.0;;;;F),3(C;10;area id: 1;1.0;;;;4,5),4(I;1;X;1.0;;;;F),5(I;1;Y;1.0;;;;F)"},
        {"removing by ids takes every item of each id", tabsABC,
         [](Tree& t) { t.controller.removeItemByIds({QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("C")}); }, "B"},
        {"removing the last item empties the tree", QStringLiteral("V1:1:1(I;1;A;1.0;;;;F)"),
         [](Tree& t) { t.controller.removeItem(t["A"]); }, "-", "V1:0:"},
    };
    // Each case starts from a fresh Tree and a fresh id counter, so expected automatic ids count
    // from the same point.
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(c.setup);
        // Every change must notify listeners exactly once. This includes removing by an id that
        // matches nothing, which still rebuilds the parents.
        int notified = 0;
        tree.controller.addListener([&] { ++notified; });
        c.change(tree);
        EXPECT_EQ(shape(tree.controller.root()), c.shape);
        // The shape cannot show weights, limits or ids, so cases that depend on them also give the
        // whole text.
        if (!c.text.isNull()) {
            EXPECT_EQ(tree.text(), c.text);
        }
        EXPECT_EQ(notified, 1);
        // Positions are those of the new tree.
        int index = 1;
        // Each area listed after the change must carry its 1-based position in that order and the
        // controller's current layout id. A count that drifts would show an area keeping its place
        // from the replaced tree.
        for (const auto& area : tree.controller.layoutAreas()) {
            EXPECT_EQ(area->index(), index++);
            EXPECT_EQ(area->layoutId(), tree.controller.layoutId());
        }
    }
}

// A change rebuilds parents but keeps item objects. A stays the same pointer with the same key,
// while the old root and old tabs are disposed and a new tabs area with id t takes their place.
TEST(LayoutChanges, ItemsStayTheSameObjectsAndReplacedAreasAreDisposed) {
    Tree tree(tabsABC);
    auto a = tree["A"];
    auto c = tree["C"];
    const quint64 key = a->key();
    auto oldRoot = tree.controller.root();
    auto oldTabs = tree.tabs("t");
    // Maximizing before the removal shows that the flag survives the rebuild.
    tree.controller.maximizeDockingItem(c);
    tree.controller.removeItem(tree["X"]);
    EXPECT_EQ(tree["A"], a);
    EXPECT_EQ(a->key(), key);
    EXPECT_TRUE(oldRoot->disposed());
    EXPECT_TRUE(oldTabs->disposed());
    EXPECT_NE(tree.tabs("t"), oldTabs);
    EXPECT_EQ(tree.controller.maximizedArea()->area().id(), c->id());  // the flag lives on the item

    // Removing by id disposes the removed item object itself and resets its index to -1.
    Tree other(rowAB);
    auto b = other["B"];
    other.controller.removeItemByIds({QStringLiteral("B")});
    EXPECT_TRUE(b->disposed());
    EXPECT_EQ(b->index(), -1);
}

// The change receives the tree under test and a second tree, which the cross-tree cases draw areas
// from.
struct RefusalCase {
    const char* name;
    std::function<void(Tree&, Tree&)> change;
    QString message;
};

TEST(LayoutChanges, ARefusedChangeLeavesEverythingAsItWas) {
    using P = DropPosition;
    // The shared message for areas that belong to another tree or to none.
    const QString another = QStringLiteral(
        "DockingArea belongs to another layout. Keep the layout in the state of the view that owns it, so that it is not made "
        "anew on every redraw.");
    const RefusalCase cases[] = {
        {"both index and position", [](Tree& t, Tree&) { t.controller.moveItem(t["X"], t["Y"], 0, P::left); },
         "Only one of the dropIndex and dropPosition parameters can be set."},
        {"neither", [](Tree& t, Tree&) { t.controller.moveItem(t["X"], t["Y"], std::nullopt, std::nullopt); },
         "Only one of the dropIndex and dropPosition parameters can be set."},
        {"onto itself", [](Tree& t, Tree&) { t.controller.moveItem(t["X"], t["X"], std::nullopt, P::left); },
         "Argument draggedItem cannot be the same as argument targetArea. A DockingItem cannot be rearranged on itself."},
        {"a disposed item", [](Tree& t, Tree& o) {
             // Emptying the other tree disposes its item A, so the held pointer now refers to a
             // disposed area.
             auto gone = o["A"];
             o.controller.buildFromRoot(nullptr);
             t.controller.moveItem(gone, t["X"], std::nullopt, P::left);
         }, "DockingArea already has been disposed."},
        {"a disposed target", [](Tree& t, Tree& o) {
             // The same disposal as above, this time passing the disposed area as the target.
             auto gone = o["A"];
             o.controller.buildFromRoot(nullptr);
             t.controller.moveItem(t["X"], gone, std::nullopt, P::left);
         }, "DockingArea already has been disposed."},
        {"an item of another tree", [](Tree& t, Tree& o) { t.controller.moveItem(o["A"], t["X"], std::nullopt, P::left); }, another},
        {"a target of another tree", [](Tree& t, Tree& o) { t.controller.moveItem(t["X"], o["A"], std::nullopt, P::left); }, another},
        {"moving an item of no tree", [](Tree& t, Tree&) { t.controller.moveItem(item(QStringLiteral("N")), t["X"], 0, std::nullopt); },
         another},
        {"adding an item of the tree", [](Tree& t, Tree&) { t.controller.addItemOn(0, t["X"], t["Y"]); },
         "DockingArea already belongs to some layout."},
        {"an item inside tabs as target", [](Tree& t, Tree&) { t.controller.moveItem(t["X"], t["B"], std::nullopt, P::left); },
         "Nested tabbed panels are not allowed."},
        {"index 2 on an item", [](Tree& t, Tree&) { t.controller.moveItem(t["X"], t["Y"], 2, std::nullopt); },
         "DropPosition not recognized: null"},
        {"index past the tabs", [](Tree& t, Tree&) { t.controller.moveItem(t["X"], t.tabs("t"), 4, std::nullopt); },
         "dropIndex 4 is outside 0 to 3."},
        {"negative index", [](Tree& t, Tree&) { t.controller.addItemOn(-1, item(QStringLiteral("N")), t.tabs("t")); },
         "dropIndex -1 is outside 0 to 3."},
        {"removing an item of another tree", [](Tree& t, Tree& o) { t.controller.removeItem(o["A"]); }, another},
        {"removing an item of no tree", [](Tree& t, Tree&) { t.controller.removeItem(item(QStringLiteral("N"))); }, another},
    };
    // Tabs t show tab 1 (B), and B is maximized, beside X and Y. The checks after a refusal expect
    // B still maximized.
    const QString setup = QStringLiteral(
        "V1:7:1(R;0;;1.0;;;;2,6,7),2(T;1;t;1.0;;;;F;1;3,4,5),3(I;1;A;1.0;;;;F),4(I;1;B;1.0;;;;T),5(I;1;C;1.0;;;;F),"
        "6(I;1;X;1.0;;;;F),7(I;1;Y;1.0;;;;F)");
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree(setup);
        // A fresh second tree each time, since some cases empty it.
        Tree other(rowAB);
        int notified = 0;
        tree.controller.addListener([&] { ++notified; });
        const QString before = tree.text();
        auto root = tree.controller.root();
        const Raised r = raised([&] { c.change(tree, other); });
        // Every refusal here is an argument error, never a state error, with exactly the listed
        // message.
        EXPECT_EQ(r.kind, QStringLiteral("argument"));
        EXPECT_EQ(r.message, c.message);
        // Only when no listener fired is the tree required to be unchanged. That means the same
        // text, the same root object not disposed, and B still maximized.
        if (notified == 0) {
            EXPECT_EQ(tree.text(), before);
            EXPECT_EQ(tree.controller.root(), root);
            EXPECT_FALSE(root->disposed());
            EXPECT_EQ(tree.controller.maximizedArea()->area().id(), DockingId(QStringLiteral("B")));
        }
        // The next change works.
        tree.controller.removeItem(tree["A"]);
        // "(I;1;A;" matches the written entry of the item with the one-character id A, so its
        // absence shows the removal took effect.
        EXPECT_FALSE(tree.text().contains(QStringLiteral("(I;1;A;")));
    }
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

using namespace docking_test;

// A tree built directly can reach the depth limit. addItemOn on the deepest item would wrap it in
// a new tabs area one level deeper, as in T0(new,last), so the call is refused with a state error
// and the text stays as it was.
TEST(LayoutChanges, AChangeIsRefusedWhenItsTextCouldNotBeReadBack) {
    // Rows and columns in turn, 63 levels: the deepest items stand at depth 64, the most a text holds.
    DockingAreaPtr inner = item(QStringLiteral("last"));
    // Counting down wraps the chain from the inside out. Level 0 ends as the root row, odd levels
    // are columns, and level 62, a row, is the innermost parent holding i62 and last.
    for (int level = 62; level >= 0; --level) {
        auto side = item(QStringLiteral("i%1").arg(level));
        inner = level % 2 ? DockingAreaPtr(DockingColumn::create({side, inner})) : DockingAreaPtr(DockingRow::create({side, inner}));
    }
    // No id source is given here; the expectations do not depend on the new parents' ids.
    DockingController controller;
    controller.buildFromRoot(inner);
    const QString before = controller.stringify(LayoutParserMixin());
    const Raised r = raised([&] { controller.addItemOn(0, item(QStringLiteral("new")), controller.findDockingItem(QStringLiteral("last"))); });
    EXPECT_EQ(r.kind, QStringLiteral("state"));
    EXPECT_EQ(r.message, QStringLiteral("The layout would be nested deeper than 64 levels."));
    EXPECT_EQ(controller.stringify(LayoutParserMixin()), before);
    // Beside it, in the same row, stays readable.
    controller.moveItem(controller.findDockingItem(QStringLiteral("i62")), controller.findDockingItem(QStringLiteral("last")),
                        std::nullopt, DropPosition::right);
    // No expectation follows, because buildFromLayout throwing would fail the test. Reading the
    // text back is itself the check that it stayed within the limit.
    AreaBuilderMixin builder;
    DockingController reread;
    reread.buildFromLayout(builder, controller.stringify(LayoutParserMixin()), LayoutParserMixin());
}

}  // namespace
}  // namespace zt
