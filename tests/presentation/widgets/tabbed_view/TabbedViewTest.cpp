/*
 * Tests TabbedView as a widget, through clicks, drags, Escape and theme changes, against
 * TabbedHost callbacks that record what the view reports. TwoTabbedViews shows one or two views in
 * a row of a window, so a tab can be dragged within a view or across to another. Results are read
 * back through each host's controller. The tests check where a dropped tab lands and what stays
 * selected, and how the source view disables itself during a drag. They also check how clicks
 * select and close through the host, how themes reach the tabs, and that exceptions from host
 * callbacks do not escape the view.
 */
#include "presentation/widgets/tabbed_view/TabbedViewTestSupport.h"

#include "presentation/theming/ThemeScope.h"
#include "presentation/widgets/tabbed_view/DragController.h"

#include <QHBoxLayout>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// One or two tabbed views side by side in a window.
struct TwoTabbedViews {
    QWidget window;
    TabbedHost host1, host2;
    TabbedView* view1;
    TabbedView* view2 = nullptr;
    // Only the first host gets an extra button on each tab. The window is 400 wide for one view
    // and 800 for two.
    TwoTabbedViews(const QString& first, const QString& second = {}) : host1(first, false, true), host2(second) {
        window.resize(second.isEmpty() ? 400 : 800, 200);
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        view1 = new TabbedView(host1.controller.get(), host1.options(), &window);
        row->addWidget(view1);
        if (!second.isEmpty()) {
            // The second view exists only when its names are non-empty; otherwise view2 stays
            // null.
            view2 = new TabbedView(host2.controller.get(), host2.options(), &window);
            row->addWidget(view2);
        }
        window.show();
        QApplication::processEvents();
    }
};

// Renders the widget and reads one pixel, so colours are checked as actually drawn.
QColor tabPixelAt(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }

}  // namespace

TEST(TabbedView, DraggingWithinOneViewMovesTheTabToTheSlotAndKeepsTheSelection) {
    // Dropping on a tab inserts at that tab's slot. A onto C (slot 2) gives BAC, A onto B leaves
    // ABC, and the corner is slot 3, the end. These are the same results reorderTab gives for
    // those slots.
    struct Case {
        int from;
        int onto;  // a tab, or 3 for the corner
        QString order;
    } cases[] = {{0, 2, "BAC"}, {0, 1, "ABC"}, {0, 3, "BCA"}, {2, 0, "CAB"}};
    for (const Case& c : cases) {
        for (int selected : {0, 1}) {
            SCOPED_TRACE(QString("%1 onto %2, selected %3").arg(c.from).arg(c.onto).arg(selected).toStdString());
            TwoTabbedViews f("ABC");
            f.host1.controller->setSelectedIndex(selected);
            const QString selectedText = f.host1.selected();
            QWidget* target = c.onto == 3 ? static_cast<QWidget*>(f.view1->tabsArea()->corner())
                                          : tabOf(*f.view1, c.onto);
            dragAndDrop(tabOf(*f.view1, c.from), target);
            EXPECT_EQ(f.host1.order(), c.order);
            EXPECT_EQ(f.host1.selected(), selectedText);
            EXPECT_FALSE(f.view1->draggingTabIndex());
            // Even the drop that leaves the order unchanged counts as one started and one
            // completed drag.
            EXPECT_EQ(f.host1.dragsStarted, 1);
            EXPECT_EQ(f.host1.dragsCompleted, 1);
        }
    }
}

TEST(TabbedView, DroppingOnAnotherViewMovesTheTabBetweenControllers) {
    TwoTabbedViews f("ABC", "XY");
    f.host1.controller->setSelectedIndex(1);
    f.host2.controller->setSelectedIndex(1);
    // B is dropped on Y, so it enters view2 at index 1, before Y.
    dragAndDrop(tabOf(*f.view1, 1), tabOf(*f.view2, 1));
    EXPECT_EQ(f.host1.order(), "AC");
    EXPECT_EQ(f.host2.order(), "XBY");
    EXPECT_EQ(f.host1.selected(), "A");  // the removed tab was selected: back to 0
    EXPECT_EQ(f.host2.controller->selectedIndex(), 1);  // unchanged, now B
    EXPECT_FALSE(f.view1->draggingTabIndex());
    // The second view's tab strip now holds three tab widgets.
    EXPECT_EQ(f.view2->tabsArea()->tabs().size(), 3u);
    EXPECT_EQ(f.host1.dragsCompleted, 1);

    // Onto the corner of an empty view: its only tab, selected.
    TwoTabbedViews g("AB", "X");
    // Removing its only tab leaves view2 empty, so only its corner can take the drop.
    g.host2.controller->removeTab(0);
    dragAndDrop(tabOf(*g.view1, 0), g.view2->tabsArea()->corner());
    EXPECT_EQ(g.host2.order(), "A");
    EXPECT_EQ(g.host2.selected(), "A");
    // The dropped tab becomes selected, so its content is built.
    ASSERT_TRUE(g.view2->contentArea()->content());
}

TEST(TabbedView, PreviewFollowsThePointerAndARefusedDropChangesNothing) {
    TwoTabbedViews f("ABC", "XY");
    // The second host refuses drops from here on.
    f.host2.acceptDrops = false;
    dragOver(tabOf(*f.view1, 0), tabOf(*f.view2, 0));
    // The hovered tab previews the dragged tab's data, A, even though the drop will be refused.
    EXPECT_TRUE(tabOf(*f.view2, 0)->showPreview());
    EXPECT_EQ(tabOf(*f.view2, 0)->draggedTab()->text, "A");
    QTest::mouseMove(tabOf(*f.view2, 1), tabOf(*f.view2, 1)->rect().center());
    QTest::mouseMove(tabOf(*f.view2, 1), tabOf(*f.view2, 1)->rect().center());
    // The preview moves with the pointer: tab 0 clears it once tab 1 shows it.
    EXPECT_FALSE(tabOf(*f.view2, 0)->showPreview());
    EXPECT_TRUE(tabOf(*f.view2, 1)->showPreview());
    release(tabOf(*f.view2, 1));
    EXPECT_EQ(f.host1.order(), "ABC");
    EXPECT_EQ(f.host2.order(), "XY");
    EXPECT_FALSE(tabOf(*f.view2, 1)->showPreview());
    // After the release, the target neither shows a preview nor claims to accept.
    EXPECT_FALSE(tabOf(*f.view2, 1)->willAccept());
    // The target took the payload: the source's drag completed.
    EXPECT_FALSE(f.view1->draggingTabIndex());
    EXPECT_EQ(f.host1.dragsCompleted, 1);
}

TEST(TabbedView, DuringADragTheSourceIsDisabledWhileOtherViewsStayEnabled) {
    TwoTabbedViews f("ABC", "XY");
    TabWidget* selected = tabOf(*f.view1, 0);
    // Tab 0 is selected at the start, so its button is active and shows a pointing hand.
    ASSERT_FALSE(selected->buttons().empty());
    EXPECT_TRUE(selected->buttons()[0]->isActive());
    EXPECT_EQ(selected->cursor().shape(), Qt::PointingHandCursor);
    // Tab 1 is dragged rather than the selected tab 0, so the checks below show that the whole
    // source view is disabled, not just the dragged tab.
    dragOver(tabOf(*f.view1, 1), tabOf(*f.view2, 1));
    EXPECT_EQ(f.view1->draggingTabIndex(), 1);
    EXPECT_EQ(f.host1.dragsStarted, 1);
    EXPECT_FALSE(tabOf(*f.view1, 0)->buttons()[0]->isActive());
    EXPECT_FALSE(f.view1->tabsArea()->corner()->buttons()[0]->isActive());
    EXPECT_NE(tabOf(*f.view1, 0)->cursor().shape(), Qt::PointingHandCursor);
    // The other view's corner button stays usable.
    EXPECT_TRUE(f.view2->tabsArea()->corner()->buttons()[0]->isActive());
    // A click of the source selects nothing while its tab is dragged.
    f.view1->selectTab(2);
    EXPECT_EQ(f.host1.selected(), "A");

    // Escape cancels the drag: no completion is counted, and buttons, previews and orders return
    // to how they were.
    QTest::keyClick(&f.window, Qt::Key_Escape);
    EXPECT_FALSE(f.view1->draggingTabIndex());
    EXPECT_EQ(f.host1.dragsCompleted, 0);
    EXPECT_FALSE(tabOf(*f.view2, 1)->showPreview());
    EXPECT_TRUE(tabOf(*f.view1, 0)->buttons()[0]->isActive());
    EXPECT_EQ(f.host1.order(), "ABC");
    EXPECT_EQ(f.host2.order(), "XY");
}

TEST(TabbedView, ClicksSelectAndCloseAsksTheHostAndEveryChangeReportsTheSelection) {
    TabbedHost host("ABC", true);
    TabbedView view(host.controller.get(), host.options());
    view.resize(400, 200);
    view.show();
    // Showing the view builds content for the initially selected tab, A.
    EXPECT_EQ(host.contentBuilds, 1);
    QTest::mouseClick(tabOf(view, 2), Qt::LeftButton);
    EXPECT_EQ(host.selected(), "C");
    QTest::mouseClick(tabOf(view, 2), Qt::LeftButton);  // again: reported again
    EXPECT_EQ(host.selections, (std::vector<std::optional<int>>{2, 2}));
    EXPECT_EQ(host.contentBuilds, 2);  // only the selected tab's content, made once per tab
    EXPECT_EQ(qobject_cast<QLabel*>(view.contentArea()->content())->text(), "C");

    // The close button is the last button; only the selected tab's buttons are enabled.
    EXPECT_FALSE(tabOf(view, 0)->buttons().back()->isActive());
    // With the interceptor answering false, the click on close removes nothing.
    host.allowClose = false;
    QTest::mouseClick(tabOf(view, 2)->buttons().back(), Qt::LeftButton);
    EXPECT_EQ(host.order(), "ABC");
    host.allowClose = true;
    QTest::mouseClick(tabOf(view, 2)->buttons().back(), Qt::LeftButton);
    EXPECT_EQ(host.order(), "AB");
    // After C is closed, onTabClose has received its tab, and the selection has been reported as
    // 0.
    EXPECT_EQ(host.closed, std::vector<QString>{"C"});
    EXPECT_EQ(host.selections.back(), 0);

    host.controller->rebuild({}, -1);  // silent; the host redraws the view
    view.rebuild();
    // view.rebuild() reports the selection once more, even though the controller was rebuilt
    // silently.
    EXPECT_EQ(host.selections.size(), 3u);
    EXPECT_FALSE(view.contentArea()->content());
    // With no tabs, the corner spans the full 400 width.
    EXPECT_EQ(view.tabsArea()->corner()->geometry().width(), 400);

    // Without the optional callbacks a close is refused and a drop changes nothing.
    TabbedHost bare("AB", true);
    TabbedViewOptions minimal;
    // Built from default options rather than from the host's.
    TabbedView plain(bare.controller.get(), minimal);
    plain.resize(300, 100);
    plain.show();
    QTest::mouseClick(tabOf(plain, 0)->buttons().back(), Qt::LeftButton);
    dragAndDrop(tabOf(plain, 0), plain.tabsArea()->corner());
    EXPECT_EQ(bare.order(), "AB");
    // Even without a drop callback, the drag ends and clears the dragging index.
    EXPECT_FALSE(plain.draggingTabIndex());
}

TEST(TabbedView, ThemeFromAboveWithClassicAsFallbackAndWorkspaceStatusesReachEveryView) {
    TabbedHost lone("AB");
    TabbedView bare(lone.controller.get(), lone.options());
    // A view with no theme above it in the widget tree uses the Classic theme data.
    EXPECT_EQ(bare.theme(), ClassicTheme::build());

    const MaterialColor swatch = MaterialColorGenerator::from(colorFromArgb(0xFF607D8B));
    TabbedViewThemeData workspace = DarkTheme::build(swatch);
    TabbedViewTheme theme(workspace);
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    TabbedHost h1("AB"), h2("XY");
    auto* v1 = new TabbedView(h1.controller.get(), h1.options());
    auto* v2 = new TabbedView(h2.controller.get(), h2.options());
    layout->addWidget(v1);
    layout->addWidget(v2);
    theme.setChild(row);
    theme.resize(600, 150);
    theme.show();
    QApplication::processEvents();
    // The number of layout passes so far, used to tell whether later theme changes cause new ones.
    const int passes = v1->layoutCount();

    // An equal value redoes nothing.
    theme.setData(DarkTheme::build(swatch));
    EXPECT_EQ(v1->layoutCount(), passes);

    // A normal status written into the workspace theme restyles the normal tabs of both views.
    const QPoint normalTab = tabOf(*v1, 1)->rect().center();
    // The test colour must not already be the normal tab's colour, or the later check would prove
    // nothing.
    EXPECT_NE(tabPixelAt(tabOf(*v1, 1), normalTab), QColor(0xFF00FF00));
    workspace.normalStatus.decoration = BoxDecoration{colorFromArgb(0xFF00FF00), {}, {}};
    theme.setData(workspace);
    EXPECT_GT(v1->layoutCount(), passes);
    for (TabbedView* v : {v1, v2}) {
        TabWidget* normal = tabOf(*v, 1);
        // In both views, the pixel near the right edge and at mid height of tab 1, the unselected
        // tab, takes the new colour.
        EXPECT_EQ(tabPixelAt(normal, QPoint(normal->width() - 2, normal->height() / 2)), QColor(0xFF00FF00));
        TabWidget* selected = tabOf(*v, 0);
        // The selected tab 0 keeps its own status and does not take the colour.
        EXPECT_NE(tabPixelAt(selected, QPoint(selected->width() - 2, selected->height() / 2)), QColor(0xFF00FF00));
    }
}

TEST(TabbedView, AHostCallbackThatThrowsIsStoppedAtTheViewsEdge) {
    TwoTabbedViews f("ABC");
    // Starts from the host's working options and replaces three callbacks with ones that throw.
    TabbedViewOptions options = f.host1.options();
    options.tabCloseInterceptor = [](int) -> bool { throw std::runtime_error("interceptor failed"); };
    options.onBeforeDropAccept = [](const DraggableData&, TabbedViewController&, int) -> bool {
        throw std::runtime_error("drop failed");
    };
    options.onTabSelection = [](std::optional<int>) { throw std::runtime_error("selection failed"); };
    f.view1->setOptions(options);
    f.window.resize(401, 200);
    QApplication::processEvents();

    EXPECT_NO_THROW(QTest::mouseClick(tabOf(*f.view1, 1), Qt::LeftButton));
    EXPECT_EQ(f.host1.selected(), "B");  // the selection stands; only the report failed
    EXPECT_NO_THROW(f.view1->closeTab(1));  // what the close button does
    // The throwing interceptor counts as a refusal: nothing was closed.
    EXPECT_EQ(f.host1.order(), "ABC");
    EXPECT_NO_THROW(dragAndDrop(tabOf(*f.view1, 0), f.view1->tabsArea()->corner()));
    // A throw from onBeforeDropAccept leaves the order as it was and still ends the drag.
    EXPECT_EQ(f.host1.order(), "ABC");
    EXPECT_FALSE(f.view1->draggingTabIndex());
}
