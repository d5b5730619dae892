/*
 * Tests the docking views end to end, mostly through DockingFixture. The areas covered are drop
 * band and feedback geometry, the half-strength accent paint, drops and tab drags that reshape the
 * tree, maximise and restore, tabs over invisible children, views kept across rebuilds from text,
 * panel ownership, themed screenshots in several languages, and a narrow item widening to fit its
 * title. A typical test shows a tree built from the fixture's host and finds a view by item id,
 * then acts on it. It calls settle so the listener's rebuild and deferred deletions run, then
 * compares the shape string (R row, C column, T tabs, bare ids for items) and the count of panels
 * made.
 */
#include "presentation/widgets/docking/DockingViewFixture.h"

#include "core/drawing/ColorExtensions.h"
#include "presentation/theming/ApplicationTheme.h"
#include "presentation/widgets/docking/internal/widgets/ContentWrapperBase.h"
#include "presentation/widgets/docking/internal/widgets/DropFeedbackWidget.h"
#include "presentation/widgets/multi_split_view/MultiSplitView.h"
#include "presentation/widgets/tabbed_view/TabWidget.h"
#include "presentation/widgets/tabbed_view/tabs_area/TabsArea.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// A point of a docking view's content at fractions of its width and height.
QPoint contentPoint(DockingViewBase* view, double x, double y) {
    // The content's origin is mapped into the view, so the point returned is in the view's own
    // coordinates, which dragOverAt and dropAt take. Fractions truncate: a content 400 wide at x
    // 0.9 gives its left plus 360, inside the right quarter.
    const QWidget* content = view->tabContent();
    const QRect r(content->mapTo(view, QPoint(0, 0)), content->size());
    return QPoint(r.left() + static_cast<int>(r.width() * x), r.top() + static_cast<int>(r.height() * y));
}

// The tree is a row of watch_list beside a column of orders over positions, which reads as
// R(watch_list,C(orders,positions)). The items come from the host so their handles, and so their
// panels, survive each rebuild.
DockingAreaPtr watchListLayout(DockingFixtureHost& host) {
    return DockingRow::create({host.item(QStringLiteral("watch_list")),
                               DockingColumn::create({host.item(QStringLiteral("orders")), host.item(QStringLiteral("positions"))})});
}

// The index is a position in the tab strip, which skips invisible children, so it can differ from
// a child index.
TabWidget* tabOf(DockingViewBase* view, int tab) { return view->tabbedView()->tabsArea()->tabAt(tab); }

// Clicks a button of a tab (its own buttons, then the close button) as the pointer would.
void clickTabButton(DockingViewBase* view, int tab, int button) {
    // The widget's buttons are the tab's own buttons followed by the close button, so an index
    // equal to the tab's buttons.size() reaches the close button. at() throws on an index past
    // that.
    TabButtonWidget* control = tabOf(view, tab)->buttons().at(static_cast<size_t>(button));
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// Clicking the centre of the title rectangle selects the tab without hitting any of its buttons.
void clickTab(DockingViewBase* view, int tab) {
    TabWidget* widget = tabOf(view, tab);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->titleRect().center().toPoint());
}

// The texts come from the tabs controller, so they list only the tabs shown, with invisible
// children left out.
std::vector<QString> tabTexts(DockingViewBase* view) {
    std::vector<QString> texts;
    for (const TabDataPtr& tab : view->tabsController().tabs()) texts.push_back(tab->text);
    return texts;
}

// Each channel is an even mix of the two colours and alpha is dropped. This is what a feedback
// painted at half over an opaque background should produce.
QColor blended(const QColor& under, const QColor& over) {
    return QColor::fromRgbF(under.redF() * 0.5f + over.redF() * 0.5f, under.greenF() * 0.5f + over.greenF() * 0.5f,
                            under.blueF() * 0.5f + over.blueF() * 0.5f);
}

// Allows one step per 8-bit channel for rounding in the mix; alpha is not compared.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}

}  // namespace

// A band is the area that picks a drop position; the feedback is the area painted for it. The two
// differ, e.g. left takes a quarter of the width for the band but a third for the feedback.
TEST(DockingViewsTest, DropBandsAndFeedbackCoverTheirShares) {
    struct Case {
        DropPosition position;
        QSize size;
        QRect band, feedback;
    };
    // In a 400 by 300 view, left's band is 0..100 across the full height and its feedback is
    // 0..133. Top's band spans x 100..300 over the upper half, and its feedback is the top 100
    // rows at full width. With 401 by 301, right's band starts at 301 and bottom's band is 151
    // high, so the bands meet the far edges and each other with nothing left over.
    const std::vector<Case> cases = {
        {DropPosition::left, {400, 300}, {0, 0, 100, 300}, {0, 0, 133, 300}},
        {DropPosition::right, {400, 300}, {300, 0, 100, 300}, {267, 0, 133, 300}},
        {DropPosition::top, {400, 300}, {100, 0, 200, 150}, {0, 0, 400, 100}},
        {DropPosition::bottom, {400, 300}, {100, 150, 200, 150}, {0, 200, 400, 100}},
        // Odd sizes: the bands still tile the content without gaps.
        {DropPosition::right, {401, 301}, {301, 0, 100, 301}, {268, 0, 133, 301}},
        {DropPosition::top, {401, 301}, {100, 0, 201, 150}, {0, 0, 401, 100}},
        {DropPosition::bottom, {401, 301}, {100, 150, 201, 151}, {0, 201, 401, 100}},
    };
    for (const Case& c : cases) {
        // Position and width go into the failure message so a failing case can be told apart.
        EXPECT_EQ(dropBandRect(c.position, c.size), c.band) << int(c.position) << " " << c.size.width();
        EXPECT_EQ(dropFeedbackRect(c.position, c.size), c.feedback) << int(c.position) << " " << c.size.width();
    }
}

TEST(DockingViewsTest, FeedbackPaintsTheAccentAtHalfOverTheWholeView) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* feedback = new DropFeedbackWidget;
    auto* view = new QWidget;
    // An opaque black background gives a known colour under the overlay, so the expected paint can
    // be computed with blended.
    view->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    feedback->setView(view);
    window.scope->setContent(feedback);
    window.scope->resize(300, 200);
    window.show();
    // The accent is looked up from the feedback widget itself, so it is the theme the window
    // applies to it.
    const QColor accent = toQColor(ApplicationTheme::panelOf(feedback, PanelThemeLevel::accent).backgroundColor);
    const QColor painted = blended(Qt::black, accent);
    struct Probe {
        std::optional<DropPosition> position;
        QPoint inside, outside;
    };
    // Each probe pairs the first painted pixel with the first plain pixel past the feedback edge.
    // In 300 by 200, left ends at x 100, right starts at 200, top ends at y 66 and bottom starts
    // at 134. The last probe has no position and checks that the centre stays black.
    for (const Probe& p : std::vector<Probe>{{DropPosition::left, {99, 1}, {100, 1}},
                                             {DropPosition::right, {200, 199}, {199, 199}},
                                             {DropPosition::top, {299, 65}, {299, 66}},
                                             {DropPosition::bottom, {0, 134}, {0, 133}},
                                             {std::nullopt, {-1, -1}, {150, 100}}}) {
        // Setting the position and grabbing renders the feedback for that position alone, so each
        // probe sees no paint left from the one before.
        feedback->setPosition(p.position);
        const QImage image = feedback->grab().toImage();
        // An inside x of -1 marks the probe that has no painted pixel to check.
        if (p.inside.x() >= 0) {
            EXPECT_TRUE(near(image.pixelColor(p.inside), painted)) << image.pixelColor(p.inside).name().toStdString();
        }
        // Pixels outside the feedback must be the background exactly, not merely near it.
        EXPECT_EQ(image.pixelColor(p.outside), QColor(Qt::black));
    }
}

// The wrapper alone, at 400 by 300, is probed at the corners of each band. Left and right take the
// outer quarters, top and bottom split the middle half by height, and a point past the right edge
// finds no anchor.
TEST(DockingViewsTest, BandsAtWholePixelsOfAContent) {
    DockingController controller;
    auto item = DockingItem::create(nullptr, {.id = QStringLiteral("a")});
    // content is declared before wrapper, so the wrapper is destroyed first and the widget is
    // freed afterwards by the unique_ptr.
    const auto content = std::make_unique<QWidget>();  // let go, not deleted, by the wrapper
    ItemContentWrapper wrapper(controller, item, nullptr, nullptr, content.get());
    wrapper.resize(400, 300);
    wrapper.show();
    const std::vector<std::pair<QPoint, std::optional<DropPosition>>> probes = {
        {{0, 0}, DropPosition::left},     {{99, 299}, DropPosition::left}, {{100, 0}, DropPosition::top},
        {{299, 149}, DropPosition::top},  {{100, 150}, DropPosition::bottom}, {{299, 299}, DropPosition::bottom},
        {{300, 0}, DropPosition::right},  {{399, 299}, DropPosition::right}, {{400, 10}, std::nullopt}};
    for (const auto& [point, expected] : probes) {
        DropAnchorBaseWidget* anchor = wrapper.anchorAt(point);
        // A missing anchor is mapped to nullopt so it can be compared with the expected optional
        // position.
        EXPECT_EQ(anchor ? std::optional(anchor->position()) : std::nullopt, expected) << point.x() << "," << point.y();
    }
    // The bands let the pointer through to the content.
    EXPECT_EQ(wrapper.childAt(QPoint(10, 10)), wrapper.content());
}

TEST(DockingViewsTest, DropsOnBandsPlaceTheItemBesideTheTarget) {
    DockingFixture f;
    f.show(watchListLayout(f.host));
    // Enabling the shared drag-over state puts a feedback layer on the views without a real drag,
    // so dragOverAt and dropAt can be called directly.
    f.container->dragOverPosition().setEnable(true);

    DockingViewBase* watchList = f.viewOf(QStringLiteral("watch_list"));
    ASSERT_NE(watchList, nullptr);
    ASSERT_NE(watchList->feedback(), nullptr);  // the feedback layer is on while a tab is dragged
    // 0.9 of the width lies in the right quarter band.
    const QPoint rightQuarter = contentPoint(watchList, 0.9, 0.5);
    EXPECT_TRUE(watchList->dragOverAt(rightQuarter, f.item(QStringLiteral("orders"))));
    EXPECT_EQ(watchList->activePosition(), DropPosition::right);
    EXPECT_EQ(watchList->feedback()->position(), DropPosition::right);
    // A drop changes the controller's tree. The listener added in show then rebuilds the tree from
    // its text, and settle lets the redraw happen.
    EXPECT_TRUE(watchList->dropAt(rightQuarter, f.item(QStringLiteral("orders"))));
    f.settle();
    // The column left with only positions is not kept, so positions joins the row after orders.
    EXPECT_EQ(f.shape(), QStringLiteral("R(watch_list,orders,positions)"));

    // Upper half of the middle: above it, in a column.
    watchList = f.viewOf(QStringLiteral("watch_list"));
    // At x 0.5 the point is in the middle half, and y 0.25 is its upper half, which is the top
    // band.
    const QPoint upperMiddle = contentPoint(watchList, 0.5, 0.25);
    EXPECT_TRUE(watchList->dragOverAt(upperMiddle, f.item(QStringLiteral("orders"))));
    EXPECT_EQ(watchList->activePosition(), DropPosition::top);
    EXPECT_TRUE(watchList->dropAt(upperMiddle, f.item(QStringLiteral("orders"))));
    f.settle();
    // orders now sits above watch_list in a new column, in the place watch_list held in the row.
    EXPECT_EQ(f.shape(), QStringLiteral("R(C(orders,watch_list),positions)"));
    EXPECT_EQ(f.host.panelsMade, 3);  // every panel made once, whatever the rebuilds
}

TEST(DockingViewsTest, AnItemRefusesItsOwnTabOverItsBands) {
    DockingFixture f;
    f.show(watchListLayout(f.host));
    f.container->dragOverPosition().setEnable(true);
    DockingViewBase* orders = f.viewOf(QStringLiteral("orders"));
    // The view is grabbed before any drag so the test can show later that nothing was painted over
    // it.
    const QImage before = orders->grab().toImage();
    // The points fall in the left, right and top bands, and each must be refused for the item's
    // own tab.
    for (const QPoint& point : {contentPoint(orders, 0.1, 0.5), contentPoint(orders, 0.9, 0.5), contentPoint(orders, 0.5, 0.2)}) {
        EXPECT_FALSE(orders->dragOverAt(point, f.item(QStringLiteral("orders"))));
        EXPECT_EQ(orders->activePosition(), std::nullopt);
    }
    // positionChanges counts every position the view set, so zero means none was shown even
    // briefly.
    EXPECT_EQ(orders->positionChanges(), 0);
    EXPECT_EQ(orders->grab().toImage(), before);  // no feedback painted
    // The drop is refused as well, so the tree keeps its first shape.
    EXPECT_FALSE(orders->dropAt(contentPoint(orders, 0.9, 0.5), f.item(QStringLiteral("orders"))));
    f.settle();
    EXPECT_EQ(f.shape(), QStringLiteral("R(watch_list,C(orders,positions))"));
}

TEST(DockingViewsTest, FeedbackCoversTheTabStripToo) {
    DockingFixture f;
    f.show(watchListLayout(f.host));
    f.container->dragOverPosition().setEnable(true);
    DockingViewBase* watchList = f.viewOf(QStringLiteral("watch_list"));
    const QImage plain = watchList->grab().toImage();
    watchList->dragOverAt(contentPoint(watchList, 0.1, 0.5), f.item(QStringLiteral("orders")));
    const QImage painted = watchList->grab().toImage();
    const QColor accent = toQColor(ApplicationTheme::panelOf(watchList, PanelThemeLevel::accent).backgroundColor);
    // The left feedback covers a third of the view's width, so x = third - 1 is its last painted
    // column.
    const int third = watchList->width() / 3;
    const int strip = watchList->tabbedView()->tabsArea()->height();
    // A tab strip taller than 10 keeps the probes at y 2 and y strip - 1 apart and within the
    // strip.
    ASSERT_GT(strip, 10);
    // The probes sit at the top-left corner, at the strip's bottom edge, and at the view's bottom
    // edge. Each lies within the left third and must be an even mix of the plain pixel and the
    // accent.
    for (const QPoint& p : {QPoint(2, 2), QPoint(third - 1, strip - 1), QPoint(third - 1, watchList->height() - 1)})
        EXPECT_TRUE(near(painted.pixelColor(p), blended(plain.pixelColor(p), accent))) << p.x() << "," << p.y();
    // The first column past the third stays as it was, which bounds the feedback on the right.
    EXPECT_EQ(painted.pixelColor(third, 2), plain.pixelColor(third, 2));
    // The drag ends: the layer goes and nothing stays painted.
    f.container->dragOverPosition().setEnable(false);
    // Turning the drag-over state off removes the layer, and the view grabs identical to before
    // the drag.
    EXPECT_EQ(watchList->feedback(), nullptr);
    EXPECT_EQ(watchList->grab().toImage(), plain);
}

TEST(DockingViewsTest, MaximiseShowsTheItemAloneAndRestoreGivesTheTextBack) {
    DockingFixture f;
    f.show(watchListLayout(f.host));
    const QString before = f.text();
    DockingViewBase* watchList = f.viewOf(QStringLiteral("watch_list"));
    // The maximise button is taken to be the last of the tab's own buttons, one index below the
    // close button.
    const int maximize = static_cast<int>(watchList->tabsController().tabs()[0]->buttons.size()) - 1;
    clickTabButton(watchList, 0, maximize);
    f.settle();

    // While an item is maximised, the container's root view is a single item widget for it.
    auto* alone = dynamic_cast<DockingItemWidget*>(f.container->rootView());
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->item()->id(), DockingId("watch_list"));
    // The maximised view fills the whole container.
    EXPECT_EQ(alone->geometry(), f.container->rect());
    const TabData& tab = *alone->tabsController().tabs()[0];
    // The last button now shows the restore icon, and its sizes come from the docking theme
    // installed by the fixture.
    EXPECT_EQ(tab.buttons.back().icon.codePoint, static_cast<char32_t>(DockingThemeData::kRestoreCodePoint));
    EXPECT_EQ(tab.buttons.back().iconSize, 15.0);  // the application's docking theme, not the default
    EXPECT_EQ(tab.dragIconSize(), 15.0);
    EXPECT_EQ(tab.dragIcon.codePoint, static_cast<char32_t>(DockingThemeData::kDragCodePoint));
    // Other items have no view while one item is maximised.
    EXPECT_EQ(f.viewOf(QStringLiteral("orders")), nullptr);

    // The same button index now restores, since the icon changed but the button kept its place.
    clickTabButton(alone, 0, maximize);
    f.settle();
    // Restore gives back the exact text of the tree from before the maximise.
    EXPECT_EQ(f.text(), before);
    EXPECT_NE(f.viewOf(QStringLiteral("orders")), nullptr);
    EXPECT_TRUE(f.viewOf(QStringLiteral("orders"))->isVisibleTo(f.container));
    // No panel was made again across the maximise and restore.
    EXPECT_EQ(f.host.panelsMade, 3);
}

TEST(DockingViewsTest, TabsShowVisibleChildrenAndMapTabsToChildren) {
    DockingFixture f;
    DockingFixtureHost& host = f.host;
    // Visibility is read when the host builds an item, so invisible must be set before the items
    // are created.
    host.invisible = {QStringLiteral("b")};
    // A selected index of 5 lies past the three children.
    auto tabs = DockingTabs::create({host.item(QStringLiteral("a")), host.item(QStringLiteral("b")), host.item(QStringLiteral("c"))},
                                    {.id = QStringLiteral("tabs"), .selectedIndex = 5});
    f.show(DockingRow::create({tabs, host.item(QStringLiteral("d"))}));
    auto* view = dynamic_cast<DockingTabsWidget*>(f.viewOf(QStringLiteral("a")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(tabTexts(view), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(view->tabsController().selectedIndex(), 1);  // past the end: the last tab
    // The shown content is the label the host made for c, found by its object name.
    EXPECT_EQ(view->tabContent()->content(), f.container->findChild<QLabel*>(QStringLiteral("c")));

    // Selecting tab 1 records child 2; closing tab 1 closes c, not the invisible b.
    clickTab(view, 0);
    EXPECT_EQ(view->tabs()->selectedIndex(), 0);
    // Strip tab 1 is c, which is child 2 because the invisible b sits between.
    clickTab(view, 1);
    EXPECT_EQ(view->tabs()->selectedIndex(), 2);
    // An index equal to the tab's buttons.size() reaches the close button, per clickTabButton.
    clickTabButton(view, 1, static_cast<int>(view->tabsController().tabs()[1]->buttons.size()));  // the close button
    f.settle();
    // Only the end of the shape is checked, which shows the tabs keep a and b and that d follows
    // them.
    EXPECT_TRUE(f.shape().endsWith(QStringLiteral("(a,b),d)"))) << f.shape().toStdString();
    // The closed item is gone from the controller.
    EXPECT_EQ(f.item(QStringLiteral("c")), nullptr);
}

TEST(DockingViewsTest, DropsOnALoneTabsAreaTargetTheTabsArea) {
    DockingFixture f;
    // A tabs area with one item and its own id, side.
    auto lone = DockingTabs::create({f.host.item(QStringLiteral("x"))}, {.id = QStringLiteral("side")});
    f.show(DockingRow::create({lone, f.host.item(QStringLiteral("y")), f.host.item(QStringLiteral("z"))}));
    TempSupportFolder log;
    // A tabs area holding one item is drawn with an item widget rather than a tabs widget.
    auto* view = dynamic_cast<DockingItemWidget*>(f.viewOf(QStringLiteral("x")));
    ASSERT_NE(view, nullptr);  // drawn as its item
    // On the strip: a two-tab area that keeps its id.
    EXPECT_TRUE(view->dropAt(QPoint(view->width() - 10, 5), f.item(QStringLiteral("y"))));
    f.settle();
    // y joins x in the same tabs area rather than a nested one.
    EXPECT_EQ(f.shape(), QStringLiteral("R(T0(x,y),z)"));
    // The tabs area keeps the id given at creation.
    EXPECT_EQ(f.controller.findDockingTabsWithItem(QStringLiteral("y"))->id(), DockingId("side"));
    // The log searched here must not warn about nested tabbed panels.
    EXPECT_EQ(log.logText().indexOf(QStringLiteral("Nested tabbed panels")), -1);

    // A stale item (the tree was rebuilt from text since) is refused, logged, and nothing breaks.
    const DockingItemPtr stale = f.item(QStringLiteral("z"));
    // Building from the same text replaces every area, so the item saved above is now disposed.
    f.controller.buildFromLayout(f.host, f.text(), f.host);
    // The redraw binds the views to the new areas before the stale drop.
    f.container->redraw();
    DockingViewBase* tabsView = f.viewOf(QStringLiteral("x"));
    // The drop with the disposed item returns false; the log gets the disposed message and the
    // tree keeps its shape.
    EXPECT_FALSE(tabsView->dropAt(contentPoint(tabsView, 0.9, 0.5), stale));
    EXPECT_NE(log.logText().indexOf(QStringLiteral("DockingArea already has been disposed.")), -1);
    EXPECT_EQ(f.shape(), QStringLiteral("R(T0(x,y),z)"));
}

TEST(DockingViewsTest, TabDragsMoveItemsAndAlwaysEndTheDropLayer) {
    DockingFixture f;
    f.show(watchListLayout(f.host));
    DragOverPosition& dragOver = f.container->dragOverPosition();
    // Pressing on orders' tab title and then moving one pixel past the platform's drag distance
    // starts a drag. The tab's DragController is returned to move, release or cancel it.
    auto startDragOfOrders = [&] {
        TabWidget* tab = tabOf(f.viewOf(QStringLiteral("orders")), 0);
        const QPoint point = tab->titleRect().center().toPoint();
        QTest::mousePress(tab, Qt::LeftButton, {}, point);
        QTest::mouseMove(tab, point + QPoint(QApplication::startDragDistance() + 1, 0));
        return DragController::of(tab);
    };
    // The drag controller takes global coordinates, so content points are mapped out of the view.
    auto overWatchList = [&](double x, double y) {
        DockingViewBase* view = f.viewOf(QStringLiteral("watch_list"));
        return view->mapToGlobal(contentPoint(view, x, y));
    };

    // Cancelled: the layer goes, nothing moves.
    DragController* drag = startDragOfOrders();
    // Starting a drag enables the shared drag-over state, which puts the feedback layer on the
    // other views.
    ASSERT_TRUE(drag->active());
    EXPECT_TRUE(dragOver.enable());
    EXPECT_NE(f.viewOf(QStringLiteral("watch_list"))->feedback(), nullptr);
    drag->moveTo(overWatchList(0.9, 0.5));
    EXPECT_EQ(f.viewOf(QStringLiteral("watch_list"))->activePosition(), DropPosition::right);
    // Cancelling must turn off the drag-over state and remove the layer without changing the tree.
    drag->cancel();
    EXPECT_FALSE(dragOver.enable());
    EXPECT_EQ(f.viewOf(QStringLiteral("watch_list"))->feedback(), nullptr);
    f.settle();
    EXPECT_EQ(f.shape(), QStringLiteral("R(watch_list,C(orders,positions))"));

    // Released over its own bands: refused, the layer goes all the same.
    drag = startDragOfOrders();
    DockingViewBase* orders = f.viewOf(QStringLiteral("orders"));
    // Releasing over orders' own right band is refused, but the drag-over state still ends.
    drag->releaseAt(orders->mapToGlobal(contentPoint(orders, 0.9, 0.5)));
    EXPECT_FALSE(dragOver.enable());
    f.settle();
    EXPECT_EQ(f.shape(), QStringLiteral("R(watch_list,C(orders,positions))"));

    // Dropped on the right quarter of the watch list.
    drag = startDragOfOrders();
    // Releasing over watch_list's right quarter moves orders into the row, as the direct drop did
    // in DropsOnBandsPlaceTheItemBesideTheTarget.
    drag->releaseAt(overWatchList(0.9, 0.5));
    EXPECT_FALSE(dragOver.enable());
    f.settle();
    EXPECT_EQ(f.shape(), QStringLiteral("R(watch_list,orders,positions)"));

    // Dropped on the corner of the watch list's tab strip: the two share a tabs area.
    drag = startDragOfOrders();
    QWidget* corner = f.viewOf(QStringLiteral("watch_list"))->tabbedView()->tabsArea()->corner();
    // The point is 30 pixels in from the right of the strip's corner and halfway down it.
    drag->moveTo(corner->mapToGlobal(QPoint(corner->width() - 30, corner->height() / 2)));
    EXPECT_EQ(f.viewOf(QStringLiteral("watch_list"))->activePosition(), std::nullopt);  // no band feedback on the strip
    drag->releaseAt(corner->mapToGlobal(QPoint(corner->width() - 30, corner->height() / 2)));
    EXPECT_FALSE(dragOver.enable());
    f.settle();
    // The target's item comes first in the new tabs area, and the dropped item follows it.
    EXPECT_EQ(f.shape(), QStringLiteral("R(T0(watch_list,orders),positions)"));
    auto* tabs = dynamic_cast<DockingTabsWidget*>(f.viewOf(QStringLiteral("orders")));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabTexts(tabs), (std::vector<QString>{QStringLiteral("watch_list"), QStringLiteral("orders")}));
    // Four drags and three rebuilds still made each of the three panels only once.
    EXPECT_EQ(f.host.panelsMade, 3);
}

TEST(DockingViewsTest, ARebuildFromTextKeepsTheViewsOfPanelsThatDidNotChange) {
    DockingFixture f;
    DockingFixtureHost& h = f.host;
    f.show(DockingRow::create({h.item(QStringLiteral("watch_list")), DockingColumn::create({h.item(QStringLiteral("orders")), h.item(QStringLiteral("positions"))}),
                               DockingTabs::create({h.item(QStringLiteral("brokers")), h.item(QStringLiteral("chart"))}, {.id = QStringLiteral("side")})}));
    DockingViewBase* brokers = f.viewOf(QStringLiteral("brokers"));
    DockingViewBase* watchList = f.viewOf(QStringLiteral("watch_list"));
    // The content wrapper pointer is kept so the test can show that the kept view also keeps its
    // content.
    const ContentWrapperBase* brokersContent = brokers->tabContent();
    // viewsMade is read before the change so later counts can be compared with it.
    const int made = f.container->viewsMade();

    // Orders goes to the right of the watch list; the tree is rebuilt from its text.
    watchList->dropAt(contentPoint(watchList, 0.9, 0.5), f.item(QStringLiteral("orders")));
    f.settle();
    // The checks after this one depend on this shape, so a mismatch stops the test.
    ASSERT_EQ(f.shape(), QStringLiteral("R(watch_list,orders,positions,T0(brokers,chart))"));
    // The views of items whose place did not change are the same objects after the rebuild.
    EXPECT_EQ(f.viewOf(QStringLiteral("brokers")), brokers);
    EXPECT_EQ(f.viewOf(QStringLiteral("watch_list")), watchList);
    // Each kept view rebuilt its tabs once for the new tree, not more.
    EXPECT_EQ(brokers->tabRebuilds(), 1);
    EXPECT_EQ(watchList->tabRebuilds(), 1);
    EXPECT_EQ(brokers->tabContent(), brokersContent);
    EXPECT_EQ(f.container->viewsMade(), made);  // the column of orders and positions went, nothing new
    // chart sits behind brokers in its tabs and has not been drawn, so four of the five items have
    // panels.
    EXPECT_EQ(f.host.panelsMade, 4);

    // The kept views act on the new areas: a drop on a kept band, a tab closed, a maximise.
    brokers = f.viewOf(QStringLiteral("brokers"));
    // At y 0.8 the point is in the lower half of the middle, which is the bottom band, so
    // positions goes below the side tabs.
    EXPECT_TRUE(brokers->dropAt(contentPoint(brokers, 0.5, 0.8), f.item(QStringLiteral("positions"))));
    f.settle();
    EXPECT_EQ(f.shape(), QStringLiteral("R(watch_list,orders,C(T0(brokers,chart),positions))"));
    watchList = f.viewOf(QStringLiteral("watch_list"));
    // An index equal to the tab's buttons.size() is the close button, so this closes watch_list.
    clickTabButton(watchList, 0, static_cast<int>(watchList->tabsController().tabs()[0]->buttons.size()));
    f.settle();
    EXPECT_EQ(f.item(QStringLiteral("watch_list")), nullptr);
    DockingViewBase* side = f.viewOf(QStringLiteral("brokers"));
    EXPECT_EQ(side, brokers);
    // The last button of the strip's corner is used here to maximise the whole side tabs area.
    QTest::mouseClick(side->tabbedView()->tabsArea()->corner()->buttons().back(), Qt::LeftButton);
    f.settle();
    // The kept view becomes the root view, and the controller records a maximised area.
    EXPECT_EQ(f.container->rootView(), side);
    EXPECT_TRUE(f.controller.maximizedArea() != nullptr);
}

TEST(DockingViewsTest, ThePanelsGoWithTheContainerDrawnOrNot) {
    DockingFixture f;
    DockingFixtureHost& h = f.host;
    f.show(DockingRow::create({h.item(QStringLiteral("watch_list")),
                               DockingTabs::create({h.item(QStringLiteral("orders")), h.item(QStringLiteral("positions"))}, {.id = QStringLiteral("side")})}));
    // QPointer becomes null when its widget is deleted, so the panels can be checked after the
    // container goes.
    std::vector<QPointer<QWidget>> panels;
    const auto drawn = [&](const char* id) {
        panels.emplace_back(f.container->findChild<QWidget*>(QString::fromLatin1(id)));
        ASSERT_FALSE(panels.back().isNull()) << id;
    };
    drawn("watch_list");
    drawn("orders");
    // Positions is drawn once, then set aside behind orders.
    clickTab(f.viewOf(QStringLiteral("positions")), 1);
    f.settle();
    drawn("positions");
    // Selecting orders again sets positions aside without deleting it, which tests a panel that is
    // not shown.
    clickTab(f.viewOf(QStringLiteral("orders")), 0);
    f.settle();
    delete f.docking;  // the container with it
    // Deleting the theme widget also deleted the container it held.
    ASSERT_TRUE(f.container.isNull());
    for (const QPointer<QWidget>& panel : panels) EXPECT_TRUE(panel.isNull()) << "a panel outlived its container";
}

TEST(DockingViewsTest, ScreenshotsOfLayoutDragAndMaximisedItem) {
    struct Look {
        bool dark;
        const AppLocalizations* texts;
        const char* name;
        std::map<QString, QString> titles;
    };
    const std::vector<Look> looks = {
        {true, &AppLocalizations::english(), "dark_en",
         {{"watch_list", "Watch list"}, {"orders", "Orders"}, {"positions", "Positions"}, {"chart", "BTC/USDT"}, {"brokers", "Brokers"}}},
        {false, &AppLocalizations::english(), "light_en",
         {{"watch_list", "Watch list"}, {"orders", "Orders"}, {"positions", "Positions"}, {"chart", "BTC/USDT"}, {"brokers", "Brokers"}}},
        {true, &AppLocalizations::french(), "dark_fr",
         {{"watch_list", "Liste de surveillance"}, {"orders", "Ordres"}, {"positions", "Positions"}, {"chart", "BTC/USDT"}, {"brokers", "Courtiers"}}},
        {false, &AppLocalizations::french(), "light_fr",
         {{"watch_list", "Liste de surveillance"}, {"orders", "Ordres"}, {"positions", "Positions"}, {"chart", "BTC/USDT"}, {"brokers", "Courtiers"}}},
    };
    for (const Look& look : looks) {
        DockingFixture f(look.dark, *look.texts);
        // Titles are read when items are built, so they are set before the tree is made.
        f.host.titles = look.titles;
        DockingFixtureHost& h = f.host;
        // chart takes a flex of 3 within its column, and that column takes a flex of 2 within the
        // row.
        f.show(DockingRow::create({DockingColumn::create({h.item("watch_list"), DockingTabs::create({h.item("orders"), h.item("positions")})}),
                                   DockingColumn::create({h.item("chart", {.flex = 3}), h.item("brokers")}, {.flex = 2})}),
               QSize(1000, 600));
        // Files are named docking_<stage>_<look>.png, with one file per stage for each look.
        const QString folder = screenshotFolder() + QStringLiteral("/docking_");
        const QString suffix = QLatin1Char('_') + QString::fromLatin1(look.name) + QStringLiteral(".png");
        EXPECT_TRUE(f.window.scope->grab().save(folder + QStringLiteral("layout") + suffix));

        // The drag-over state is turned on without a real drag so the feedback can be captured on
        // chart's right band.
        f.container->dragOverPosition().setEnable(true);
        DockingViewBase* chart = f.viewOf(QStringLiteral("chart"));
        EXPECT_TRUE(chart->dragOverAt(contentPoint(chart, 0.9, 0.5), f.item(QStringLiteral("orders"))));
        EXPECT_TRUE(f.window.scope->grab().save(folder + QStringLiteral("drag") + suffix));
        f.container->dragOverPosition().setEnable(false);

        // Maximise is done through the controller directly rather than through a tab button.
        f.controller.maximizeDockingItem(f.item(QStringLiteral("watch_list")));
        f.settle();
        EXPECT_TRUE(f.window.scope->grab().save(folder + QStringLiteral("maximised") + suffix));
        // Every title shows whole in its tab, inside its view.
        f.controller.restore();
        f.settle();
        for (const auto& [id, title] : look.titles) {
            DockingViewBase* view = f.viewOf(id);
            ASSERT_NE(view, nullptr);
            // The font is the theme's tab text style, which is what the tab draws its title with.
            const QFontMetricsF metrics(view->tabbedView()->theme().tab.textStyle.font());
            for (TabWidget* tab : view->tabbedView()->tabsArea()->tabs()) {
                // A tabs view holds several tabs, so only the tab with this title is checked.
                if (tab->tab()->text != title) continue;
                EXPECT_TRUE(tab->isVisibleTo(view)) << title.toStdString();
                // The tab's right edge, mapped into the view, must not pass the view's width.
                EXPECT_LE(tab->mapTo(view, QPoint(tab->width(), 0)).x(), view->width()) << title.toStdString();
                // 0.5 covers rounding between the title rectangle's width and the measured
                // advance.
                EXPECT_GE(tab->titleRect().width() + 0.5, metrics.horizontalAdvance(title)) << title.toStdString();
            }
        }
    }
}

// A lone item given less room than its tab needs (the tools pane at 105) widens to show its
// title whole, in each language; the divider cannot squeeze it back, and the saved size stays.
TEST(DockingViewsTest, ANarrowItemWidensToShowItsTabTitleWhole) {
    struct Look {
        bool dark;
        const AppLocalizations* texts;
        const char* title;
    };
    const Look looks[] = {{true, &AppLocalizations::english(), "Tools"},
                          {false, &AppLocalizations::french(), "Outils"},
                          {true, &AppLocalizations::spanish(), "Herramientas"},
                          {false, &AppLocalizations::spanish(), "Herramientas"}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.title);
        DockingFixture f(look.dark, *look.texts);
        f.host.titles = {{"tools", QString::fromUtf8(look.title)}, {"chart", "BTC/USDT"}};
        DockingFixtureHost& h = f.host;
        // tools is given a saved size of 105 and a minimum of 100; chart takes the remaining room.
        f.show(DockingRow::create({h.item("tools", {.size = 105, .min = 100}), h.item("chart", {.flex = 1})}), QSize(800, 400));
        DockingViewBase* view = f.viewOf(QStringLiteral("tools"));
        ASSERT_NE(view, nullptr);
        TabWidget* tab = tabOf(view, 0);
        const QFontMetricsF metrics(view->tabbedView()->theme().tab.textStyle.font());
        // The title fits whole even though the saved size is smaller than the tab needs.
        EXPECT_GE(tab->titleRect().width() + 0.5, metrics.horizontalAdvance(QString::fromUtf8(look.title)));
        EXPECT_LE(tab->mapTo(view, QPoint(tab->width(), 0)).x(), view->width());
        EXPECT_GE(view->width(), 100);
        // The saved size in the text is still 105 and the minimum still 100, even though the view
        // widened.
        EXPECT_TRUE(f.text().contains(QStringLiteral(";tools;;105.0;100.0;"))) << f.text().toStdString();
        EXPECT_TRUE(f.window.scope->grab().save(screenshotFolder() + QStringLiteral("/docking_narrow_item_%1_%2.png")
                                                                     .arg(look.dark ? "dark" : "light", look.texts->languageCode())));

        // Dragging the divider towards the item stops where the title would be cut.
        auto* split = qobject_cast<MultiSplitView*>(view->parentWidget());
        ASSERT_NE(split, nullptr);
        // Divider 0 lies between tools and chart.
        const QRect divider = split->dividerRect(0);
        QTest::mousePress(split, Qt::LeftButton, {}, divider.center());
        // Moving 60 pixels left would shrink tools far below the width its title needs.
        QTest::mouseMove(split, divider.center() - QPoint(60, 0));
        QTest::mouseRelease(split, Qt::LeftButton, {}, divider.center() - QPoint(60, 0));
        f.settle();
        // The view and tab are looked up again after the drag, since the layout may have changed.
        view = f.viewOf(QStringLiteral("tools"));
        tab = tabOf(view, 0);
        EXPECT_GE(view->width(), 100);
        EXPECT_GE(tab->titleRect().width() + 0.5, metrics.horizontalAdvance(QString::fromUtf8(look.title)));
    }
}
