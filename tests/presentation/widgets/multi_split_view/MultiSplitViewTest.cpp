/*
 * Tests MultiSplitController, which turns each pane's settings (flex weight, fixed size, minimum,
 * maximum) into pixel lengths along one axis, and MultiSplitView, which places widgets and
 * dividers from those lengths. Table-driven cases first trace the lengths for a given total and
 * divider thickness, then trace divider drags that move length between neighbours and write the
 * result back into the settings. The view tests check the widget geometry, the divider colours
 * taken from the theme, a mouse drag and its change signals, and how huge lengths are clamped to
 * the pixel range.
 */
#include "presentation/PresentationFakes.h"

#include "core/drawing/ColorExtensions.h"
#include "presentation/theming/ThemeManager.h"
#include "presentation/widgets/docking/layout/DockingErrors.h"
#include "presentation/widgets/multi_split_view/MultiSplitView.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Builds one pane from an id and its settings; used where a test needs chosen ids.
MultiSplitPane splitPane(const char* id, PaneValues values) { return {DockingId(id), PaneSettings(values)}; }

std::vector<MultiSplitPane> splitPanes(const std::vector<PaneValues>& values) {
    std::vector<MultiSplitPane> out;
    // Ids are the indexes as strings, so they are unique; the controller throws on duplicate ids.
    for (size_t i = 0; i < values.size(); ++i) out.push_back({DockingId(QString::number(i)), PaneSettings(values[i])});
    return out;
}

struct LengthCase {
    const char* name;
    std::vector<PaneValues> panes;
    double length;
    std::vector<double> expected;
};

}  // namespace

// Dividers are 4 px, so n panes share length - 4 (n - 1).
TEST(MultiSplitControllerTest, LaysPanesOutByWeightSizeAndLimits) {
    // The first case: 1000 - 2 * 4 = 992, the sized pane takes 300, and weights 1:1 split the
    // remaining 692 into 346 each. In the minima case, 400 - 4 = 396, yet both panes keep 300 and
    // together overflow it.
    const std::vector<LengthCase> cases = {
        {"weights share what the sized pane leaves", {{.flex = 1}, {.size = 300}, {.flex = 1}}, 1000, {346, 300, 346}},
        // A minimum limits a pane's length, not its weight: the two weights of 1 share alike.
        {"flex 1, 300 px, min 100", {{.flex = 1}, {.size = 300}, {.min = 100}}, 1000, {346, 300, 346}},
        {"too long: the last pane shrinks", {{.size = 600}, {.size = 600}}, 1000, {600, 396}},
        {"too long: the last pane keeps its minimum, clipped", {{.size = 600}, {.size = 600, .min = 500}}, 1000, {600, 500}},
        {"far too long: never below zero", {{.size = 1200}, {.size = 100}}, 1000, {1200, 0}},
        {"too short: the last pane stretches", {{.size = 200}, {.size = 200}}, 1000, {200, 796}},
        {"a weighted pane stops at its maximum", {{.flex = 1, .max = 100}, {.flex = 1}}, 1000, {100, 896}},
        {"minima come back first to last", {{.flex = 1, .min = 300}, {.flex = 1, .min = 300}}, 400, {300, 300}},
        {"no length", {{.flex = 1}, {.flex = 2}}, 0, {0, 0}},
    };
    for (const LengthCase& c : cases) {
        const MultiSplitController controller(splitPanes(c.panes));
        // The second argument is the divider thickness, 4 px.
        const std::vector<double> lengths = controller.lengths(c.length, 4);
        ASSERT_EQ(lengths.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], c.expected[i], 1e-9) << c.name << " pane " << i;
    }
}

TEST(MultiSplitControllerTest, RefusesTwoPanesOfOneId) {
    EXPECT_THROW(MultiSplitController({splitPane("a", {}), splitPane("a", {})}), DockingStateError);
    // An automatic id next to "a" is accepted, so it does not clash with the named id.
    EXPECT_NO_THROW(MultiSplitController({splitPane("a", {}), {DockingId::automatic(1), PaneSettings()}}));
}

struct DragCase {
    const char* name;
    std::vector<PaneValues> panes;
    size_t divider;
    double delta;
    double moved;
    std::vector<PaneValues> written;  // flex or size of each pane after the drag
    std::vector<double> lengths;      // and the lengths they lay out to
};

TEST(MultiSplitControllerTest, DividerDragsMoveLengthBetweenNeighboursAndWriteItBack) {
    // First case: lengths 346, 300, 346; divider 0 moves 50, so pane 0 grows to 396 and pane 1
    // shrinks to 250. Flex panes take their pixel lengths as their new weights, so the next layout
    // gives the dragged lengths again. In the maximum case, 996 / 2 = 498 each, and 600 - 498 =
    // 102 is all that can move. In the last case, 500 - 490 = 10 is the room left, so pane 1 gets
    // 496 + 10 = 506.
    const std::vector<DragCase> cases = {
        {"sized pane takes the new size, flex panes weigh their length",
         {{.flex = 1}, {.size = 300}, {.flex = 1}}, 0, 50, 50,
         {{.flex = 396}, {.size = 250}, {.flex = 346}}, {396, 250, 346}},
        {"stops at the neighbour's minimum",
         {{.flex = 1}, {.size = 300, .min = 280}, {.flex = 1}}, 0, 50, 20,
         {{.flex = 366}, {.size = 280}, {.flex = 346}}, {366, 280, 346}},
        {"stops at its own maximum",
         {{.flex = 1, .max = 600}, {.flex = 1}}, 0, 200, 102,
         {{.flex = 600}, {.flex = 396}}, {600, 396}},
        {"written rounded to six places",
         {{.flex = 1}, {.flex = 1}, {.flex = 1}}, 1, 10, 10,
         {{.flex = 330.666667}, {.flex = 340.666667}, {.flex = 320.666667}}, {330.666667, 340.666667, 320.666667}},
        {"backwards, stops at the pane's own minimum",
         {{.size = 500, .min = 490}, {.flex = 1}}, 0, -100, -10,
         {{.size = 490}, {.flex = 506}}, {490, 506}},
    };
    for (const DragCase& c : cases) {
        MultiSplitController controller(splitPanes(c.panes));
        // moveDivider returns the distance actually moved, which limits can make smaller than the
        // delta.
        EXPECT_NEAR(controller.moveDivider(c.divider, c.delta, 1000, 4), c.moved, 1e-9) << c.name;
        for (size_t i = 0; i < c.written.size(); ++i) {
            const PaneSettings& pane = controller.panes()[i].settings;
            EXPECT_EQ(pane.flex(), c.written[i].flex) << c.name << " pane " << i;
            EXPECT_EQ(pane.size(), c.written[i].size) << c.name << " pane " << i;
        }
        const std::vector<double> lengths = controller.lengths(1000, 4);
        // The looser tolerance covers the weights rounded to six places.
        for (size_t i = 0; i < c.lengths.size(); ++i) EXPECT_NEAR(lengths[i], c.lengths[i], 1e-5) << c.name << " pane " << i;
    }
}

TEST(MultiSplitViewTest, PlacesPanesBetweenThemedDividersAndFollowsADrag) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* view = new MultiSplitView(Qt::Horizontal);
    window.scope->setContent(view);
    window.scope->resize(1000, 200);
    auto* left = new QWidget;
    auto* right = new QWidget;
    // Left is fixed at 300 and right has only a minimum, so right takes what is left: 1000 - 300 -
    // 4 = 696.
    view->setPanes(MultiSplitController({splitPane("left", {.size = 300}), splitPane("right", {.min = 100})}), {left, right});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    int changes = 0;
    // Connected after the first layout, so only the drag's changes are counted.
    QObject::connect(view, &MultiSplitView::panesChanged, [&] { ++changes; });

    EXPECT_EQ(left->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(right->geometry(), QRect(304, 0, 696, 200));
    EXPECT_EQ(view->dividerRect(0), QRect(300, 0, 4, 200));
    const MultiSplitViewThemeData theme = ThemeManager::getMultiSplitViewThemeData(view);
    // Pixel 301 lies inside the divider, which spans x 300 to 303.
    EXPECT_EQ(view->grab().toImage().pixelColor(301, 100).rgb(), toQColor(theme.dividerColor).rgb());

    // Hovering over the divider highlights it and repaints it in the highlight colour.
    QTest::mouseMove(view, QPoint(302, 100));
    EXPECT_EQ(view->highlightedDivider(), std::optional<size_t>(0));
    EXPECT_EQ(view->grab().toImage().pixelColor(301, 100).rgb(), toQColor(theme.highlightedDividerColor).rgb());
    // Drag the divider far right: the right pane stops at its minimum of 100.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(302, 100));
    QTest::mouseMove(view, QPoint(502, 100));
    QTest::mouseMove(view, QPoint(990, 100));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(990, 100));
    // Each of the two moves emits once; the release adds no change.
    EXPECT_EQ(changes, 2);
    // 990 would leave the right pane under its minimum, so left stops at 1000 - 4 - 100 = 896.
    EXPECT_EQ(left->geometry(), QRect(0, 0, 896, 200));
    EXPECT_EQ(right->geometry(), QRect(900, 0, 100, 200));
    EXPECT_EQ(view->controller().panes()[0].settings.size(), std::optional<double>(896));
    // The pane without size is written back as a flex weight equal to its length of 100.
    EXPECT_EQ(view->controller().panes()[1].settings.flex(), std::optional<double>(100));
}

// Pane values of any size, as a layout text may give them, end at the largest widget length:
// the panes' pixels never overflow, and the panes after a huge one start past the view.
TEST(MultiSplitViewTest, PanesOfAnyLengthStayWithinThePixelRange) {
    ScopedWindow window(true, AppLocalizations::english());
    auto* view = new MultiSplitView(Qt::Horizontal);
    window.scope->setContent(view);
    window.scope->resize(1000, 200);
    // A size of 1e308 is clamped to maxPaneLength when the controller is built, as the check below
    // shows.
    std::vector<MultiSplitPane> panes = {splitPane("huge", {.size = 1e308}), splitPane("after", {.min = 50})};
    std::vector<QWidget*> views = {new QWidget, new QWidget};
    // Many panes of the largest length: their ends lie far beyond what an int holds.
    for (int i = 0; i < 200; ++i) {
        panes.push_back({DockingId(QStringLiteral("big%1").arg(i)), PaneSettings({.size = maxPaneLength})});
        views.push_back(new QWidget);
    }
    view->setPanes(MultiSplitController(std::move(panes)), views);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.scope));
    EXPECT_EQ(view->controller().panes()[0].settings.size(), std::optional<double>(maxPaneLength));
    EXPECT_EQ(views[0]->geometry().topLeft(), QPoint(0, 0));
    EXPECT_GE(views[0]->geometry().width(), view->width());
    for (size_t i = 1; i < views.size(); ++i) {
        const QRect rect = views[i]->geometry();
        EXPECT_GE(rect.x(), view->width()) << i;
        EXPECT_GE(rect.width(), 0) << i;
        // Each widget's right edge stays within maxPaneLength, so the int geometry does not wrap.
        EXPECT_LE(rect.right(), static_cast<int>(maxPaneLength)) << i;
    }
}
